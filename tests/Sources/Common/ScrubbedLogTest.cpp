// A source's log line with a token, a password and a refresh token in a request or a reply:
// none of them reaches the log, at any level, through the calendar's handler or without one,
// and the rest of the line stays readable.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ScrubbedLog.h"
#include "SourceApiRecorder.h"
#include "TestHandler.h"

namespace
{
struct Case
{
    const char* what;
    std::string text;
    std::vector<std::string> kept;   // parts that stay as they are
};
}   // namespace

TEST(ScrubbedLog, NoSecretOfARequestOrAReplyReachesTheLogAtAnyLevel)
{
    const Case cases[] = {
        {"a request's address",
         "Downloading: https://alice:PASSWORD-planted@127.0.0.1:8443/api?access_token=TOKEN-planted&max=5",
         {"Downloading: https://alice:", "@127.0.0.1:8443/api?access_token=", "&max=5"}},
        {"a request's headers", "POST /token HTTP/1.1\r\nAuthorization: Bearer TOKEN-planted\r\nHost: 127.0.0.1\r\n",
         {"POST /token HTTP/1.1", "Host: 127.0.0.1"}},
        {"a request's form", "grant_type=refresh_token&refresh_token=REFRESH-planted&password=PASSWORD-planted&email=ann",
         {"grant_type=refresh_token&refresh_token=", "&email=ann"}},
        {"a JSON reply", R"({"access_token": "TOKEN-planted", "refresh_token":"REFRESH-planted","expires_in":3599})",
         {R"("expires_in":3599})"}},
        {"an XML reply", "<rsp stat=\"ok\"><auth><token>TOKEN-planted</token><password>PASSWORD-planted</password></auth></rsp>",
         {"<rsp stat=\"ok\"><auth><token>", "</auth></rsp>"}},
    };
    CTestHandler handler("Cal", "Network Shared Calendar");
    CSourceApiRecorder recorder;
    CLogCapture capture(0x1F);
    for (const Case& c : cases)
        for (const int level : {1, 2, 4, 8, 16})
            for (const CPluginHandler* through : {static_cast<const CPluginHandler*>(&handler),
                                                  static_cast<const CPluginHandler*>(nullptr)})
            {
                SCOPED_TRACE(std::string(c.what) + " at level " + std::to_string(level) +
                             (through ? " through the handler" : " without one"));
                recorder.Clear();
                capture.Clear();
                CScrubbedLog::Write(through, level, wxString::FromUTF8(c.text));
                capture.Flush();
                const wxString logged = recorder.LogText() + capture.All();
                EXPECT_FALSE(logged.Contains("planted")) << logged;
                for (const std::string& part : c.kept)
                    EXPECT_TRUE(capture.All().Contains(wxString::FromUTF8(part))) << part << "\n" << logged;
            }
}
