// Our JSON value: what the tolerant reader accepts and refuses, members read as text, and the
// text written back (member order kept, styled with three spaces), and errors that quote nothing.
#include <climits>
#include <string>


#include <gtest/gtest.h>

#include "Plugins/Common/JSONValue.h"

namespace
{
// Checks the JSON value from three sides: text parsed into a value, members read back with a
// fallback where they are absent or of another kind, and a value built up and written again. The
// parse table compares the compact output of Write, so one string in a row covers the reader and
// the writer together. Refused input shows in two places at once, as a null value and as one entry
// in the error list handed to Parse. The last test plants a word in broken replies and searches
// the error text for it.
struct ParseCase
{
    const char* name;
    const char* input;
    const char* compact;   // nullptr: refused
};

// Escapes in an ordinary literal are resolved by the compiler, those in a raw literal by the
// reader: the line break row feeds a real line break and expects a backslash and an n. A number
// with an exponent comes back as a float, so -1.5e2 is written as -150.0, while 12345678901234
// stays an integer.
const ParseCase c_ParseCases[] = {
    {"plain", R"({"b":1,"a":[true,null,"x"]})", R"({"b":1,"a":[true,null,"x"]})"},
    {"line comment", "{\"a\":1 // one\n,\"b\":2}", R"({"a":1,"b":2})"},
    {"block comment with a quote", "{/* \"not a string */\"a\":1}", R"({"a":1})"},
    {"slashes inside a string stay", R"({"u":"https://x/*y*/"})", R"({"u":"https://x/*y*/"})"},
    {"keywords in any case", R"([TRUE,False,NULL])", R"([true,false,null])"},
    {"missing commas", "{\"a\":1 \"b\":[2 3] \"c\":{}}", R"({"a":1,"b":[2,3],"c":{}})"},
    {"line break in a string", "[\"one\ntwo\tthree\"]", R"(["one\ntwo\tthree"])"},
    {"escaped quote in a string", R"(["a\"b // c"])", R"(["a\"b // c"])"},
    {"numbers", R"([-1.5e2,0,12345678901234])", R"([-150.0,0,12345678901234])"},
    {"unknown word", R"({"a":yes})", nullptr},
    {"unclosed object", R"({"a":1)", nullptr},
    {"empty text", "", nullptr},
    {"unclosed comment", "{\"a\":1} /* ", R"({"a":1})"},
    {"trailing text", R"({"a":1} x)", nullptr},
};

TEST(JSONValue, ParsesTolerantFormsAndRefusesTheRest)
{
    for (const ParseCase& test : c_ParseCases)
    {
        SCOPED_TRACE(test.name);
        wxArrayString errors;
        // Parse must empty the list it is given: with this entry left in, the accepted rows would
        // fail IsEmpty and the refused ones would count two errors.
        errors.Add("from before");
        const CJSONValue value = CJSONValue::Parse(std::string(test.input), &errors);
        if (test.compact)
        {
            EXPECT_EQ(value.Write(), test.compact);
            EXPECT_TRUE(errors.IsEmpty());
        }
        else
        {
            EXPECT_TRUE(value.IsNull());
            ASSERT_EQ(errors.size(), 1U);
            EXPECT_NE(errors[0].Find("parse error"), wxNOT_FOUND) << errors[0];
        }
    }
}

TEST(JSONValue, ReadsMembersAsText)
{
    const CJSONValue value = CJSONValue::Parse(wxString::FromUTF8(
        R"({"s":"Zürich","i":42,"f":2.5,"t":true,"n":null,"a":[1,"x"],"o":{"k":false}})"));
    const struct
    {
        const char* member;
        const char* text;
    } cases[] = {
        {"s", "Zürich"}, {"i", "42"},  {"f", "2.5"},           {"t", "true"},
        {"n", "null"},   {"missing", "null"}, {"a", R"([1,"x"])"}, {"o", R"({"k":false})"},
    };
    // The expected text needs FromUTF8 as well, because a plain char literal is converted by the
    // current locale, where the ü could be lost.
    for (const auto& test : cases)
        EXPECT_EQ(value[test.member].AsText(), wxString::FromUTF8(test.text)) << test.member;
    EXPECT_EQ(value.MemberNames().size(), 7U);
    EXPECT_EQ(value.MemberNames()[0], "s");
    // A string has no members, so the lookup gives a null value instead of failing, and chained
    // lookups need no check in between.
    EXPECT_EQ(value["s"]["deeper"].AsText(), "null");
    EXPECT_EQ(value["a"].Size(), 2U);
    EXPECT_EQ(value["a"].Item(1).AsText(), "x");
    EXPECT_TRUE(value["a"].Item(2).IsNull());
    EXPECT_EQ(value["i"].AsInteger(), 42);
    // The argument is the fallback for text that is not a number: "17" is read in spite of it, "x"
    // falls back to -1.
    EXPECT_EQ(CJSONValue("17").AsInteger(-1), 17);
    EXPECT_EQ(CJSONValue("x").AsInteger(-1), -1);
    // A number beyond the range of a long long (read as a float) gives the nearest end of it.
    const CJSONValue huge = CJSONValue::Parse(std::string("[1e40, -1e40, 2.9]"));
    EXPECT_EQ(huge.Item(0).AsInteger(), LLONG_MAX);
    EXPECT_EQ(huge.Item(1).AsInteger(), LLONG_MIN);
    // The fraction is cut off, not rounded to 3.
    EXPECT_EQ(huge.Item(2).AsInteger(), 2);
    // The first two fallbacks are the opposite of the expected result, so neither check can pass
    // by falling back; "maybe" has to use its own.
    EXPECT_TRUE(CJSONValue("TRUE").AsBool(false));
    EXPECT_FALSE(CJSONValue("false").AsBool(true));
    EXPECT_TRUE(CJSONValue("maybe").AsBool(true));
    EXPECT_TRUE(value["o"].HasMember("k"));
    EXPECT_FALSE(value["s"].HasMember("k"));
}

TEST(JSONValue, BuildsAndWritesInMemberOrder)
{
    // A default value becomes an object with its first SetMember, or an array with its first
    // Append. One that already holds a string refuses both and stays as it was, as the end of this
    // test shows.
    CJSONValue event;
    EXPECT_TRUE(event.SetMember("summary", wxString::FromUTF8("Café \"am\" See")));
    CJSONValue reminder;
    // A char pointer converts to bool in C++ without a cast, so this pins that the literal is kept
    // as the string "false" and not written as true.
    EXPECT_TRUE(reminder.SetMember("useDefault", "false"));
    EXPECT_TRUE(reminder.SetMember("minutes", 15));
    CJSONValue overrides;
    EXPECT_TRUE(overrides.Append(reminder));
    EXPECT_TRUE(event.SetMember("reminders", overrides));
    EXPECT_TRUE(event.SetMember("sequence", 3LL));
    EXPECT_TRUE(event.SetMember("anyone", true));
    EXPECT_TRUE(event.RemoveMember("anyone"));
    EXPECT_FALSE(event.RemoveMember("anyone"));

    EXPECT_EQ(event.Write(), std::string("{\"summary\":\"Café \\\"am\\\" See\","
                                         "\"reminders\":[{\"useDefault\":\"false\",\"minutes\":15}],\"sequence\":3}"));
    EXPECT_EQ(event["reminders"].Write(true),
              "[\n   {\n      \"useDefault\": \"false\",\n      \"minutes\": 15\n   }\n]");
    // What is written reads back as the same value.
    EXPECT_EQ(CJSONValue::Parse(event.Write(true)).Write(), event.Write());

    CJSONValue text("plain");
    EXPECT_FALSE(text.SetMember("a", 1));
    EXPECT_FALSE(text.Append(1));
    EXPECT_EQ(text.Write(), "\"plain\"");
    EXPECT_EQ(CJSONValue::NewArray().Write(), "[]");
    EXPECT_EQ(CJSONValue::NewObject().Write(), "{}");
}
}   // namespace

// A reply the reader refuses is logged by its errors: they tell where the fault is, never what
// was read there, which can be a token cut off half-way.
TEST(JSONValue, TheErrorsOfARefusedReplyDoNotQuoteIt)
{
    // Each row breaks at another point: inside the string with the planted word, at \q, which is
    // no JSON escape, and after a comma where the next member is due.
    const struct
    {
        const char* name;
        const char* input;
    } cases[] = {
        {"cut off in a token", R"({"token_type":"Bearer","access_token":"TOKEN-planted)"},
        {"a bad escape after a password", R"({"password":"PASSWORD-planted\q"})"},
        {"cut off after a refresh token", R"({"refresh_token":"REFRESH-planted",)"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        wxArrayString errors;
        EXPECT_TRUE(CJSONValue::Parse(std::string(test.input), &errors).IsNull());
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_NE(errors[0].Find("parse error at line 1, column "), wxNOT_FOUND) << errors[0];
        EXPECT_EQ(errors[0].Find("planted"), wxNOT_FOUND) << errors[0];
    }
}
