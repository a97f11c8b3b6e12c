// The editor field layout text, read and written without any window: the cases the editors and
// the customising dialog meet, malformed texts among them.
#include <set>

#include <gtest/gtest.h>

#include "Application/Dialogs/DialogCustomize.h"

namespace
{
// The map as "name=index" lines in name order, the fields' defaults left out.
wxString Changes(const CIndexMap& map)
{
    CIndexMap defaults;
    CDialogCustomize::SetDefaults(defaults);
    std::set<wxString> lines;
    for (const auto& [name, index] : map)
    {
        const auto d = defaults.find(name);
        if (d == defaults.end() || d->second != index)
            lines.insert(wxString::Format("%s=%d", name, index));
    }
    for (const auto& [name, index] : defaults)
        if (map.find(name) == map.end())
            lines.insert(name + " missing");
    wxString text;
    for (const wxString& line : lines)
        text += line + " ";
    return text.Trim();
}
}   // namespace

// Reading the layout text: each case gives the text and what differs from the defaults.
TEST(LayoutTextTest, ReadsAsTheEditorsDo)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},                                                  // empty: the defaults
        {";;;", ""},                                               // only separators
        {"Summary;0;StartEnd;0;Location;1;", ""},                  // the defaults written out
        {"Location;2;", "Location=2"},                             // hidden
        {"Url;-3;", "Url=0"},                                      // negative: the General page
        {"Url;-1;", "Url=0"},                                      // as written for a choice with nothing selected
        {"Url;-99999999999;", "Url=0"},                            // hugely negative too
        {"Url;+2;", "Url=2"},                                      // a sign
        {"Summary;1;Url", "Summary=1"},                            // a lone last name is ignored
        {"Summary;1;Url;", "Summary=1"},                           // also with its separator
        {"Location;;Summary;1", "Location=0"},                     // a missing value: the next name is read as the index
        {"Location", ""},                                          // a name alone
        {"2;Location;", "2=0"},                                    // a number alone: read as a name
        {"Alarms;x;", "Alarms=0"},                                 // not a number: 0
        {"Alarms;2x;", "Alarms=2"},                                // leading digits count
        {"Alarms; 2;", "Alarms=2"},                                // a leading blank too
        {"Alarms;99999999999;", "Alarms=2147483647"},              // too large: the largest int
        {"Status;5;Priority;0;", "Priority=0 Status=5"},           // an index no combo offers is kept
        {"Bogus;1;summary;1;", "Bogus=1 summary=1"},               // unknown and wrongly cased names stay without effect
        {"Progress;0;", "Progress=0"},                             // the field the dialog cannot change
        {"Location;1;Location;0;", "Location=0"},                  // the last pair wins
        {"Summary;1", "Summary=1"},                                // no trailing separator
        {" Summary;1;", " Summary=1"},                             // pieces are not trimmed
    };
    for (const auto& [text, changes] : cases)
        EXPECT_EQ(wxString(changes), Changes(CDialogCustomize::StringToMap(text))) << '"' << text << '"';
}

// Writing: every entry as name;index; in map order, read back to the same map.
TEST(LayoutTextTest, WritesEveryEntryAndReadsBack)
{
    EXPECT_EQ("", CDialogCustomize::MapToString(CIndexMap()));
    EXPECT_EQ("Location;2;", CDialogCustomize::MapToString(CIndexMap{{"Location", 2}}));
    EXPECT_EQ("Url;-1;", CDialogCustomize::MapToString(CIndexMap{{"Url", -1}}));
    const wxString two = CDialogCustomize::MapToString(CIndexMap{{"Summary", 0}, {"Url", 12}});
    EXPECT_TRUE(two == "Summary;0;Url;12;" || two == "Url;12;Summary;0;") << two;
    const CIndexMap map = CDialogCustomize::StringToMap("Location;2;Url;0;Bogus;7;");
    const wxString text = CDialogCustomize::MapToString(map);
    EXPECT_TRUE(text.EndsWith(";"));
    EXPECT_EQ(map.size() * 2, text.Freq(';'));
    EXPECT_EQ(map, CDialogCustomize::StringToMap(text));
}

