// The item list's case-insensitive search on UTF-8 texts: its byte-by-byte path for needles of
// plain ASCII must find what the decoded search finds, also where a character beyond ASCII
// lower-cases to an ASCII letter (the Kelvin sign to "k", the dotted capital I to "i").
#include <clocale>
#include <string>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "Application/Manager/ManagerText.h"

namespace
{
// What the list's search must answer: the toolkit's lower-cased text holds the needle.
bool Expected(const char* text, const std::wstring& needle)
{
    return wxString::FromUTF8(text).Lower().ToStdWstring().find(needle) != std::wstring::npos;
}
}   // namespace

TEST(ManagerTextTest, ContainsAsTheToolkitLowerCases)
{
    const std::string locale = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    struct Case
    {
        const char* text;
        const wchar_t* needle;
        bool contains;
    } cases[] = {
        {"Plan Meeting", L"meet", true},
        {"Plan Meeting", L"plan meeting", true},
        {"Plan Meeting", L"meetings", false},
        {"aaab", L"aab", true},                         // a partial match before the match
        {"Meeting", L"", true},
        {"", L"m", false},
        {"K\xE2\x84\xAA" "ick-off", L"kkick", true},    // the Kelvin sign lower-cases to "k"
        {"\xE2\x84\xAA", L"kk", false},                // and is one character
        {"\xE2\x84\xAA" "ick-off", L"kick", true},
        {"Stock \xE2\x84\xAA", L"k k", true},
        {"\xC4\xB0stanbul", L"istanbul", true},        // the dotted capital I to "i"
        {"M\xC3\xBCnchen trip", L"trip", true},        // other letters beyond ASCII around it
        {"M\xC3\xBCnchen trip", L"nchen", true},
        {"M\xC3\xBCnchen trip", L"munchen", false},
        {"\xC3\x9C" "bung", L"\xFC" "bung", true},     // a needle beyond ASCII
        {"caf\xC3\xA9", L"caf\xE9", true},
        {"caf\xC3\xA9", L"cafe", false},
        {"ROOM 5", L"room 5", true},
        {"Room [5]", L"room [5]", true},
    };
    for (const Case& c : cases)
    {
        const CManagerText::CNeedle needle(c.needle);
        EXPECT_EQ(CManagerText::Contains(c.text, needle), c.contains) << c.text;
        EXPECT_EQ(Expected(c.text, c.needle), c.contains) << c.text;
    }
    EXPECT_FALSE(CManagerText::Contains(nullptr, CManagerText::CNeedle(L"a")));
    std::setlocale(LC_CTYPE, locale.c_str());
}
