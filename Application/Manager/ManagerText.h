#pragma once
// CManagerText: the case-insensitive text tests of the manager's item list, made on the rows'
// UTF-8 texts as the store holds them, without making a string of each: a search through
// 100,000 rows at every keystroke reads each text once. Letters are compared as the toolkit's
// Lower and CmpNoCase compare them (towlower of each character). Any thread.

#include <string>

class CManagerText
{
public:
    // A lower-case needle made ready for many searches. A needle of plain ASCII (most words
    // typed) is searched byte by byte; a text is then decoded only where it holds a character
    // beyond ASCII that lower-cases to one of the needle's letters (the Kelvin sign to "k").
    class CNeedle
    {
    public:
        explicit CNeedle(std::wstring lower);
        const std::wstring& Lower() const { return m_Lower; }

    private:
        friend class CManagerText;
        std::wstring m_Lower;
        std::string m_Ascii;         // the needle's bytes when all are ASCII, else empty
        bool m_bWideSources = false;   // some character beyond ASCII lower-cases to one of them
    };

    // Whether the UTF-8 text contains the needle; every text contains the empty needle.
    [[nodiscard]] static bool Contains(const char* text, const CNeedle& needle);
    // As wxString::CmpNoCase of the two UTF-8 texts: negative, zero or positive.
    [[nodiscard]] static int CompareNoCase(const char* a, const char* b);
    // The UTF-8 text as lower-case wide characters.
    [[nodiscard]] static std::wstring Lower(const char* text);
};
