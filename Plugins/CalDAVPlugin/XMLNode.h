#pragma once
// CXMLNode: our small read-only view of a parsed XML document. A node is a cheap handle that
// shares the parsed tree, so nodes may be copied and kept after the document that made them
// went out of scope; an empty node stands for an element that was not found.
//
// Only elements are children: the XML declaration, comments and processing instructions are
// not seen. Names are given as written, namespace prefix included. Text comes without leading
// and trailing white space; a clear (CDATA) section comes as written.
//
// Parsing never throws and never runs anything the document asks for (no external entities, no
// document type). Threads: a tree may be read from one thread at a time.

#include <memory>

#include <wx/string.h>

namespace pugi
{
class xml_document;
struct xml_node_struct;
}   // namespace pugi

// The outcome of a parse: the reader's error code (0 for none) and where it stopped.
struct XMLResults
{
    int error = 0;
    int line = 0;     // 1-based; 0 when no error
    int column = 0;   // 1-based; 0 when no error
};

class CXMLNode
{
public:
    CXMLNode() = default;

    // The top node of the parsed text (its children are the document element); an empty node
    // and a non-zero error for text that is not a well-formed document.
    [[nodiscard]] static CXMLNode ParseString(const wxString& text, XMLResults& results);

    [[nodiscard]] bool IsEmpty() const { return m_Node == nullptr; }
    // The number of child elements, and the i-th one (an empty node past the end).
    [[nodiscard]] int ChildCount() const;
    [[nodiscard]] CXMLNode Child(int index) const;
    // The element's name as written; empty for the top node and an empty node.
    [[nodiscard]] wxString Name() const;
    // The first text content, trimmed; empty when there is none.
    [[nodiscard]] wxString Text() const;
    // The value of the first child node when it is text (plain or clear), as written: not
    // trimmed; empty when the first child is no text.
    [[nodiscard]] wxString Content() const;
    // The value of the first clear (CDATA) section; empty when there is none.
    [[nodiscard]] wxString ClearValue() const;
    // The value of the attribute whose name matches, ignoring case; empty when absent.
    [[nodiscard]] wxString Attribute(const wxString& name) const;

private:
    CXMLNode(std::shared_ptr<pugi::xml_document> document, pugi::xml_node_struct* node);

    std::shared_ptr<pugi::xml_document> m_Document;
    pugi::xml_node_struct* m_Node = nullptr;
};
