#include "Application/Manager/ManagerText.h"

#include <cwctype>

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
}   // namespace

bool CManagerText::Contains(const char* text, const std::wstring& lowerNeedle)
{
    if (lowerNeedle.empty())
        return true;
    if (!text)
        return false;
    const wchar_t first = lowerNeedle[0];
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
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
