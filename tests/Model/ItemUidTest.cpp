// The store's keys: each text has a key of its own that gives the text back.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Model/CalendarComponent.h"
#include "Application/Model/ItemUid.h"

namespace
{
wxString Characters(const std::vector<uint32_t>& values)
{
    wxString text;
    for (uint32_t value : values)
        text += wxUniChar(value);
    return text;
}

// Texts a UID may hold: plain ones, every length of UTF-8, and values UTF-8 has no form for,
// which a text read leniently or made by a script can still hold.
std::vector<wxString> Texts()
{
    return {
        wxString(),
        "a",
        "0000001-ead1109441d3@perf.example",
        wxString::FromUTF8("\xc3\x85sa-\xe4\xbe\x8b\xe3\x81\x88@example.jp"),   // Åsa-例え
        wxString::FromUTF8("\xf0\x9f\x98\x80"),                                 // an emoji
        Characters({'a', 0, 'b'}),        // a NUL inside
        Characters({'a', 0}),
        Characters({0xD800}),             // a lone surrogate
        Characters({0xDFFF, 0xD800}),
        Characters({0x10FFFF}),
        Characters({0x110000}),           // past Unicode
        Characters({0x3FFFFFF, 0x4000000}),
        Characters({0x7FFFFFFF}),
        Characters({0xFFFFFFFF}),         // a wchar_t of -1
        Characters({0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000}),
    };
}

TEST(ItemUid, GivesBackTheTextItWasMadeFrom)
{
    for (const wxString& text : Texts())
    {
        const CItemUid uid(text);
        EXPECT_EQ(uid.ToString(), text) << text.length();
        EXPECT_EQ(static_cast<wxString>(CItemUid(uid)), text) << "a copy, " << text.length();
        EXPECT_EQ(uid.empty(), text.empty());
    }
}

TEST(ItemUid, EveryTextHasAKeyOfItsOwn)
{
    const std::vector<wxString> texts = Texts();
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = 0; j < texts.size(); ++j)
        {
            EXPECT_EQ(CItemUid(texts[i]) == CItemUid(texts[j]), i == j) << i << " " << j;
            if (i == j)
            {
                EXPECT_EQ(CItemUid(texts[i]).Hash(), CItemUid(texts[j]).Hash());
            }
        }
}

// The key made straight from ASCII bytes is the key of their text.
TEST(ItemUid, AsciiBytesGiveTheKeyOfTheirText)
{
    std::string every;
    for (int c = 1; c < 0x80; ++c)
        every += static_cast<char>(c);
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("0000001-ead1109441d3@perf.example"), every})
    {
        const CItemUid uid = CItemUid::FromAscii(bytes.data(), bytes.size());
        const CItemUid fromText(wxString::FromAscii(bytes.data(), bytes.size()));
        EXPECT_TRUE(uid == fromText) << bytes;
        EXPECT_EQ(uid.Hash(), fromText.Hash()) << bytes;
        EXPECT_EQ(uid.ToString(), wxString::FromAscii(bytes.data(), bytes.size())) << bytes;
        EXPECT_EQ(uid.empty(), bytes.empty());
    }
}

TEST(ItemUid, TheStoresMapIsAskedWithTexts)
{
    CComponentMap map;
    CalendarComponent* records[2] = {reinterpret_cast<CalendarComponent*>(8), reinterpret_cast<CalendarComponent*>(16)};
    map.emplace(wxString("first"), records[0]);
    map[wxString::FromUTF8("s\xc3\xa9\x63ond")] = records[1];
    EXPECT_EQ(map.find(wxString("first"))->second, records[0]);
    EXPECT_EQ(map.find(wxString::FromUTF8("s\xc3\xa9\x63ond"))->second, records[1]);
    EXPECT_EQ(map.count("firs"), 0u);
    EXPECT_EQ(map.count("first "), 0u);
    // A key compares with a text as the text it gives back does.
    const CItemUid first("first");
    EXPECT_TRUE(first == "first");
    EXPECT_TRUE(first != "firs");
    EXPECT_TRUE(wxString("first") == first);
    EXPECT_TRUE(first != wxString("first "));
    std::set<wxString> keys;
    for (const auto& [uid, record] : map)
        keys.insert(uid);
    EXPECT_EQ(keys, (std::set<wxString>{"first", wxString::FromUTF8("s\xc3\xa9\x63ond")}));
}
}   // namespace
