// The recording double of the functions for calendar sources is what every source test stands
// on, so the answers it computes itself are checked here.
#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/buffer.h>
#include <wx/filename.h>

#include "Application/Model/CalendarHandler.h"
#include "SourceApiRecorder.h"

TEST(SourceApiRecorderTest, UrlEncodeEscapesPercentFirstAndKeepsTheRest)
{
    EXPECT_EQ(Toskavelin_UrlEncode("a b"), "a b");
    EXPECT_EQ(Toskavelin_UrlEncode("100%"), "100%25");
    EXPECT_EQ(Toskavelin_UrlEncode("%3A"), "%253A");
    EXPECT_EQ(Toskavelin_UrlEncode("user:pass/x+y=z"), "user%3Apass%2Fx%2By%3Dz");
    EXPECT_EQ(Toskavelin_UrlEncode(wxString::FromUTF8("\xc3\xa4-._~")), wxString::FromUTF8("\xc3\xa4-._~"));
    EXPECT_EQ(Toskavelin_UrlEncode("?#[]@!$&'()*,;\"<>{}|\\^`"),
              "%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2C%3B%22%3C%3E%7B%7D%7C%5C%5E%60");
}

TEST(SourceApiRecorderTest, Md5IsLowercaseHex)
{
    wxString sum;
    Toskavelin_CalculateMD5("", 0, sum);
    EXPECT_EQ(sum, "d41d8cd98f00b204e9800998ecf8427e");
    Toskavelin_CalculateMD5("abcdef", 3, sum);
    EXPECT_EQ(sum, "900150983cd24fb0d6963f7d28e17f72");
}

TEST(SourceApiRecorderTest, StoredPasswordsNeverHoldTheClearText)
{
    wxString password = "s3cret";
    Toskavelin_Encode(password, "iCalendar Format-Home");
    EXPECT_EQ(password.Find("s3cret"), wxNOT_FOUND);
    EXPECT_EQ(password, CSourceApiRecorder::EncodedForm("s3cret", "iCalendar Format-Home"));
    wxString other = password;
    Toskavelin_Decode(other, "Proxy");   // another service cannot read it
    EXPECT_EQ(other, password);
    Toskavelin_Decode(password, "iCalendar Format-Home");
    EXPECT_EQ(password, "s3cret");

    wxString clear = "kept in clear", empty;
    Toskavelin_Decode(clear, "Proxy");
    Toskavelin_Encode(empty, "Proxy");
    EXPECT_EQ(clear, "kept in clear");
    EXPECT_EQ(empty, "");
}

TEST(SourceApiRecorderTest, RecordsComponentsAndTakesThemOver)
{
    CSourceApiRecorder api;
    CCalendarHandler handler(nullptr, "Home", "iCalendar Format");
    handler.SetTimeOffset(60);
    icalcomponent* event = icalcomponent_new_vevent();
    icalcomponent_set_uid(event, "u1");
    Toskavelin_AddComponent(event, &handler, 0x12);   // freed by the call
    Toskavelin_AddComponent(nullptr, &handler, 0);
    icalcomponent* kept = icalcomponent_new_vevent();
    Toskavelin_AddComponent(kept, nullptr, 0);        // nothing happens: the caller keeps it
    icalcomponent_free(kept);

    const auto added = api.AddedComponents();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].calendar, "Home");
    EXPECT_EQ(added[0].uid, "u1");
    EXPECT_EQ(added[0].flags, 0x12);
    EXPECT_EQ(added[0].timeOffset, 60);
    EXPECT_NE(added[0].ical.find("UID:u1"), std::string::npos);
}

TEST(SourceApiRecorderTest, ReportsAndAnswers)
{
    CSourceApiRecorder api;
    Toskavelin_SetTrayStatus(2, "Home");
    Toskavelin_EventWritten(true, "Home", "u1");
    Toskavelin_WriteSetting("iCalendar Format/Home", "LastSync", "1");
    Toskavelin_ReloadComponents("");
    EXPECT_EQ(Toskavelin_Message("Title\nText", 0x104, true), 0);
    api.SetModalMessageResult(5104);
    EXPECT_EQ(Toskavelin_Message("Title\nText", 0x10A, false), 5104);
    ASSERT_EQ(api.TrayStatuses().size(), 1u);
    EXPECT_EQ(api.TrayStatuses()[0].status, 2);
    ASSERT_EQ(api.WrittenReports().size(), 1u);
    EXPECT_EQ(api.WrittenReports()[0].id, "u1");
    ASSERT_EQ(api.Settings().size(), 1u);
    EXPECT_EQ(api.Settings()[0].key, "LastSync");
    EXPECT_EQ(api.Reloads(), std::vector<wxString>{""});
    EXPECT_EQ(api.Messages().size(), 2u);

    const wxString config = Toskavelin_GetPath(PATH_CONFIG);
    EXPECT_TRUE(config.EndsWith(wxFILE_SEP_PATH));
    EXPECT_TRUE(wxFileName::DirExists(config));
    EXPECT_NE(config, Toskavelin_GetPath(PATH_LOG));

    ProxyParams params;
    params.strProxyServer = "proxy:3128";
    params.iProxyType = PROXY_TYPE_SOCKS5;
    api.SetNetworkParameters(params, true);
    ProxyParams got;
    bool simultaneous = false;
    Toskavelin_GetNetworkParameters(&got, &simultaneous);
    Toskavelin_GetNetworkParameters(nullptr, nullptr);
    EXPECT_EQ(got.strProxyServer, "proxy:3128");
    EXPECT_EQ(got.iProxyType, PROXY_TYPE_SOCKS5);
    EXPECT_TRUE(simultaneous);

    EXPECT_TRUE(Toskavelin_HasStartupDelayPassed());
    api.SetStartupDelayPassed(false);
    EXPECT_FALSE(Toskavelin_HasStartupDelayPassed());

    wxString a, b;
    Toskavelin_CreateGUID(a);
    Toskavelin_CreateGUID(b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.length(), 36u);
    wxMemoryBuffer id;
    Toskavelin_GetMachineID(&id);
    EXPECT_EQ(id.GetDataLen(), 16u);
}

TEST(SourceApiRecorderTest, TimeZoneOfTheFirstDatedProperty)
{
    CSourceApiRecorder api;
    icalcomponent* event = icalcomponent_new_from_string(
        "BEGIN:VEVENT\r\nUID:u1\r\nDTSTART;TZID=Europe/Helsinki:20251221T100000\r\n"
        "DTEND:20251221T110000Z\r\nEND:VEVENT\r\n");
    ASSERT_NE(event, nullptr);
    icaltimezone* zone = Toskavelin_CheckForTimeZone(event);
    ASSERT_NE(zone, nullptr);
    EXPECT_STREQ(icaltimezone_get_location(zone), "Europe/Helsinki");
    icalproperty* start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icalcomponent_remove_property(event, start);
    icalproperty_free(start);
    EXPECT_EQ(Toskavelin_CheckForTimeZone(event), icaltimezone_get_utc_timezone());
    icalcomponent_free(event);
    EXPECT_EQ(Toskavelin_FindTimeZone("Nowhere/City"), nullptr);
    EXPECT_NE(Toskavelin_FindTimeZone("/freeassociation.sourceforge.net/Europe/Helsinki"), nullptr);

    icalcomponent* vtimezone = icalcomponent_new_vtimezone();
    icalcomponent_add_property(vtimezone, icalproperty_new_tzid("My/Zone"));
    Toskavelin_AddTimeZone(vtimezone);
    EXPECT_EQ(api.TimeZones(), std::vector<wxString>{"My/Zone"});
}
