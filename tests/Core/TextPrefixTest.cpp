#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Core/TextPrefix.h"

namespace
{
int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

wxString Text(std::initializer_list<long long> characters)
{
    wxString text;
    for (long long character : characters)
        text.append(1, static_cast<wxStringCharType>(character));
    return text;
}

// Where two prefixes differ, they order the texts as the texts' own comparison does.
void ExpectPrefixAgrees(const wxString& a, const wxString& b)
{
    const TextPrefix first = MakeTextPrefix(a);
    const TextPrefix second = MakeTextPrefix(b);
    if (first == second)
        return;
    EXPECT_EQ(first < second ? -1 : 1, Sign(a.compare(b))) << "texts of length " << a.length() << " and "
                                                           << b.length();
}
}   // namespace

TEST(TextPrefixTest, DifferingPrefixesOrderAsTheTextsDo)
{
    // Pairs that differ at a character of every width, at the edges of the prefix, with a
    // shorter text, a NUL, characters UTF-8 cannot hold and negative ones.
    const wxString cases[][2] = {
        {"apple", "apricot"},
        {"abc", "abcd"},
        {"", "a"},
        {"call write 1234", "call write 1235"},
        {"call write 12345a", "call write 12345b"},   // differ past the prefix: undecided
        {"0123456789abcdef", "0123456789abcde"},
        {Text({'a', 0}), "a"},
        {Text({'a', 0, 'b'}), Text({'a', 0})},
        {Text({'a', 0x7F}), Text({'a', 0x80})},
        {Text({0x7FF}), Text({0x800})},
        {Text({0xFFFF}), Text({0x10000})},
        {Text({0xD800}), Text({0xDFFF})},
        {Text({0x10FFFF}), Text({0x110000})},
        {Text({0x1FFFFF}), Text({0x200000})},
        {Text({0x3FFFFFF}), Text({0x4000000})},
        {Text({0x7FFFFFFE}), Text({0x7FFFFFFF})},
        {Text({'a', -5}), "a"},
        {Text({'a', -5}), Text({'a', 0})},
        {Text({'a', -5, 'z'}), Text({'a', -7, 'b'})},   // what follows a negative one decides nothing
        {Text({'a', 0x300000, 'a'}), Text({'a', 0x200000, 'b'})},
        {wxString::FromUTF8("\xc3\xa4pple"), "zebra"},
        {wxString::FromUTF8("\xe2\x82\xac 5"), wxString::FromUTF8("\xf0\x9f\x98\x80")},
    };
    for (const auto& pair : cases)
    {
        ExpectPrefixAgrees(pair[0], pair[1]);
        ExpectPrefixAgrees(pair[1], pair[0]);
    }
    EXPECT_NE(MakeTextPrefix("call write 1234"), MakeTextPrefix("call write 1235"));
    EXPECT_NE(MakeTextPrefix(Text({'a', 0})), MakeTextPrefix("a"));
    EXPECT_NE(MakeTextPrefix(Text({'a', -5})), MakeTextPrefix("a"));
    EXPECT_EQ(MakeTextPrefix("call write 12345a"), MakeTextPrefix("call write 12345b"));

    // Random texts over the same ranges, many sharing their first characters.
    std::mt19937 random(7);
    const long long alphabet[] = {0, 'a', 'b', 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0xD800,
                                  0x10FFFF, 0x110000, 0x7FFFFFFF, -1, -0x7FFFFFFF};
    std::vector<wxString> texts;
    for (int i = 0; i < 400; ++i)
    {
        wxString text;
        const size_t length = random() % 10;
        for (size_t j = 0; j < length; ++j)
            text.append(1, static_cast<wxStringCharType>(alphabet[random() % (j < 2 ? 3 : 15)]));
        texts.push_back(text);
    }
    for (const wxString& a : texts)
        for (const wxString& b : texts)
            ExpectPrefixAgrees(a, b);
}

// Texts whose first sixteen characters are ASCII take a shorter way: at its edges (a wider or
// negative character at the last place it looks at or just after it, a text of exactly sixteen,
// the ASCII range's ends) the prefix must be the one the texts' order asks for.
TEST(TextPrefixTest, PlainAsciiHeadsAgreeWithTheOtherTexts)
{
    const wxString head = "0123456789abcde";   // fifteen characters
    const wxString cases[][2] = {
        {head + "f", head + Text({0x80})},
        {head + "f", head + Text({-1})},
        {head + Text({0x7F}), head + Text({0x80})},
        {head + Text({0}), head},
        {head + "f" + Text({0x80}), head + "f"},
        {head + "f" + Text({-1}), head + "f" + "a"},
        {head + "ff", head + "f"},
        {Text({0x7F}) + head, Text({0x80}) + head},
        {Text({0}) + head, Text({1}) + head},
        {"abc" + Text({0xE4}) + head, "abcz" + head},
        {"abc" + Text({-3}) + head, "abc" + Text({0}) + head},
    };
    for (const auto& pair : cases)
    {
        ExpectPrefixAgrees(pair[0], pair[1]);
        ExpectPrefixAgrees(pair[1], pair[0]);
    }
    // Equal in their first sixteen characters, which are ASCII: what follows decides nothing.
    EXPECT_EQ(MakeTextPrefix(head + "f" + Text({0x80})), MakeTextPrefix(head + "f" + Text({-1})));
    EXPECT_NE(MakeTextPrefix(head + Text({0x80})), MakeTextPrefix(head + "f"));
    EXPECT_NE(MakeTextPrefix(head + Text({0})), MakeTextPrefix(head));

    // Long random texts of ASCII with a rare other character, at any place.
    std::mt19937 random(11);
    const long long others[] = {0x80, 0xE4, 0x7FF, 0x800, 0x10000, -1, -0x7FFFFFFF};
    std::vector<wxString> texts;
    for (int i = 0; i < 400; ++i)
    {
        wxString text = i % 2 ? head : wxString();
        const size_t length = 10 + random() % 12;
        for (size_t j = 0; j < length; ++j)
            text.append(1, static_cast<wxStringCharType>(random() % 12 == 0 ? others[random() % 7]
                                                                               : "ab~ \x7f"[random() % 5]));
        texts.push_back(text);
    }
    for (const wxString& a : texts)
        for (const wxString& b : texts)
            ExpectPrefixAgrees(a, b);
}
