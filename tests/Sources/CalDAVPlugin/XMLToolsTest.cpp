// Reading WebDAV replies without a server: prefixes, propstats, CDATA, calendar listings and
// resources with their iCalendar data, and replies that are no multistatus at all.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Plugins/CalDAVPlugin/XMLTools.h"
#include "Plugins/Common/PluginHandler.h"
#include "SourceApiRecorder.h"
#include "TestHandler.h"

namespace
{
// The text is copied with its explicit length and no terminating zero, so the parser has to go by
// the buffer's size. An empty string gives an empty buffer, which the tests for "" rely on.
wxMemoryBuffer Bytes(const std::string& text)
{
    wxMemoryBuffer buffer;
    buffer.AppendData(text.data(), text.size());
    return buffer;
}

// Radicale's way: the properties it did not find in a 404 propstat before the found ones.
const std::string c_Listing = R"(<?xml version="1.0" encoding="utf-8"?>
<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav" xmlns:CS="http://calendarserver.org/ns/">
 <response><href>/alice/</href>
  <propstat><prop><resourcetype><collection/></resourcetype><displayname>alice</displayname></prop>
   <status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/alice/work/</href>
  <propstat><prop><CS:getctag/></prop><status>HTTP/1.1 404 Not Found</status></propstat>
  <propstat><prop><resourcetype><collection/><C:calendar/></resourcetype><displayname>Work</displayname>
   <C:supported-calendar-component-set><C:comp name="VEVENT"/><C:comp NAME="VTODO"/><C:comp/></C:supported-calendar-component-set>
   </prop><status>HTTP/1.1 200 OK</status></propstat></response>
 <response><href>/alice/h%C3%B6me/</href>
  <propstat><prop><displayname/></prop><status>HTTP/1.1 404 Not Found</status></propstat>
  <propstat><prop><resourcetype><C:calendar/></resourcetype><CS:getctag>"tag-7"</CS:getctag></prop>
   <status>HTTP/1.1 200 OK</status></propstat></response>
 <response><propstat><prop><resourcetype><C:calendar/></resourcetype></prop></propstat></response>
</multistatus>)";

// Flattens each calendar to "url|name|support|ctag" in list order, so one comparison covers
// fields, count and order at once. An entry with nothing set reads "|||".
std::vector<std::string> Describe(const CCalDAVDataArray& calendars)
{
    std::vector<std::string> result;
    for (const auto& c : calendars)
        result.push_back(std::string((c->strUrl + "|" + c->strName + "|" + c->strSupport + "|" + c->strCTag).utf8_str()));
    return result;
}
}   // namespace

TEST(XMLToolsTest, PathsAndNames)
{
    // Leading, doubled and trailing slashes yield no empty parts: "//a//b/" gives a and b, and a
    // lone "/" gives nothing. The path "multistatus//response/href/" further down depends on this.
    const wxArrayString parts = CXMLTools::SplitPath("//a//b/");
    EXPECT_EQ((std::vector<wxString>{"a", "b"}), std::vector<wxString>(parts.begin(), parts.end()));
    EXPECT_TRUE(CXMLTools::SplitPath("/").empty());
    struct Case
    {
        const char* reply;
        const char* path;
        const char* content;
    };
    // The first four replies differ in prefix: D, d, a default namespace and none at all. The
    // paths carry bare element names, so a lookup has to ignore the prefix. A missing element, a
    // cut-off document and plain text all give an empty string, not an error.
    const Case cases[] = {
        {"<D:multistatus xmlns:D='DAV:'><D:response><D:href> /a/ </D:href></D:response></D:multistatus>",
         "multistatus/response/href", "/a/"},
        {"<d:multistatus xmlns:d='DAV:'><d:response><d:href>/b/</d:href></d:response></d:multistatus>",
         "multistatus//response/href/", "/b/"},
        {"<?xml version='1.0'?><multistatus xmlns='DAV:'><response><href>/c/</href></response></multistatus>",
         "multistatus/response/href", "/c/"},
        {"<multistatus><response><href><![CDATA[/d/&]]></href></response></multistatus>", "multistatus/response/href",
         "/d/&"},
        {"<multistatus><response><href>/e/&amp;</href></response></multistatus>", "multistatus/response/href", "/e/&"},
        // The home set is found in the second response when the first has none.
        {"<multistatus><response><href>/1/</href></response><response><propstat><prop><calendar-home-set><href>/h/"
         "</href></calendar-home-set></prop></propstat></response></multistatus>",
         "multistatus/response/propstat/prop/calendar-home-set/href", "/h/"},
        // A 404 propstat first holds the empty property; the found one is in the second.
        {"<multistatus><response><propstat><prop><getctag/></prop><status>HTTP/1.1 404 Not Found</status></propstat>"
         "<propstat><prop><getctag>t2</getctag></prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>",
         "multistatus/response/propstat/prop/getctag", "t2"},
        // A 2xx propstat wins over an earlier failed one holding a value.
        {"<multistatus><response><propstat><prop><getctag>old</getctag></prop><status>HTTP/1.1 403 No</status></propstat>"
         "<propstat><prop><getctag>new</getctag></prop><status>HTTP/1.1 207 x</status></propstat></response></multistatus>",
         "multistatus/response/propstat/prop/getctag", "new"},
        {"<multistatus><response/></multistatus>", "multistatus/response/href", ""},
        {"<multistatus><response><href>/x/</href>", "multistatus/response/href", ""},
        {"", "multistatus", ""},
        {"not xml at all", "multistatus", ""},
    };
    // The failing reply is printed with the mismatch, since the cases have no names of their own.
    for (const Case& c : cases)
        EXPECT_EQ(wxString(c.content), CXMLTools::LoadContentFromXML(c.path, Bytes(c.reply))) << c.reply;
}

TEST(XMLToolsTest, CalendarsInReplyOrder)
{
    CSourceApiRecorder recorder;
    CTestHandler handler("Work", "CalDAV Calendar");
    CCalDAVDataArray calendars;
    calendars.push_back(std::make_unique<CalDAVData>());   // appended to, never emptied
    bool eventsInRoot = false;
    // The listing has four responses but adds two calendars. /alice/ is a plain collection without
    // the calendar type, and the last response has a calendar type but no href to address it by.
    ASSERT_TRUE(CXMLTools::GetCalendars(Bytes(c_Listing), calendars, &handler, &eventsInRoot));
    // Each comp element adds its name and a slash: VEVENT, then VTODO from an upper-case NAME
    // attribute, then an empty name, which makes "VEVENT/VTODO//". The second calendar has its
    // displayname in the 404 propstat, so its name comes from the last part of the href, still
    // percent-encoded. Its ctag keeps the quotes.
    EXPECT_EQ((std::vector<std::string>{"|||", "/alice/work/|Work|VEVENT/VTODO//|",
                                        "/alice/h%C3%B6me/|h%C3%B6me||\"tag-7\""}),
              Describe(calendars));
    EXPECT_FALSE(eventsInRoot);

    // An href ending in .ICS marks an event lying directly in the queried folder. The upper-case
    // ending has to count as well.
    const std::string withEvent = "<multistatus><response><href>/alice/work/a.ICS</href></response></multistatus>";
    // GetCalendars appends, so the entries of the first call must go before the list can be
    // expected empty.
    calendars.clear();
    ASSERT_TRUE(CXMLTools::GetCalendars(Bytes(withEvent), calendars, &handler, &eventsInRoot));
    // The event is reported through the flag alone; it does not become a calendar in the list.
    EXPECT_TRUE(eventsInRoot);
    EXPECT_TRUE(calendars.empty());
}

TEST(XMLToolsTest, RepliesThatAreNoMultistatus)
{
    struct Case
    {
        const char* reply;
        bool result;
        const char* warning;
    };
    // A multistatus without responses is a valid answer with nothing in it: it succeeds without a
    // warning. Another root element, a cut-off document, an empty body and bytes that are not
    // UTF-8 fail, the first with a message of its own and the others with a parsing error.
    const Case cases[] = {
        {"<D:multistatus xmlns:D='DAV:'/>", true, ""},
        {"<D:error xmlns:D='DAV:'/>", false, "Work: The multistatus was not found from the XML"},
        {"<multistatus><response>", false, "Work: XML parsing error"},
        {"", false, "Work: XML parsing error"},
        {"\xff\xfe<multistatus/>", false, "Work: XML parsing error"},
    };
    for (const Case& c : cases)
    {
        // A fresh recorder for each case keeps the log lines of one reply from being counted for
        // the next.
        CSourceApiRecorder recorder;
        CTestHandler handler("Work", "CalDAV Calendar");
        CCalDAVDataArray calendars;
        CStringMap tags, keys;
        CIcalComponentMap map;
        EXPECT_EQ(c.result, CXMLTools::GetCalendars(Bytes(c.reply), calendars, &handler)) << c.reply;
        EXPECT_EQ(c.result, CXMLTools::GetCalendarComponents(Bytes(c.reply), &map, tags, keys, &handler)) << c.reply;
        // A refused reply must leave the containers as they were, so a caller never sees a
        // half-filled result.
        EXPECT_TRUE(calendars.empty() && map.empty() && tags.empty());
        std::vector<wxString> warnings;
        for (const auto& line : recorder.LogLines())
            if (line.level == 2)
                warnings.push_back(line.text);
        // An empty expected text stands for no warning at all, not for a warning without text.
        if (*c.warning)
        {
            // Both calls above read the same reply and each logs one warning, hence two. They are
            // compared by their beginning, because the parser's own details may follow.
            ASSERT_EQ(2u, warnings.size()) << c.reply;
            EXPECT_TRUE(warnings[0].StartsWith(c.warning)) << warnings[0];
        }
        else
            EXPECT_TRUE(warnings.empty()) << c.reply;
    }
}

TEST(XMLToolsTest, ResourcesKeyMasterAndOverrideApart)
{
    // Three responses: a series with a time zone, an overridden occurrence and an event without
    // UID; a resource whose data is no iCalendar; and one with an etag but no href. The last two
    // have no status in their propstat, and broken.ics still gets its tag, so a missing status
    // does not discard the properties.
    const std::string reply = R"(<d:multistatus xmlns:d="DAV:" xmlns:cal="urn:ietf:params:xml:ns:caldav">
<d:response><d:href>/alice/work/series.ics</d:href>
 <d:propstat><d:prop><d:getetag>"e1"</d:getetag><cal:calendar-data><![CDATA[BEGIN:VCALENDAR
VERSION:2.0
BEGIN:VTIMEZONE
TZID:Test/Zone
BEGIN:STANDARD
DTSTART:19700101T000000
TZOFFSETFROM:+0100
TZOFFSETTO:+0100
END:STANDARD
END:VTIMEZONE
BEGIN:VEVENT
UID:s1
DTSTART:20270104T090000Z
RRULE:FREQ=DAILY
X-TOSKAVELIN-CALDAV-ETAG:stale
END:VEVENT
BEGIN:VEVENT
UID:s1
RECURRENCE-ID:20270105T090000Z
DTSTART:20270105T100000Z
END:VEVENT
BEGIN:VEVENT
SUMMARY:no uid
END:VEVENT
END:VCALENDAR
]]></cal:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
<d:response><d:href>/alice/work/broken.ics</d:href><d:propstat><d:prop><d:getetag>"e2"</d:getetag>
 <cal:calendar-data>garbage</cal:calendar-data></d:prop></d:propstat></d:response>
<d:response><d:propstat><d:prop><d:getetag>"e3"</d:getetag></d:prop></d:propstat></d:response>
</d:multistatus>)";
    CSourceApiRecorder recorder;
    CTestHandler handler("Work", "CalDAV Calendar");
    CIcalComponentMap map;
    CStringMap tags, keys;
    ASSERT_TRUE(CXMLTools::GetCalendarComponents(Bytes(reply), &map, tags, keys, &handler));
    // Two of the three events arrive, as the one without UID has nothing to be keyed by. The
    // master is stored under its UID, the override under UID, a dash and its RECURRENCE-ID: "s1"
    // and "s1-20270105T090000Z". With the UID alone the two would collide.
    ASSERT_EQ(2u, map.size());
    ASSERT_TRUE(map.count("s1") && map.count("s1-20270105T090000Z"));
    for (const auto& entry : map)
    {
        EXPECT_EQ("/alice/work/series.ics", CPluginHandler::GetXProperty(entry.second, "X-TOSKAVELIN-CALDAV-HREF"));
        EXPECT_EQ("\"e1\"", CPluginHandler::GetXProperty(entry.second, "X-TOSKAVELIN-CALDAV-ETAG"));
        // The master already carried an etag property with the value "stale". Counting shows that
        // it was replaced by the response's etag and not joined by a second one, which a lookup of
        // a single value could miss.
        int etags = 0;
        // libical keeps the position of this walk inside the component, so the next call continues
        // from the first one and must ask for the same kind.
        for (icalproperty* p = icalcomponent_get_first_property(entry.second, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(entry.second, ICAL_X_PROPERTY))
            etags += wxString(icalproperty_get_x_name(p)) == "X-TOSKAVELIN-CALDAV-ETAG";
        EXPECT_EQ(1, etags);
        // The map holds plain pointers and does not free them; that is up to the caller. From here
        // on its entries dangle, so the checks below leave the map alone.
        icalcomponent_free(entry.second);
    }
    // A tag is taken even when the calendar data cannot be read, so broken.ics is listed here but
    // missing from the keys below. The etag "e3" has no href to be stored under.
    EXPECT_EQ((CStringMap{{"/alice/work/series.ics", "\"e1\""}, {"/alice/work/broken.ics", "\"e2\""}}), tags);
    // The resource is known by its series, which came before the overridden occurrence.
    EXPECT_EQ((CStringMap{{"/alice/work/series.ics", "s1"}}), keys);
    // The VTIMEZONE does not go into the map; it is handed over separately, once, under its TZID.
    EXPECT_EQ(std::vector<wxString>{"Test/Zone"}, recorder.TimeZones());
    std::vector<wxString> warnings;
    for (const auto& line : recorder.LogLines())
        if (line.level == 2)
            warnings.push_back(line.text);
    // The two spaces in the second warning are where the href would stand, which is empty for the
    // third response.
    EXPECT_EQ((std::vector<wxString>{"Work: The event /alice/work/broken.ics could not be parsed",
                                     "Work: The calendar  is either empty or points to a folder"}),
              warnings);

    // Without a map only the tags are taken.
    CStringMap onlyTags, noKeys;
    // The null handler also shows that the unreadable resource can be passed over without anyone
    // to log to.
    ASSERT_TRUE(CXMLTools::GetCalendarComponents(Bytes(reply), nullptr, onlyTags, noKeys, nullptr));
    EXPECT_EQ(tags, onlyTags);
    EXPECT_TRUE(noKeys.empty());
}

// A server that names one href twice: its later response is the resource, whether it brings
// other data, data that cannot be read or none; nothing of the earlier one stays behind.
TEST(XMLToolsTest, ARepeatedHrefKeepsOnlyItsLaterResponse)
{
    // Empty data leaves out the calendar-data element altogether, which is the "no data" case; it
    // does not write an empty element. CDATA lets the iCalendar text stand unescaped.
    const auto response = [](const std::string& href, const std::string& etag, const std::string& data) {
        return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag +
               "</d:getetag>" + (data.empty() ? "" : "<cal:calendar-data><![CDATA[" + data + "]]></cal:calendar-data>") +
               "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    };
    const auto event = [](const std::string& uid) {
        return "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:" + uid + "\nDTSTART:20270104T090000Z\nEND:VEVENT\nEND:VCALENDAR\n";
    };
    // The later response for t.ics always follows a.ics with "e0" and t.ics with "e1". In "other
    // data" the event t must give way to b, leaving a and b. In "the same data" both responses use
    // the UID t, so dropping the earlier event must not take the new one with it.
    const struct
    {
        const char* name;
        std::string later;
        std::vector<std::string> uids;   // what the reply holds in the end
    } cases[] = {
        {"other data", response("/w/t.ics", "\"e2\"", event("b")), {"a", "b"}},
        {"unreadable data", response("/w/t.ics", "\"e2\"", "garbage"), {"a"}},
        {"no data", response("/w/t.ics", "\"e2\"", ""), {"a"}},
        {"the same data", response("/w/t.ics", "\"e2\"", event("t")), {"a", "t"}},
    };
    for (const auto& test : cases)
    {
        const std::string reply = "<d:multistatus xmlns:d=\"DAV:\" xmlns:cal=\"urn:ietf:params:xml:ns:caldav\">" +
                                  response("/w/a.ics", "\"e0\"", event("a")) +
                                  response("/w/t.ics", "\"e1\"", event("t")) + test.later + "</d:multistatus>";
        CIcalComponentMap map;
        CStringMap tags, keys;
        ASSERT_TRUE(CXMLTools::GetCalendarComponents(Bytes(reply), &map, tags, keys, nullptr)) << test.name;
        std::vector<std::string> uids;
        for (const auto& entry : map)
        {
            uids.push_back(std::string(entry.first.utf8_str()));
            const wxString href = CPluginHandler::GetXProperty(entry.second, "X-TOSKAVELIN-CALDAV-HREF");
            // Each event left must carry the etag now on record for its href. An event surviving
            // from the first t.ics response would still say "e1" where the tags say "e2".
            EXPECT_EQ(tags[href], CPluginHandler::GetXProperty(entry.second, "X-TOSKAVELIN-CALDAV-ETAG")) << test.name;
        }
        // Sorted because the order in which the map is walked is not what is tested.
        std::sort(uids.begin(), uids.end());
        EXPECT_EQ(test.uids, uids) << test.name;
        EXPECT_EQ("\"e2\"", tags["/w/t.ics"]) << test.name;
        // A key left from the earlier response would name an event that is no longer in the map.
        // This matters for the cases whose later data is unreadable or missing.
        for (const auto& entry : keys)
            EXPECT_EQ(1u, map.count(entry.second)) << test.name << ": " << entry.first;
        for (auto& entry : map)
            icalcomponent_free(entry.second);
    }
}

// A reply with bytes that are not UTF-8 is refused whole with the parser's error, also for a
// sequence beyond U+10FFFF, which the toolkit's reader takes but cannot write back.
TEST(XMLToolsTest, RepliesThatAreNoUtf8AreRefused)
{
    // The first sequence would decode to U+12DB6A, above the last code point U+10FFFF. The byte FF
    // occurs nowhere in UTF-8, and ED A0 80 encodes the surrogate U+D800, which UTF-8 forbids.
    for (const std::string bad : {"\xf4\xad\xad\xaa", "\xff", "\xed\xa0\x80"})
    {
        const std::string reply = "<d:multistatus xmlns:d=\"DAV:\" xmlns:cal=\"urn:ietf:params:xml:ns:caldav\"><d:response>"
                                  "<d:href>/w/a.ics</d:href><d:propstat><d:prop><d:getetag>\"e0\"</d:getetag>"
                                  "<cal:calendar-data><![CDATA[BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:a\n"
                                  "SUMMARY:x" + bad + "\nDTSTART:20270104T090000Z\nEND:VEVENT\nEND:VCALENDAR\n]]>"
                                  "</cal:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                                  "</d:response></d:multistatus>";
        // The bad bytes sit in the SUMMARY and the href itself is fine, yet it is not returned:
        // one bad sequence spoils the whole reply.
        EXPECT_EQ("", CXMLTools::LoadContentFromXML("multistatus/response/href", Bytes(reply)));
        CSourceApiRecorder recorder;
        CTestHandler handler("Work", "CalDAV Calendar");
        CIcalComponentMap map;
        CStringMap tags, keys;
        EXPECT_FALSE(CXMLTools::GetCalendarComponents(Bytes(reply), &map, tags, keys, &handler));
        EXPECT_TRUE(map.empty() && tags.empty());
        bool logged = false;
        for (const auto& line : recorder.LogLines())
            logged = logged || (line.level == 2 && line.text.StartsWith("Work: XML parsing error"));
        EXPECT_TRUE(logged);
    }
}

// The reply itself is UTF-8, but a character reference names no Unicode character: it is read as
// U+FFFD, and the rest of the resource is kept (the toolkit could not write that character back).
TEST(XMLToolsTest, ReferencesBeyondUnicodeBecomeReplacementCharacters)
{
    // Both forms name the same number, 0x110000 = 1114112, one above the last Unicode code point,
    // in hexadecimal and in decimal.
    for (const std::string reference : {"&#x110000;", "&#1114112;"})
    {
        // The reference stands in the href and in the SUMMARY. The calendar data is not wrapped in
        // CDATA here, because a reference inside CDATA is plain text and would not be resolved.
        const std::string reply = "<d:multistatus xmlns:d=\"DAV:\" xmlns:cal=\"urn:ietf:params:xml:ns:caldav\"><d:response>"
                                  "<d:href>/w/a" + reference + ".ics</d:href><d:propstat><d:prop><d:getetag>\"e0\"</d:getetag>"
                                  "<cal:calendar-data>BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:a\n"
                                  "SUMMARY:x" + reference + "y\nDTSTART:20270104T090000Z\nEND:VEVENT\nEND:VCALENDAR\n"
                                  "</cal:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                                  "</d:response></d:multistatus>";
        CIcalComponentMap map;
        CStringMap tags, keys;
        ASSERT_TRUE(CXMLTools::GetCalendarComponents(Bytes(reply), &map, tags, keys, nullptr)) << reference;
        ASSERT_EQ(1u, map.size()) << reference;
        icalcomponent* event = map.begin()->second;
        // FromUTF8 gives an empty string for invalid input, so the checks below also fail if the
        // summary is not proper UTF-8. The x and y around the reference show that its neighbours
        // are kept.
        const wxString summary = wxString::FromUTF8(icalcomponent_get_summary(event));
        EXPECT_TRUE(summary.StartsWith("x") && summary.EndsWith("y") && summary.Contains(wxUniChar(0xFFFD)))
            << reference;
        ASSERT_EQ(1u, tags.size()) << reference;
        EXPECT_TRUE(tags.begin()->first.Contains(wxUniChar(0xFFFD))) << reference;
        // A path with a character that cannot be written as UTF-8 would convert to nothing, and
        // the resource could no longer be addressed.
        EXPECT_FALSE(tags.begin()->first.utf8_str().length() == 0) << reference;
        for (auto& entry : map)
            icalcomponent_free(entry.second);
    }
}
