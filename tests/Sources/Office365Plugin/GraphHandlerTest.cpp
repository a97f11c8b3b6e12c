// The handlers of both Microsoft sources from one table: their rows, groups and keys, the poll
// and zone rows, the consent address, the code taken only for a pending consent, a reset, the
// wizard's temporary handler, a source without a client id, and the listing of calendars and
// task lists into the choice row against the fake Microsoft on loopback.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>
#include <wx/uri.h>

#include "FakeMicrosoft.h"
#include "OnlineServicesForTests.h"
#include "Plugins/Common/OAuth.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoHandler.h"
#include "Plugins/Office365Plugin/Office365Handler.h"
#include "Plugins/Office365Plugin/Office365Timezone.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"
#include "TestDeployment.h"

namespace
{
// Tokens are cached by account and source word in a cache that outlives a test, so the fixture
// blanks this account's entries before each test. The consent test uses a different address, one
// with a plus sign, to see it escaped.
const char* const c_Email = "ann@example.org";

// What differs between the two sources, one row per source.
struct Kind
{
    // First part of the calendar's config group, as in "[Office365/Work]", and first part of the
    // offline copy's file name.
    const char* type;
    // Group that holds the account's AuthCode, CodeVerifier and RefreshToken, with the e-mail as
    // its subgroup. The same text is the key with which the stored values are decoded.
    const char* authGroup;
    // Third part of a token cache key. It keeps the two sources apart when both use one account.
    const char* tokenWord;
    // Last part of the requested scope, which is the Graph base, a slash, this word and then "
    // offline_access".
    const char* permission;
    const char* suggested;
    // A lambda without captures converts to this plain pointer. The caller owns the handler it
    // returns, and the config may be null.
    CGraphHandler* (*make)(wxConfigBase* config, const wxString& name);
};
const Kind c_Kinds[] = {
    {"Office365", "Office 365 Auth", "Office365", "calendars.readwrite", "Office 365",
     [](wxConfigBase* config, const wxString& name) -> CGraphHandler* {
         return new COffice365Handler(config, name, "Office365");
     }},
    {"Microsoft To Do", "Microsoft To Do Auth", "MicrosoftToDo", "tasks.readwrite", "Microsoft To Do",
     [](wxConfigBase* config, const wxString& name) -> CGraphHandler* {
         return new CMicrosoftToDoHandler(config, name, "Microsoft To Do");
     }},
};

// The ini text is parsed from memory, so no test leaves a config file behind. The constructor
// reads the stream to its end, which is why the local stream may go away afterwards.
std::unique_ptr<wxFileConfig> Config(const wxString& text)
{
    wxStringInputStream in(text);
    return std::make_unique<wxFileConfig>(in);
}

// Gives the whole config as text. Comparing it shows changed order and unexpected keys as well as
// values, which reading single keys would miss.
std::string Saved(wxFileConfig& config)
{
    wxStringOutputStream out;
    config.Save(out);
    return std::string(out.GetString().utf8_str());
}

// The value of a query's parameter, as sent.
wxString Parameter(const wxString& url, const wxString& name)
{
    // The separator before the name and the "=" after it make the match exact: "code_challenge" is
    // not found in "code_challenge_method=", nor a name that is only the tail of a longer one.
    const size_t at = url.find((url.find("?" + name + "=") != wxString::npos ? "?" : "&") + name + "=");
    // A marker instead of an empty string, so a missing parameter differs from one sent without a
    // value.
    if (at == wxString::npos)
        return "<none>";
    // The 2 covers the separator and the "=". For "client_id", nine characters long, the value
    // starts eleven after the match.
    const size_t start = at + name.length() + 2;
    // The last parameter has no "&" behind it. The search then gives npos and the value runs to
    // the end of the address.
    const size_t end = url.find('&', start);
    return url.Mid(start, end == wxString::npos ? wxString::npos : end - start);
}

// The fake Microsoft as both services, a deployment with a public client and the recorder's
// redirect port.
class CGraphHandlerFixture : public ::testing::Test
{
protected:
    CGraphHandlerFixture()
    {
        ProxyParams params;
        // This port comes back in the consent address as "http%3A%2F%2Flocalhost%3A35423".
        params.httpPort = 35423;
        m_Recorder.SetNetworkParameters(params, false);
        m_Recorder.SetPath(PATH_BACKUP, m_Dir.Path() + "/");
        m_Recorder.SetPath(PATH_CONFIG, m_Dir.Path() + "/");
        for (const Kind& kind : c_Kinds)
        {
            // Empty stands for no token. Without this a sign-in of an earlier test could decide
            // what a handler does here.
            CTokenCache::SetToken(ACCESS_TOKEN, c_Email, kind.tokenWord, "");
            CTokenCache::SetToken(REFRESH_TOKEN, c_Email, kind.tokenWord, "");
        }
    }

    CSourceApiRecorder m_Recorder;
    CTempDir m_Dir;
    CFakeMicrosoft m_Fake;
    // Takes the address of the fake's server, so it has to be declared after m_Fake. Destruction
    // runs the other way, and the deployment is gone before the server it points to.
    CTestDeployment m_Deployment{"[Microsoft]\nClientId=dep-id\n", &m_Fake.Server(),
                                 {"Microsoft Graph", "Microsoft Login"}};
};

// Loads a full group, compares each row the handler makes of it, then edits the rows in place,
// hands them back and compares the whole config text.
TEST_F(CGraphHandlerFixture, RowsGroupsAndKeysOfBothSources)
{
    for (const Kind& kind : c_Kinds)
    {
        SCOPED_TRACE(kind.type);
        // The keys stand in the order in which the saved text is expected below, so the comparison
        // also shows that a save leaves the order alone.
        auto config = Config(wxString::Format("[%s/Work]\nCalendar=Team\nUID=AAMk1=\nEmail=%s\nTimezone=Tokyo "
                                              "Standard Time\nEventCount=250\nPollFrequency=30\nSuppressErrors=1\n"
                                              "KeepOfflineCopy=1\nLastSync=1700000000\n",
                                              kind.type, c_Email));
        std::unique_ptr<CGraphHandler> handler(kind.make(config.get(), "Work"));
        EXPECT_EQ(handler->GetCurrentSettings().lastSync, 1700000000);
        EXPECT_TRUE(handler->KeepsOfflineFile());
        CalendarHandlerSetting** rows = handler->GetSettings(false);
        // In the order of the GRAPH_SETTINGS indices, since the loop uses one index for both
        // arrays. An empty text means that strData is not compared: those rows hold a number or a
        // flag, which is tested after the loop.
        const struct
        {
            const char* label;
            SETTING_TYPE type;
            bool wizard;
            const char* text;
        } expected[] = {
            {"Email", SETTING_TYPE_EMAIL, true, c_Email},
            {"Calendar name", SETTING_TYPE_STRING, false, "Team"},
            {"Downloaded event count", SETTING_TYPE_INT, false, ""},
            {"Poll frequency (mins)", SETTING_TYPE_STRING_LIST, false, "30"},
            {"Timezone", SETTING_TYPE_STRING_LIST, true, "Tokyo Standard Time"},
            {"Keep offline copy", SETTING_TYPE_BOOL, false, ""},
            {"Suppress errors", SETTING_TYPE_BOOL, false, ""},
            {"UID", SETTING_TYPE_STRING, false, "AAMk1="},
        };
        // The bound is the enum's, not the table's. A new row in the enum needs its entry in the
        // table at the same place, or expected[i] reads past the end.
        for (int i = 0; i < GRAPH_SETTINGS_LAST; ++i)
        {
            SCOPED_TRACE(expected[i].label);
            // Fatal on purpose, as the next lines dereference the row.
            ASSERT_NE(rows[i], nullptr);
            EXPECT_EQ(rows[i]->name, expected[i].label);
            EXPECT_EQ(rows[i]->type, expected[i].type);
            EXPECT_EQ(rows[i]->bWizard, expected[i].wizard);
            if (*expected[i].text)
            {
                EXPECT_EQ(rows[i]->strData, expected[i].text);
            }
        }
        // The array of rows ends with a null pointer, one past the last row.
        EXPECT_EQ(rows[GRAPH_SETTINGS_LAST], nullptr);
        EXPECT_EQ(rows[GRAPH_SETTINGS_EVENT_COUNT]->iData, 250);
        EXPECT_TRUE(rows[GRAPH_SETTINGS_KEEP_OFFLINE_COPY]->bData);
        EXPECT_TRUE(rows[GRAPH_SETTINGS_SUPPRESS_ERRORS]->bData);
        const CalendarHandlerSetting* zone = rows[GRAPH_SETTINGS_TIMEZONE];
        // The row shows labels with offsets, while the config stores bare names. Both lists share
        // one order, so iData is an index into either of them.
        EXPECT_EQ(zone->lstData, COffice365Timezone::GetTimeZonesWithOffset());
        EXPECT_EQ(COffice365Timezone::GetTimeZones()[zone->iData], "Tokyo Standard Time");

        // Saved in the group's own order; LastSync and the account's keys are never written.
        rows[GRAPH_SETTINGS_EVENT_COUNT]->iData = 0;
        // The choice counts, not the text: strData still says "Tokyo Standard Time", yet the name
        // at index 0 is what gets saved.
        rows[GRAPH_SETTINGS_TIMEZONE]->iData = 0;
        handler->SetSettings(rows);
        // LastSync stands here because it was in the loaded text and the save leaves it in place.
        EXPECT_EQ(Saved(*config), std::string("[") + kind.type + "/Work]\nCalendar=Team\nUID=AAMk1=\nEmail=" + c_Email +
                                      "\nTimezone=" + std::string(COffice365Timezone::GetTimeZones()[0].utf8_str()) +
                                      "\nEventCount=1\nPollFrequency=30\nSuppressErrors=1\nKeepOfflineCopy=1\n"
                                      "LastSync=1700000000\n");
        EXPECT_EQ(handler->GetSuggestedName(), "Team");
        // For the first source this is "Office365-Work-Offline.ics" in the test's own directory.
        EXPECT_EQ(handler->GetOfflineCopy(), m_Dir.Path() + "/" + kind.type + "-Work-Offline.ics");
        EXPECT_EQ(handler->GetWizardButtonText(), "Select calendar");
        EXPECT_TRUE(handler->GetWizardDescription().StartsWith(wxString("Enter your ") + kind.suggested + " account"));
        // Without a config there is no calendar name to suggest, so the source's own name takes
        // its place.
        std::unique_ptr<CGraphHandler> empty(kind.make(nullptr, "Home"));
        EXPECT_EQ(empty->GetSuggestedName(), kind.suggested);
    }
}

TEST_F(CGraphHandlerFixture, PollAndZoneRowsFromAnyStoredValue)
{
    // Asked for rather than written out, so the test holds whatever default the time zone class
    // picks.
    const int defaultIndex = COffice365Timezone::GetDefaultIndex();
    // A stored 45 is not among the usual intervals, so it is appended as the sixth entry and
    // chosen with index 5. Typed text that is no number, as "Never" or "abc", is saved as 0. Zone
    // names are matched by case: "pacific standard time" falls back to the default, "Pacific
    // Standard Time" is found.
    const struct
    {
        int stored;
        int index;
        const char* list;
        const char* typed;
        int read;
        const char* zone;
        // The -2 is not an index either. It only selects the other branch below, which looks up
        // the name at the row's index.
        int zoneIndex;   // -1: the default
    } cases[] = {
        {0, 0, "Never|15|30|60|120", "Never", 0, "", -1},
        {15, 1, "Never|15|30|60|120", "abc", 0, "No Such Zone", -1},
        {120, 4, "Never|15|30|60|120", "60", 60, "pacific standard time", -1},
        {45, 5, "Never|15|30|60|120|45", "45", 45, "Pacific Standard Time", -2},
    };
    for (const Kind& kind : c_Kinds)
        for (const auto& test : cases)
        {
            SCOPED_TRACE(std::string(kind.type) + " " + std::to_string(test.stored));
            auto config = Config(wxString::Format("[%s/Work]\nPollFrequency=%i\nTimezone=%s\n", kind.type, test.stored,
                                                  test.zone));
            std::unique_ptr<CGraphHandler> handler(kind.make(config.get(), "Work"));
            CalendarHandlerSetting** rows = handler->GetSettings(false);
            const CalendarHandlerSetting* poll = rows[GRAPH_SETTINGS_POLL];
            EXPECT_EQ(poll->iData, test.index);
            EXPECT_EQ(wxJoin(poll->lstData, '|'), test.list);
            // The text is the stored number even where the list shows a word: for 0 it is "0", not
            // "Never".
            EXPECT_EQ(poll->strData, wxString::Format("%i", test.stored));
            const int zone = rows[GRAPH_SETTINGS_TIMEZONE]->iData;
            if (test.zoneIndex == -1)
            {
                EXPECT_EQ(zone, defaultIndex);
            }
            else
            {
                EXPECT_EQ(COffice365Timezone::GetTimeZones()[zone], test.zone);
            }
            // Only the text is changed and iData keeps the old index. In the third case the index
            // still points at 120 while "60" is typed, and 60 is saved, so the text wins.
            rows[GRAPH_SETTINGS_POLL]->strData = test.typed;
            handler->SetSettings(rows);
            // The fallback of -1 tells a missing key from a saved 0.
            EXPECT_EQ(config->ReadLong(wxString::Format("/%s/Work/PollFrequency", kind.type), -1), test.read);
        }
}

// Follows one consent through the handler: RunPreSettingsAction opens the address and marks the
// consent pending, SetAuthCode takes one code and ends that state, and codes before or after it
// are ignored.
TEST_F(CGraphHandlerFixture, TheConsentCarriesItsPiecesAndItsCodeIsTakenOnce)
{
    for (const Kind& kind : c_Kinds)
    {
        SCOPED_TRACE(kind.type);
        // The recorder gathers over the whole test, and the counts below are meant for one source.
        m_Recorder.Clear();
        // A bare "+" in a query can be read as a space, so the address has to carry it as "%2B".
        // The "@" stays as it is.
        auto config = Config(wxString::Format("[%s/Work]\nEmail=ann+x@example.org\n", kind.type));
        std::unique_ptr<CGraphHandler> handler(kind.make(config.get(), "Work"));
        // A code that comes with no consent pending is not taken.
        handler->SetAuthCode("stray");
        EXPECT_TRUE(handler->GetCurrentSettings().authCode.IsEmpty());
        // False means that the caller must not go on yet, because the answer comes later through
        // SetAuthCode. The test of a code at hand shows the opposite, true.
        EXPECT_FALSE(handler->RunPreSettingsAction(false, nullptr));
        const auto urls = m_Recorder.AuthenticateUrls();
        ASSERT_EQ(urls.size(), 1U);
        const wxString& url = urls[0];
        const wxString start = wxString::FromUTF8(m_Fake.Url()) + "/common/oauth2/v2.0/authorize?scope=";
        EXPECT_TRUE(url.StartsWith(start)) << url;
        const wxString scope = COAuth::Escape(wxString::FromUTF8(m_Fake.Url()) + "/" + kind.permission + " offline_access");
        // The escaped scope holds no "&", so the first one in the address ends it.
        EXPECT_EQ(url.Mid(start.length(), url.find('&') - start.length()), scope);
        const char* order[] = {"scope", "redirect_uri", "response_type", "client_id", "login_hint", "code_challenge",
                               "code_challenge_method"};
        // Zero works as the start because even the first name stands behind the host and path, at
        // a position above zero.
        size_t last = 0;
        for (const char* name : order)
        {
            // The "=" keeps "code_challenge" from being found at "code_challenge_method", which
            // would hide a wrong order.
            const size_t at = url.find(wxString(name) + "=");
            ASSERT_NE(at, wxString::npos) << name;
            EXPECT_GT(at, last) << name;
            last = at;
        }
        EXPECT_EQ(Parameter(url, "redirect_uri"), "http%3A%2F%2Flocalhost%3A35423");
        EXPECT_EQ(Parameter(url, "response_type"), "code");
        EXPECT_EQ(Parameter(url, "client_id"), "dep-id");
        EXPECT_EQ(Parameter(url, "login_hint"), "ann%2Bx@example.org");
        EXPECT_EQ(Parameter(url, "code_challenge_method"), "S256");
        EXPECT_TRUE(handler->IsConsentPending());

        // The code of that consent is stored with its verifier, whose challenge the address bore.
        handler->SetAuthCode("M.C5_code");
        EXPECT_FALSE(handler->IsConsentPending());
        const MicrosoftGraphSettings& s = handler->GetCurrentSettings();
        EXPECT_EQ(s.authCode, "M.C5_code");
        // The address carried only a hash of the verifier. Hashing the stored verifier again must
        // give the same text, or the later exchange of the code would be refused.
        EXPECT_EQ(Parameter(url, "code_challenge"), COAuth::Challenge(s.codeVerifier));
        const auto settings = m_Recorder.Settings();
        // The code and its verifier, one write for each. The count runs from the Clear above, so
        // it also shows that the stray code wrote nothing.
        ASSERT_EQ(settings.size(), 2U);
        for (const auto& setting : settings)
        {
            EXPECT_EQ(setting.group, wxString(kind.authGroup) + "/ann+x@example.org");
            // Decoding works in place, so it gets a copy and the stored form stays at hand for the
            // comparison.
            wxString clear = setting.value;
            Toskavelin_Decode(clear, kind.authGroup);
            EXPECT_NE(clear, setting.value);
            EXPECT_EQ(clear, setting.key == "AuthCode" ? s.authCode : s.codeVerifier);
        }
        // A second code is not taken.
        handler->SetAuthCode("second");
        EXPECT_EQ(handler->GetCurrentSettings().authCode, "M.C5_code");
    }
}

TEST_F(CGraphHandlerFixture, ACodeAtHandOpensNothingAndAResetForgetsOnlyItsOwnAccount)
{
    // Both sources of one account; each has its own code and tokens.
    wxString text;
    // Both sources share the calendar name and the account and differ only in their groups. The
    // codes carry the source's word, as "Office365-code", so a mix-up would show in the value.
    for (const Kind& kind : c_Kinds)
        text += wxString::Format("[%s/Work]\nEmail=%s\n[%s/%s]\nAuthCode=%s-code\nRefreshToken=%s-refresh\n", kind.type,
                                 c_Email, kind.authGroup, c_Email, kind.tokenWord, kind.tokenWord);
    auto config = Config(text);
    std::unique_ptr<CGraphHandler> office(c_Kinds[0].make(config.get(), "Work"));
    std::unique_ptr<CGraphHandler> todo(c_Kinds[1].make(config.get(), "Work"));
    EXPECT_EQ(office->GetCurrentSettings().authCode, "Office365-code");
    EXPECT_EQ(todo->GetCurrentSettings().authCode, "MicrosoftToDo-code");
    // The fixture blanked the cache, so these tokens can only have come from the config when the
    // handlers were made.
    EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, c_Email, "Office365"), "Office365-refresh");
    EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, c_Email, "MicrosoftToDo"), "MicrosoftToDo-refresh");
    // With a code stored there is nothing to ask the user: the result is true and no address is
    // opened.
    EXPECT_TRUE(office->RunPreSettingsAction(false, nullptr));
    EXPECT_TRUE(todo->RunPreSettingsAction(false, nullptr));
    EXPECT_TRUE(m_Recorder.AuthenticateUrls().empty());

    // Loading fills only the refresh token. An access token is planted too, so that its removal by
    // the reset can be seen.
    CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "MicrosoftToDo", "todo-access");
    // The first argument asks for a new sign-in. The old values are forgotten first and then a
    // consent is opened, hence false and one address.
    EXPECT_FALSE(todo->RunPreSettingsAction(true, nullptr));
    EXPECT_EQ(m_Recorder.AuthenticateUrls().size(), 1U);
    EXPECT_TRUE(todo->GetCurrentSettings().authCode.IsEmpty());
    EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, c_Email, "MicrosoftToDo"), "");
    EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, c_Email, "MicrosoftToDo"), "");
    bool logged = false;
    for (const auto& line : m_Recorder.LogLines())
        logged = logged || line.text.Contains("Resetting AuthCode and RefreshToken.");
    EXPECT_TRUE(logged);
    // An empty result, not "gone", means that the reset leaves the keys in place with empty
    // values.
    for (const char* key : {"AuthCode", "CodeVerifier", "RefreshToken"})
        EXPECT_EQ(config->Read(wxString("/Microsoft To Do Auth/") + c_Email + "/" + key, "gone"), "") << key;
    // The Office 365 calendar of the same account keeps its own.
    EXPECT_EQ(config->Read(wxString("/Office 365 Auth/") + c_Email + "/AuthCode", ""), "Office365-code");
    EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, c_Email, "Office365"), "Office365-refresh");
}

// What makes a handler temporary is the flag, not the name: two handlers called "Dummy" run on the
// same config, and only the one without the flag writes to it.
TEST_F(CGraphHandlerFixture, TheWizardsTemporaryHandlerBorrowsAndWritesNothing)
{
    for (const Kind& kind : c_Kinds)
    {
        SCOPED_TRACE(kind.type);
        // The first group has no e-mail, so borrowing has to go on to the second one to find the
        // account.
        auto config = Config(wxString::Format("[%s/First]\nCalendar=x\n[%s/Second]\nEmail=%s\n", kind.type, kind.type,
                                              c_Email));
        const std::string before = Saved(*config);
        std::unique_ptr<CGraphHandler> temporary(kind.make(config.get(), "Dummy"));
        temporary->SetTemporary(true);
        CalendarHandlerSetting** rows = temporary->GetSettings(false);
        EXPECT_EQ(rows[GRAPH_SETTINGS_EMAIL]->strData, c_Email);
        // A changed row gives SetSettings something to write, so an unchanged config afterwards
        // means something.
        rows[GRAPH_SETTINGS_CALENDAR]->strData = "Typed";
        temporary->SetSettings(rows);
        // Initialize starts no sync thread for a temporary handler, as the null thread below
        // shows.
        temporary->Initialize(nullptr);
        EXPECT_EQ(temporary->GetThread(), nullptr);
        EXPECT_EQ(Saved(*config), before);

        // A calendar the user named "Dummy" is an ordinary one: its own e-mail, its settings written.
        std::unique_ptr<CGraphHandler> named(kind.make(config.get(), "Dummy"));
        rows = named->GetSettings(false);
        EXPECT_EQ(rows[GRAPH_SETTINGS_EMAIL]->strData, "");
        named->SetSettings(rows);
        EXPECT_TRUE(config->HasGroup(wxString("/") + kind.type + "/Dummy"));
    }
}

TEST_F(CGraphHandlerFixture, WithoutAClientIdNothingOpensAndTheListingSaysSo)
{
    // The new deployment text has no Microsoft section and the calendars have no client id of
    // their own, so none can be found anywhere.
    m_Deployment.Write("[Google]\nClientId=other\n");
    for (const Kind& kind : c_Kinds)
    {
        SCOPED_TRACE(kind.type);
        m_Recorder.Clear();
        auto config = Config(wxString::Format("[%s/Work]\nEmail=%s\n", kind.type, c_Email));
        std::unique_ptr<CGraphHandler> handler(kind.make(config.get(), "Work"));
        // The wizard goes on to the listing, which tells it; the options dialog's sign-in tells it.
        EXPECT_TRUE(handler->RunPreSettingsAction(false, nullptr));
        EXPECT_TRUE(m_Recorder.Messages().empty());
        EXPECT_FALSE(handler->RunPreSettingsAction(true, nullptr));
        // Fatal, since the next line reads the first message. The count also shows that the call
        // with false before it added none.
        ASSERT_EQ(m_Recorder.Messages().size(), 1U);
        EXPECT_EQ(m_Recorder.Messages()[0].text, CMicrosoftGraph::c_NotConfigured);
        EXPECT_TRUE(m_Recorder.AuthenticateUrls().empty());
        wxString error;
        wxString success;
        // The result lists the rows that changed. It is empty on failure, and the reason comes
        // back through the first argument.
        EXPECT_TRUE(handler->RunSettingsAction(error, success).empty());
        EXPECT_EQ(error, CMicrosoftGraph::c_NotConfigured);
    }
    EXPECT_TRUE(m_Fake.Requests().empty());
}

// The listing turns the calendar row into a list of "name||id" entries, and SetSettings splits the
// chosen entry into the calendar's name and its UID.
TEST_F(CGraphHandlerFixture, TheListingFillsTheChoiceRowAndTheChoiceIsKept)
{
    // The "#" would start a fragment in an address, so the id is kept as "AAMk%231=". The "="
    // stays.
    m_Fake.AddCalendar("AAMk#1=", "Calendar");
    m_Fake.AddCalendar("AAMk2=", "Team||Old");
    m_Fake.AddList("AQMk1=", "Tasks");
    m_Fake.AddList("AQMk2=", "Shopping");
    // Choice 0 of the first row splits "Calendar||AAMk%231=" into a name and an id. Choice 7 lies
    // beyond the two entries: the calendar becomes empty and the UID stays "before=".
    const struct
    {
        const Kind& kind;
        const char* entries;
        int choice;
        const char* calendar;
        const char* uid;
    } cases[] = {
        {c_Kinds[0], "Calendar||AAMk%231=|Team||Old||AAMk2=", 0, "Calendar", "AAMk%231="},
        // A name holding "||" is taken whole; the id stays as it was.
        {c_Kinds[0], "Calendar||AAMk%231=|Team||Old||AAMk2=", 1, "Team||Old||AAMk2=", "before="},
        {c_Kinds[1], "Tasks||AQMk1=|Shopping||AQMk2=", 1, "Shopping", "AQMk2="},
        {c_Kinds[1], "Tasks||AQMk1=|Shopping||AQMk2=", 7, "", "before="},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::string(test.kind.type) + " " + test.calendar);
        m_Recorder.Clear();
        // An earlier case leaves its tokens in the cache. Blanking them makes each listing start
        // with a sign-in by the stored code.
        CTokenCache::SetToken(ACCESS_TOKEN, c_Email, test.kind.tokenWord, "");
        CTokenCache::SetToken(REFRESH_TOKEN, c_Email, test.kind.tokenWord, "");
        m_Fake.SetAuthCode("fake-code", "");
        auto config = Config(wxString::Format("[%s/Work]\nEmail=%s\nUID=before=\n[%s/%s]\nAuthCode=fake-code\n",
                                              test.kind.type, c_Email, test.kind.authGroup, c_Email));
        std::unique_ptr<CGraphHandler> handler(test.kind.make(config.get(), "Work"));
        CalendarHandlerSetting** rows = handler->GetSettings(false);
        wxString error;
        wxString success;
        // Names the one row whose content changed. The rows fetched before the call are the
        // handler's own, so the change shows through the same pointers.
        EXPECT_EQ(handler->RunSettingsAction(error, success), std::vector<int>{GRAPH_SETTINGS_CALENDAR});
        EXPECT_TRUE(error.IsEmpty()) << error;
        const CalendarHandlerSetting* row = rows[GRAPH_SETTINGS_CALENDAR];
        EXPECT_EQ(row->type, SETTING_TYPE_STRING_TUPLELIST);
        EXPECT_TRUE(row->bWizard);
        EXPECT_EQ(row->iData, 0);
        // The 0 turns off wxJoin's escaping. By default it would put a backslash before each "|"
        // inside an entry, and the "||" would no longer compare.
        EXPECT_EQ(wxJoin(row->lstData, '|', 0), test.entries);
        rows[GRAPH_SETTINGS_CALENDAR]->iData = test.choice;
        handler->SetSettings(rows);
        EXPECT_EQ(handler->GetCurrentSettings().calendar, test.calendar);
        EXPECT_EQ(handler->GetCurrentSettings().uid, test.uid);
        // The next showing is a plain text row again.
        EXPECT_EQ(handler->GetSettings(false)[GRAPH_SETTINGS_CALENDAR]->type, SETTING_TYPE_STRING);
    }
}
}   // namespace
