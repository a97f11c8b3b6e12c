#include "Application/Core/TextPrefix.h"

#include <algorithm>

namespace
{
const int c_PrefixBytes = 16;

struct PrefixWriter
{
    TextPrefix prefix;
    int written = 0;

    bool Full() const { return written >= c_PrefixBytes; }
    void Put(unsigned int byte)
    {
        if (Full())
            return;
        unsigned long long& word = written < 8 ? prefix.high : prefix.low;
        word |= static_cast<unsigned long long>(byte & 0xFF) << (8 * (7 - written % 8));
        ++written;
    }
};
}   // namespace

TextPrefix MakeTextPrefix(const wxString& text)
{
    PrefixWriter writer;
    const wxStringCharType* characters = text.wx_str();
    const size_t length = text.length();
    // Most texts begin with sixteen characters of ASCII (or are shorter): each is one byte,
    // written without the steps below.
    const size_t head = std::min<size_t>(length, c_PrefixBytes);
    unsigned long long above = 0;   // any bit beyond the ASCII range (negative ones too)
    unsigned long long words[2] = {0, 0};
    for (size_t i = 0; i < head; ++i)
    {
        const unsigned long long code = static_cast<unsigned long long>(static_cast<long long>(characters[i]));
        above |= code & ~0x7FULL;
        words[i / 8] |= ((code + 2) & 0xFF) << (8 * (7 - i % 8));
    }
    if (above == 0)
    {
        writer.prefix.high = words[0];
        writer.prefix.low = words[1];
        return writer.prefix;
    }
    for (size_t i = 0; i < length && !writer.Full(); ++i)
    {
        const long long value = static_cast<long long>(characters[i]);
        if (value < 0)
        {
            // Below every other character but above the end of a text; what follows is left
            // to the texts: the rest is filled alike for every text that has one here.
            while (!writer.Full())
                writer.Put(1);
            break;
        }
        const unsigned long long code = static_cast<unsigned long long>(value);
        int trailing = 0;
        unsigned int lead = 0;
        if (code < 0x80)
            lead = static_cast<unsigned int>(code);
        else
        {
            static const unsigned long long c_Limits[] = {0x800, 0x10000, 0x200000, 0x4000000, 0x80000000ULL};
            static const unsigned int c_Marks[] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
            trailing = 1;
            while (trailing < 5 && code >= c_Limits[trailing - 1])
                ++trailing;
            lead = c_Marks[trailing - 1] | static_cast<unsigned int>(code >> (6 * trailing));
        }
        writer.Put(lead + 2);
        for (int shift = 6 * (trailing - 1); shift >= 0 && trailing > 0; shift -= 6)
            writer.Put((((code >> shift) & 0x3F) | 0x80) + 2);
    }
    return writer.prefix;
}
