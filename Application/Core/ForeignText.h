#pragma once
// CForeignText: bytes from outside the program (a server's reply or headers, a transfer's
// trace, a package's entry, dropped data) as text. The toolkit's own reading gives an empty
// string for a byte that is not UTF-8, and takes a sequence past U+10FFFF that a later
// conversion back to UTF-8 asserts on; this one keeps every byte. No state; any thread.

#include <cstddef>

#include <wx/string.h>

class CForeignText
{
public:
    CForeignText() = delete;

    // The bytes as text, trailing NULs left out: UTF-8, else every byte that is not part of a
    // valid sequence read as Windows-1252 (which covers Latin-1).
    [[nodiscard]] static wxString FromBytes(const char* bytes, size_t size);
};
