// What both Google sources share without a server: the client values they send, the consent
// address, the grant bodies and the reading of replies.
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OnlineServicesForTests.h"
#include "Plugins/Common/OAuth.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"
#include "TempDir.h"
#include "TestHandler.h"

namespace
{
// AppendData takes an explicit length, so the buffer holds the reply's bytes without a terminating
// zero: Bytes("[]") is two bytes long.
wxMemoryBuffer Bytes(const std::string& text)
{
    wxMemoryBuffer buffer;
    buffer.AppendData(text.data(), text.size());
    return buffer;
}

TEST(GoogleRequest, SendsTheCalendarsClientPairOrTheDeploymentsOrNothing)
{
    CTempDir dir;
    COnlineServicesForTests services;
    wxArrayString files;
    // Only the path is registered here; the file is written halfway through the test. The later
    // expectations therefore hold only if an earlier failed lookup is not remembered.
    files.Add(dir.File("deployment.ini"));
    services.SetDeploymentFiles(files);

    wxString id;
    wxString secret;
    // No deployment file: only a complete pair of the calendar's own is sent.
    EXPECT_FALSE(CGoogleRequest::ChooseClient("", "", id, secret));
    // A half pair must not leak out through the output strings: after this call id is still empty,
    // not "mine".
    EXPECT_FALSE(CGoogleRequest::ChooseClient("mine", "", id, secret));
    EXPECT_TRUE(id.IsEmpty() && secret.IsEmpty());
    EXPECT_TRUE(CGoogleRequest::ChooseClient("mine", "my-secret", id, secret));
    EXPECT_EQ(id + "|" + secret, "mine|my-secret");
    EXPECT_EQ(CGoogleRequest::ChooseApiKey(""), "");

    // An assertion that stops the test, since each expectation below reads this file or has to win
    // over it.
    ASSERT_TRUE(CTempDir::WriteFile(dir.File("deployment.ini"),
                                    "[Google]\nClientId=dep-id\nClientSecret=dep-secret\nApiKey=dep-key\n"));
    // Half a pair of the calendar's own: both of the deployment go.
    EXPECT_TRUE(CGoogleRequest::ChooseClient("mine", "", id, secret));
    EXPECT_EQ(id + "|" + secret, "dep-id|dep-secret");
    EXPECT_TRUE(CGoogleRequest::ChooseClient("mine", "my-secret", id, secret));
    EXPECT_EQ(id + "|" + secret, "mine|my-secret");
    // The key is chosen on its own, not as part of a pair: an empty one falls back to the
    // deployment, a given one wins.
    EXPECT_EQ(CGoogleRequest::ChooseApiKey(""), "dep-key");
    EXPECT_EQ(CGoogleRequest::ChooseApiKey("own-key"), "own-key");
}

TEST(GoogleRequest, ConsentAddressHoldsItsPiecesInOrder)
{
    // The code_challenge in both addresses is the unpadded base64url SHA-256 of this verifier.
    // Change one and the other must be recomputed.
    const wxString verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
    const struct
    {
        const char* scope;
        // An empty email drops login_hint altogether instead of sending it blank. In a given one
        // "+" becomes %2B, because a bare plus in a query may be read as a space, while "@" stays
        // as it is.
        const char* email;
        const char* url;
    } cases[] = {
        {"/auth/calendar", "ann.lee+cal@example.org",
         "https://accounts.google.com/o/oauth2/auth?scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcalendar"
         "&redirect_uri=http://127.0.0.1:35423&response_type=code&client_id=id%201"
         "&login_hint=ann.lee%2Bcal@example.org"
         "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256"},
        {"/auth/tasks", "",
         "https://accounts.google.com/o/oauth2/auth?scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Ftasks"
         "&redirect_uri=http://127.0.0.1:35423&response_type=code&client_id=id%201"
         "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256"},
    };
    // The space in "id 1" must come out as %20, not as a plus.
    for (const auto& test : cases)
        EXPECT_EQ(CGoogleRequest::ConsentUrl(test.scope, 35423, "id 1", test.email, verifier), test.url);
}

TEST(GoogleRequest, GrantBodiesEncodeEveryValue)
{
    // Unencoded, the "&" and "=" in the secret would split it into further form fields: "s&c=t"
    // has to travel as s%26c%3Dt. The redirect address is encoded here, though the consent address
    // carries it plain; the unreserved characters -._~ of the verifier pass unchanged.
    EXPECT_EQ(CGoogleRequest::CodeGrantBody("id", "s&c=t", 35423, "4/0Ab+c d%", "v-._~"),
              "client_id=id&client_secret=s%26c%3Dt&redirect_uri=http%3A%2F%2F127.0.0.1%3A35423"
              "&code=4%2F0Ab%2Bc%20d%25&code_verifier=v-._~&grant_type=authorization_code");
    EXPECT_EQ(CGoogleRequest::RefreshGrantBody("id", "sec", "1//r+t"),
              "client_id=id&client_secret=sec&refresh_token=1%2F%2Fr%2Bt&grant_type=refresh_token");
}

TEST(GoogleRequest, ExtractJsonResultsGivesItemsOrOneObject)
{
    CTestHandler handler("Work", "Google Calendar (v3)");
    const struct
    {
        const char* reply;
        const char* items;   // nullptr: a null value
        // The token expected after the call. "before" means the caller's value was left alone,
        // which also covers a nextPageToken that is not a string, such as 5.
        const char* pageToken;
        // True for the roles "reader" and "freeBusyReader"; "owner" or no role at all leaves it
        // false.
        bool reader;
    } cases[] = {
        {R"({"items":[{"id":"a"},{"id":"b"}],"nextPageToken":"p2","accessRole":"reader"})",
         R"([{"id":"a"},{"id":"b"}])", "p2", true},
        {R"({"access_token":"t","accessRole":"owner","nextPageToken":5})", R"([{"access_token":"t","accessRole":"owner","nextPageToken":5}])", "before", false},
        {R"({"items":[],"accessRole":"freeBusyReader"})", "[]", "before", true},
        {R"(["a"])", nullptr, "before", false},
        {"<html>", nullptr, "before", false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.reply);
        wxString pageToken = "before";
        bool reader = false;
        CJSONValue reminders;
        // An object without "items" comes back whole as the single element of an array, whereas an
        // empty "items" stays an empty array. A top-level array gives null, just like text that is
        // no JSON.
        const CJSONValue items = CGoogleRequest::ExtractJsonResults(Bytes(test.reply), &handler, &pageToken, &reminders, &reader);
        if (test.items)
            EXPECT_EQ(items.Write(), test.items);
        else
            EXPECT_TRUE(items.IsNull());
        EXPECT_EQ(pageToken, test.pageToken);
        EXPECT_EQ(reader, test.reader);
    }
    // Created after the loop, whose last row fails to parse in the same way, so that the messages
    // looked for belong to the call below.
    CLogCapture log;
    EXPECT_TRUE(CGoogleRequest::ExtractJsonResults(Bytes("<html>"), &handler).IsNull());
    log.Flush();
    EXPECT_TRUE(log.Contains("There were parsing errors in the JSON:"));
    EXPECT_TRUE(log.Contains("Failed to parse the JSON result."));

    // The default reminders are delivered even when the reply has no "items" and the handler and
    // page token are null.
    CJSONValue reminders;
    (void)CGoogleRequest::ExtractJsonResults(Bytes(R"({"defaultReminders":[{"method":"popup","minutes":10}]})"),
                                             nullptr, nullptr, &reminders);
    EXPECT_EQ(reminders.Write(), R"([{"method":"popup","minutes":10}])");
}
}   // namespace
