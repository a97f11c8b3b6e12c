/*
 * Checks, mends and produces UTF-8 one code point at a time. FindInvalidUtf8 is the only judge of
 * validity, and RepairUtf8 calls it again after each bad byte to copy the valid runs between them.
 * Both UTF-16 and UTF-32 conversions, like the repair, write through AppendUtf8, which therefore
 * decides what an impossible code point becomes.
 */
#include "Application/Core/TextEncoding.h"

#include <cstdint>
#include <cstring>

namespace
{
// Windows-1252 from 0x80 to 0x9F; the five bytes it leaves undefined keep their Latin-1 code.
const unsigned short c_Windows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}   // namespace

size_t CTextEncoding::FindInvalidUtf8(const std::string& s, size_t from)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = from;
    while (i < n)
    {
        // Eight bytes at a time while each is ASCII other than NUL: a byte of 0x80 or more has
        // its top bit set, and a NUL gets it once one is taken away (no other byte borrows).
        const uint64_t c_Ones = 0x0101010101010101u, c_Tops = 0x8080808080808080u;
        uint64_t word = 0;
        // The copy through memcpy allows any alignment. A block that fails the test is gone
        // through bytewise below, which finds the exact offset; the last few bytes of the text go
        // the same way.
        while (i + sizeof word <= n && (std::memcpy(&word, p + i, sizeof word), ((word - c_Ones) | word) & c_Tops) == 0)
            i += sizeof word;
        if (i == n)
            break;
        const unsigned char c = p[i];
        if (c == 0)
            return i;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t len = 0;
        // min is the smallest code point that needs this length. C0 80 decodes to 0, below 0x80,
        // and is refused as overlong.
        unsigned int min = 0, cp = 0;
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
        else
            return i;
        // A sequence cut off by the end of the text is reported at its lead byte.
        if (i + len > n)
            return i;
        for (size_t k = 1; k < len; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += len;
    }
    return std::string::npos;
}

void CTextEncoding::AppendUtf8(std::string& out, unsigned int cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800)
    {
        // For example 0xE9 becomes C3 A9: the top bits 3 go into the lead byte, the low six bits
        // 0x29 into the next.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string CTextEncoding::RepairUtf8(const std::string& text, bool asWindows1252)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size();)
    {
        const size_t bad = FindInvalidUtf8(text, i);
        const size_t stop = bad == std::string::npos ? text.size() : bad;
        out.append(text, i, stop - i);
        if (bad == std::string::npos)
            break;
        // This byte is NUL or at least 0x80, as other ASCII is never reported. Read as
        // Windows-1252, a NUL stays a NUL and 0x80 becomes the euro sign.
        const unsigned char byte = static_cast<unsigned char>(text[bad]);
        if (!asWindows1252)
            AppendUtf8(out, 0xFFFD);
        else
            AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? c_Windows1252[byte - 0x80] : byte);
        // Only one byte is passed over, so a valid character right after it is kept. A cut-off E2
        // 82 gives two replacements, one for each byte.
        i = bad + 1;
    }
    return out;
}

std::string CTextEncoding::Utf16ToUtf8(const std::string& bytes, size_t from, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size() / 2 + 16);
    auto unit = [&](size_t at) {
        const unsigned int a = static_cast<unsigned char>(bytes[at]);
        const unsigned int b = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    size_t i = from;
    for (; i + 1 < bytes.size(); i += 2)
    {
        unsigned int cp = unit(i);
        // The size test makes sure the second unit is there whole before it is read.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size())
        {
            const unsigned int low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // What is still a surrogate here had no partner. The unit after it has not been consumed
        // and is decoded on its own next.
        if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        AppendUtf8(out, cp);
    }
    if (i < bytes.size())
        AppendUtf8(out, 0xFFFD);
    return out;
}

std::string CTextEncoding::Utf32ToUtf8(const std::string& bytes, size_t from, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size() / 4 + 16);
    size_t i = from;
    for (; i + 3 < bytes.size(); i += 4)
    {
        unsigned int cp = 0;
        // Bytes are taken from the most significant down, so little-endian 41 00 00 00 is read
        // from its last byte and gives 0x41.
        for (size_t k = 0; k < 4; ++k)
            cp = (cp << 8) | static_cast<unsigned char>(bytes[i + (bigEndian ? k : 3 - k)]);
        AppendUtf8(out, cp);
    }
    // One to three bytes left over give a single U+FFFD together.
    if (i < bytes.size())
        AppendUtf8(out, 0xFFFD);
    return out;
}
