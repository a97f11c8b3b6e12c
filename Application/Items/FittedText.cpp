/*
 * Pieces of text form a singly linked chain in which each piece owns the next one, so deleting or
 * copying a piece takes in everything after it.
 */
#include "Application/Items/FittedText.h"

FittedText::FittedText(const FittedText* pSource)
{
    if (!pSource)
        return;
    FittedText* target = this;
    for (const FittedText* source = pSource; source; source = source->next)
    {
        target->pos = source->pos;
        target->size = source->size;
        target->indent = source->indent;
        target->text = source->text;
        target->bNewLine = source->bNewLine;
        target->pLink = source->pLink;
        if (source->next)
        {
            target->next = new FittedText();
            target = target->next;
        }
    }
}

// Each piece is unlinked before its delete, so its own destructor finds nothing to walk.
FittedText::~FittedText()
{
    // Iteratively, so a long chain does not recurse once per piece.
    FittedText* piece = next;
    next = nullptr;
    while (piece)
    {
        FittedText* following = piece->next;
        piece->next = nullptr;
        delete piece;
        piece = following;
    }
}

// The tail takes over the line break: "Hello world" split at 6 gives "Hello " and "world". The
// size is not recalculated here.
void FittedText::Split(int index)
{
    FittedText* piece = new FittedText();
    piece->text = text.Mid(index);
    piece->pos = pos;
    piece->indent = indent;
    piece->pLink = pLink;
    piece->bNewLine = bNewLine;
    piece->next = next;
    text = text.Left(index);
    bNewLine = false;
    next = piece;
}

void FittedText::DropRest()
{
    delete next;
    next = nullptr;
}
