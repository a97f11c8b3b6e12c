#pragma once
// FittedText: one piece of a text fitted into lines. The pieces of a text form a chain, line
// after line; a line may consist of several pieces (a link is always a piece of its own), and
// the piece that ends a line has bNewLine set. Each piece owns the rest of the chain, so
// deleting the first deletes them all; pLink is lent by the item that fitted the text, which
// owns its links (CLinkArray). GUI thread only.

#include <memory>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "Application/Model/Action.h"   // LinkItem

typedef std::vector<std::unique_ptr<LinkItem>> CLinkArray;

struct FittedText
{
    FittedText() = default;
    // A copy of the piece and, piece by piece, of the rest of the chain; links stay shared.
    explicit FittedText(const FittedText* pSource);
    ~FittedText();
    FittedText(const FittedText&) = delete;
    FittedText& operator=(const FittedText&) = delete;

    // Inserts a new piece after this one holding the text from index on; this piece keeps the
    // text before it and no longer ends its line.
    void Split(int index);
    // Drops every piece after this one.
    void DropRest();

    wxPoint pos{0, 0};          // relative to the text's origin
    wxSize size{0, 0};
    int indent = 0;             // of the line, in pixels
    wxString text;
    bool bNewLine = true;       // the piece ends its line
    LinkItem* pLink = nullptr;  // not owned
    FittedText* next = nullptr; // owned
};
