#pragma once
// CManagerText: the case-insensitive text tests of the manager's item list, made on the rows'
// UTF-8 texts as the store holds them, without making a string of each: a search through
// 100,000 rows at every keystroke reads each text once. Letters are compared as the toolkit's
// Lower and CmpNoCase compare them (towlower of each character). Any thread.

#include <string>

class CManagerText
{
public:
    // Whether the UTF-8 text contains the needle, which is lower-case already; every text
    // contains the empty needle.
    [[nodiscard]] static bool Contains(const char* text, const std::wstring& lowerNeedle);
    // As wxString::CmpNoCase of the two UTF-8 texts: negative, zero or positive.
    [[nodiscard]] static int CompareNoCase(const char* a, const char* b);
    // The UTF-8 text as lower-case wide characters.
    [[nodiscard]] static std::wstring Lower(const char* text);
};
