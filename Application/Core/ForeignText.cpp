/*
 * Works on a copy of the bytes, repaired only when a check finds invalid UTF-8; a null pointer
 * gives empty text whatever the size.
 */
#include "Application/Core/ForeignText.h"

#include <string>

#include "Application/Core/TextEncoding.h"

wxString CForeignText::FromBytes(const char* bytes, size_t size)
{
    std::string text(bytes ? bytes : "", bytes ? size : 0);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    if (CTextEncoding::FindInvalidUtf8(text, 0) != std::string::npos)
        text = CTextEncoding::RepairUtf8(text, true);
    return wxString::FromUTF8(text.data(), text.size());
}
