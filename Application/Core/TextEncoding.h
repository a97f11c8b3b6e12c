#pragma once
// CTextEncoding: the byte-level text helpers of whatever reads text from outside the program:
// finding what is not UTF-8, mending it, and turning UTF-16 and UTF-32 into UTF-8. Standard
// library only, so the fuzzing targets of the file readers build it alone. No state; any thread.
// CForeignText makes the toolkit's strings of such bytes.

#include <cstddef>
#include <string>

class CTextEncoding
{
public:
    // The offset of the first byte that does not begin a valid UTF-8 sequence (overlong forms,
    // surrogates and NUL count as invalid), or npos when the text from `from` on is valid.
    static size_t FindInvalidUtf8(const std::string& s, size_t from);
    // Appends the code point as UTF-8; a surrogate or a value above U+10FFFF becomes U+FFFD.
    static void AppendUtf8(std::string& out, unsigned int cp);
    // The text with every byte that is not part of a valid UTF-8 sequence read as Windows-1252
    // (which covers Latin-1), or replaced by U+FFFD.
    static std::string RepairUtf8(const std::string& text, bool asWindows1252);
    // UTF-16 or UTF-32 code units from `from` on as UTF-8; an unpaired surrogate, a unit above
    // U+10FFFF or a lone last byte gives U+FFFD.
    static std::string Utf16ToUtf8(const std::string& bytes, size_t from, bool bigEndian);
    static std::string Utf32ToUtf8(const std::string& bytes, size_t from, bool bigEndian);
};
