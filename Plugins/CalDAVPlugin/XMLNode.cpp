/*
 * Parses text into a pugixml tree and lets callers step through it as small value objects.
 * ParseString builds the tree and returns its top node; Child hands out further nodes, each
 * holding the same shared document beside a raw pointer into it. The readers wrap that pointer in
 * a short-lived pugixml handle, and since a handle around a null pointer yields no children or
 * attributes, an empty node needs no check of its own. Each name or value passes through FromUtf8
 * on its way out.
 */
#include "Plugins/CalDAVPlugin/XMLNode.h"

#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "Application/Core/TextEncoding.h"

namespace
{
// The reply was checked to be UTF-8 before parsing, but the parser turns a character reference
// into UTF-8 of its own, also one beyond U+10FFFF (&#x110000;) that the toolkit would take and
// then could not write back: such a sequence becomes U+FFFD.
wxString FromUtf8(const char* text)
{
    if (!text)
        return wxString();
    const std::string bytes(text, std::strlen(text));
    if (CTextEncoding::FindInvalidUtf8(bytes, 0) == std::string::npos)
        return wxString::FromUTF8(bytes.data(), bytes.size());
    const std::string repaired = CTextEncoding::RepairUtf8(bytes, false);
    return wxString::FromUTF8(repaired.data(), repaired.size());
}
}   // namespace

// The raw pointer is valid only while the document lives, so a node must be given the document
// that owns it.
CXMLNode::CXMLNode(std::shared_ptr<pugi::xml_document> document, pugi::xml_node_struct* node)
    : m_Document(std::move(document)), m_Node(node)
{
}

CXMLNode CXMLNode::ParseString(const wxString& text, XMLResults& results)
{
    // A results object reused from an earlier parse must not keep its old error or position,
    // because a successful parse writes nothing more into it.
    results = XMLResults();
    auto document = std::make_shared<pugi::xml_document>();
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // Escapes and CDATA are read; the document type is skipped, never expanded.
    const unsigned int options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute;
    const pugi::xml_parse_result parsed =
        document->load_buffer(utf8.data(), utf8.length(), options, pugi::encoding_utf8);
    if (!parsed)
    {
        results.error = static_cast<int>(parsed.status);
        // Line and column of the offset where the reader stopped.
        int line = 1, column = 1;
        const size_t end = std::min(static_cast<size_t>(std::max<ptrdiff_t>(parsed.offset, 0)), utf8.length());
        for (size_t i = 0; i < end; ++i)
        {
            if (utf8.data()[i] == '\n')
            {
                ++line;
                column = 1;
            }
            else
                ++column;
        }
        results.line = line;
        results.column = column;
        return CXMLNode();
    }
    if (!document->document_element())
    {
        results.error = static_cast<int>(pugi::status_no_document_element);
        return CXMLNode();
    }
    // The pointer is fetched before document is moved: the order in which arguments are evaluated
    // is not fixed, and a moved-from shared pointer is null.
    pugi::xml_node_struct* top = document->internal_object();
    return CXMLNode(std::move(document), top);
}

int CXMLNode::ChildCount() const
{
    int count = 0;
    for (pugi::xml_node child = pugi::xml_node(m_Node).first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            ++count;
    return count;
}

CXMLNode CXMLNode::Child(int index) const
{
    if (index < 0)
        return CXMLNode();
    // The index is only counted down on elements, since the type test comes first. In
    // "<a/>text<b/>", Child(1) lowers it to 0 at a, passes over the text and returns b.
    for (pugi::xml_node child = pugi::xml_node(m_Node).first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && index-- == 0)
            return CXMLNode(m_Document, child.internal_object());
    return CXMLNode();
}

wxString CXMLNode::Name() const
{
    const pugi::xml_node node(m_Node);
    return node.type() == pugi::node_element ? FromUtf8(node.name()) : wxString();
}

wxString CXMLNode::Text() const
{
    // CDATA sections are passed over here, and a piece that trims to nothing does not end the
    // search, so text that follows a child element is still found.
    for (pugi::xml_node child = pugi::xml_node(m_Node).first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata)
        {
            wxString text = FromUtf8(child.value());
            text.Trim(true).Trim(false);
            if (!text.empty())
                return text;
        }
    return wxString();
}

wxString CXMLNode::Content() const
{
    // The parse options keep comments and processing instructions out of the tree, so one written
    // before the text does not count as the first child.
    const pugi::xml_node child = pugi::xml_node(m_Node).first_child();
    if (child && (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata))
        return FromUtf8(child.value());
    return wxString();
}

wxString CXMLNode::ClearValue() const
{
    for (pugi::xml_node child = pugi::xml_node(m_Node).first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_cdata)
            return FromUtf8(child.value());
    return wxString();
}

wxString CXMLNode::Attribute(const wxString& name) const
{
    // Attributes are tried in document order, so of two names that differ only in case the first
    // one wins.
    for (pugi::xml_attribute attribute = pugi::xml_node(m_Node).first_attribute(); attribute;
         attribute = attribute.next_attribute())
        if (FromUtf8(attribute.name()).IsSameAs(name, false))
            return FromUtf8(attribute.value());
    return wxString();
}
