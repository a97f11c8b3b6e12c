#pragma once
// The first bytes of a text in a form that orders as the texts do, for sort keys that decide
// most comparisons on numbers in the key and read the texts themselves only on a tie.

#include <wx/string.h>

struct TextPrefix
{
    unsigned long long high = 0;   // bytes 0..7, the first in the highest bits
    unsigned long long low = 0;    // bytes 8..15

    bool operator==(const TextPrefix& other) const { return high == other.high && low == other.low; }
    bool operator!=(const TextPrefix& other) const { return !(*this == other); }
    bool operator<(const TextPrefix& other) const
    {
        return high != other.high ? high < other.high : low < other.low;
    }
};

// Two texts whose prefixes differ compare as their prefixes do (wxString::compare, character
// by character as signed wchar_t values, a shorter text first); equal prefixes decide nothing.
// The characters are written in the order-keeping variable-length form UTF-8 grew from (up to
// six bytes, any value up to 0x7FFFFFFF) with every byte raised by two, so that 0 stays free
// for the end of the text and 1 for a negative character, after which nothing more is written.
TextPrefix MakeTextPrefix(const wxString& text);
