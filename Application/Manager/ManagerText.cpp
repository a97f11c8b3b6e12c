#include "Application/Manager/ManagerText.h"

#include <array>
#include <clocale>
#include <cwctype>
#include <utility>

namespace
{
// The next character of a UTF-8 text, moving p past it; a byte that starts no valid sequence
// stands for itself.
wchar_t Next(const unsigned char*& p)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int more = 0;
    wchar_t value = 0;
    if ((c & 0xE0) == 0xC0)
    {
        more = 1;
        value = c & 0x1F;
    }
    else if ((c & 0xF0) == 0xE0)
    {
        more = 2;
        value = c & 0x0F;
    }
    else if ((c & 0xF8) == 0xF0)
    {
        more = 3;
        value = c & 0x07;
    }
    else
        return c;
    const unsigned char* start = p;
    for (int i = 0; i < more; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
        {
            p = start;
            return c;
        }
        value = static_cast<wchar_t>((value << 6) | (p[i] & 0x3F));
    }
    p += more;
    return value;
}

inline wchar_t LowerOf(wchar_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? static_cast<wchar_t>(c + 32) : c;
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

// The ASCII byte in lower case; 0x80 for every byte beyond ASCII, which equals no needle byte.
struct CFold
{
    unsigned char bytes[256];
    CFold()
    {
        for (int c = 0; c < 256; ++c)
            bytes[c] = static_cast<unsigned char>(c >= 0x80 ? 0x80 : (c >= 'A' && c <= 'Z') ? c + 32 : c);
    }
};
const CFold c_Fold;

// Which ASCII characters some character beyond ASCII lower-cases to, in the character type of
// the C library's locale (found once per thread and locale: the planes in use, up to U+2FFFF).
const std::array<bool, 128>& WideSources()
{
    thread_local bool found = false;
    thread_local std::string locale;
    thread_local std::array<bool, 128> sources{};
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (!current)
        current = "";
    if (!found || locale != current)
    {
        found = true;
        locale = current;
        sources.fill(false);
        for (wint_t c = 0x80; c < 0x30000; ++c)
        {
            const wint_t lower = std::towlower(c);
            if (lower < 0x80)
                sources[lower] = true;
        }
    }
    return sources;
}

bool ContainsWide(const unsigned char* p, const std::wstring& lowerNeedle)
{
    const wchar_t first = lowerNeedle[0];
    while (*p)
    {
        if (LowerOf(Next(p)) != first)
            continue;
        const unsigned char* q = p;
        size_t i = 1;
        while (i < lowerNeedle.size() && *q && LowerOf(Next(q)) == lowerNeedle[i])
            ++i;
        if (i == lowerNeedle.size())
            return true;
    }
    return false;
}
}   // namespace

CManagerText::CNeedle::CNeedle(std::wstring lower) : m_Lower(std::move(lower))
{
    for (wchar_t c : m_Lower)
    {
        if (c <= 0 || c >= 0x80)
        {
            m_Ascii.clear();
            return;
        }
        m_Ascii += static_cast<char>(c);
    }
    const std::array<bool, 128>& sources = WideSources();
    for (char c : m_Ascii)
        m_bWideSources = m_bWideSources || sources[static_cast<unsigned char>(c)];
}

bool CManagerText::Contains(const char* text, const CNeedle& needle)
{
    if (needle.m_Lower.empty())
        return true;
    if (!text)
        return false;
    const unsigned char* start = reinterpret_cast<const unsigned char*>(text);
    if (needle.m_Ascii.empty())
        return ContainsWide(start, needle.m_Lower);
    // Byte by byte: a byte beyond ASCII matches no needle byte. Where a character beyond
    // ASCII could lower-case to one of the needle's letters, the text is searched decoded.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(needle.m_Ascii.data());
    const size_t length = needle.m_Ascii.size();
    const unsigned char first = bytes[0];
    for (const unsigned char* p = start; *p; ++p)
    {
        if (*p >= 0x80)
        {
            if (needle.m_bWideSources)
                return ContainsWide(start, needle.m_Lower);
            continue;
        }
        if (c_Fold.bytes[*p] != first)
            continue;
        size_t i = 1;
        while (i < length && c_Fold.bytes[p[i]] == bytes[i])   // the text's end (0) equals no byte
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

int CManagerText::CompareNoCase(const char* a, const char* b)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    while (*p && *q)
    {
        const wchar_t x = LowerOf(Next(p));
        const wchar_t y = LowerOf(Next(q));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (*p)
        return 1;
    return *q ? -1 : 0;
}

std::wstring CManagerText::Lower(const char* text)
{
    std::wstring lower;
    if (!text)
        return lower;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
        lower += LowerOf(Next(p));
    return lower;
}
