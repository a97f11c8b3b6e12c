// The settings file written to the log while debugging: every secret masked by its key.
#include <gtest/gtest.h>

#include "Application/Core/Log.h"
#include "Application/Shell/Toskavelin.h"
#include "LogCapture.h"
#include "TempDir.h"

// Dumps one sample settings file twice, with the debug bit in the log mask and without it, and
// compares the captured log with what was written to the file.
TEST(SettingsDumpTest, SecretsAreMaskedByTheirKeyWhateverTheirCase)
{
    CTempDir dir;
    const wxString file = dir.File("furmxrccyz1.ini");
    // All ten values to be hidden start with "planted", so one search finds a leak from any of
    // them. Frob stands for a key whose name does not hint at a secret, while Calendar and Format
    // must stay readable.
    ASSERT_TRUE(CTempDir::WriteFile(file,
                                    "[GlobalSettings]\n"
                                    "ProxyPassword=planted-proxy\n"
                                    "proxypassword=planted-lower\n"
                                    "RefreshToken=planted-refresh\n"
                                    "\n"
                                    "[iCalendar Format/Work]\n"
                                    "Calendar=/home/me/work.ics\n"
                                    "Format=%d.%m.%Y\n"
                                    "ClientSecret=planted-secret\n"
                                    "AuthCode=planted-code\n"
                                    "ApiKey=planted-key\n"
                                    "Frob=planted-frob\n"
                                    "ApiSignature=planted-signature\n"
                                    "oauth_access_token=planted-access\n"
                                    "SharedSecret=planted-shared\n"));
    // The mask is shared by the whole process and the dump changes it, so it is kept here and put
    // back at the end.
    const int mask = CLog::GetMask();
    {
        CLogCapture log(LOG_ERROR | LOG_WARNING | LOG_MESSAGE | LOG_VERBOSE | LOG_DEBUG);
        CToskavelin::LogSettingsDump(file);
        const wxString all = log.All();
        EXPECT_FALSE(all.Contains("planted")) << all;
        // ProxyPassword and proxypassword both come out under the same shortened key, hence two.
        EXPECT_EQ(log.Count("] Password=<REMOVED FROM LOG>"), 2) << all;
        // The length covers the whole line, key and equals sign included: 12 + 1 + 15 = 28 here.
        EXPECT_TRUE(log.Contains("] <REMOVED FROM LOG> (len: " + wxString::Format("%zu", wxString("RefreshToken=planted-refresh").length()) + ")"));
        // The ten planted lines less the two passwords leave eight.
        EXPECT_EQ(log.Count("<REMOVED FROM LOG> (len: "), 8) << all;
        EXPECT_TRUE(log.Contains("] Calendar=/home/me/work.ics"));
        EXPECT_TRUE(log.Contains("] Format=%d.%m.%Y"));
        EXPECT_TRUE(log.Contains("--------SETTINGS--------"));
        // The echo to standard output is on again afterwards, whatever it was before.
        EXPECT_TRUE(CLog::GetMask() & LOG_ECHO);
    }
    {
        // Without the debug bit there is no dump.
        CLogCapture log(LOG_ERROR | LOG_WARNING | LOG_MESSAGE | LOG_VERBOSE);
        CToskavelin::LogSettingsDump(file);
        EXPECT_FALSE(log.Contains("SETTINGS"));
    }
    CLog::SetMask(mask);
}
