// The update check's reading of the server's reply: the version comparison with the running
// version 2.24.3 build 188, and which replies are believed at all.
#include <string>

#include <gtest/gtest.h>

#include "Application/Core/UpdateCheck.h"

namespace
{
struct VersionCase
{
    const char* text;
    bool newer;
};

const VersionCase kVersions[] = {
    {"2.24.3", false},
    {"2.24.4", true},
    {"2.25", true},
    {"3", false},                       // one piece: no major and minor
    {"2.24.b189", true},                // newer by its build
    {"2.24.b188", false},
    {"2.24.3.b188", false},
    {"2.24.3.b189", true},
    {"2.24.3.b189.1", false},           // five pieces: the build is not read
    {"2.24.4rc", true},                 // a number is read up to its first other character
    {"2.24.2", false},
    {"1.99.99", false},
    {"2..25", true},                    // empty pieces are dropped
    {"  2.25\r\n", true},
    {"2.24.3.b000000000000000000000000000189", false},   // 38 characters: the build read is 18
    {"2.24.00000000000000000000000000000004", true},         // 37 characters
    {"2.24.000000000000000000000000000000004", false},        // 38: the 4 is not counted
    {"2.24.99999999999999999999999", false},            // out of range: 0
    {"x.y", false},
};

class VersionComparison : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(VersionComparison, NewerOnlyAboveTheRunningVersionOrBuild)
{
    EXPECT_EQ(GetParam().newer, CUpdateCheck::IsNewer(GetParam().text)) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, VersionComparison, ::testing::ValuesIn(kVersions));

struct ReplyCase
{
    int status;
    std::string body;
    eUpdateCheckResult result;
};

const ReplyCase kReplies[] = {
    {200, std::string("2.25\0", 5), UPDATE_RESULT_NEWER},
    {200, std::string("2.24.3\n\0", 8), UPDATE_RESULT_CURRENT},
    {204, "2.24.2", UPDATE_RESULT_CURRENT},
    {404, "2.25", UPDATE_RESULT_FAILED},                 // an error page is no version, whatever it says
    {500, "", UPDATE_RESULT_FAILED},
    {0, "", UPDATE_RESULT_FAILED},                       // no reply: a time-out or no network
    {301, "2.25", UPDATE_RESULT_FAILED},
    {200, std::string("\0", 1), UPDATE_RESULT_FAILED},   // empty
    {200, "<!DOCTYPE html><html><body>2.25</body></html>", UPDATE_RESULT_FAILED},
    {200, "Version 2.25", UPDATE_RESULT_FAILED},
    {200, std::string("2.25\0x", 6), UPDATE_RESULT_FAILED},
    {200, "2.2\xff", UPDATE_RESULT_FAILED},              // no UTF-8
    {200, "2.25" + std::string(2000, ' '), UPDATE_RESULT_FAILED},   // too large to be a version
};

class ReplyEvaluation : public ::testing::TestWithParam<ReplyCase>
{
};

TEST_P(ReplyEvaluation, OnlyAGoodReplyWithAVersionTellsTheResult)
{
    const ReplyCase& reply = GetParam();
    wxString version, reason;
    EXPECT_EQ(reply.result, CUpdateCheck::Evaluate(reply.status, reply.body.data(), reply.body.size(), version, reason))
        << reply.status << " " << reply.body;
    if (reply.result == UPDATE_RESULT_FAILED)
    {
        EXPECT_TRUE(version.empty());
        EXPECT_FALSE(reason.empty());
    }
    else
        EXPECT_FALSE(version.empty());
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyEvaluation, ::testing::ValuesIn(kReplies));

TEST(UpdateCheck, AddressesAndTextsFollowTheServerAndTheResult)
{
    EXPECT_EQ("https://example.test/download/version", CUpdateCheck::VersionUrl("https://example.test/", false));
    EXPECT_EQ("https://example.test/download/beta", CUpdateCheck::VersionUrl(" https://example.test", true));
    EXPECT_EQ("https://example.test/", CUpdateCheck::WebSite("https://example.test//"));
    EXPECT_EQ("Version 2.25 is available.\nDo you want to go to the website now?",
              CUpdateCheck::ResultText(UPDATE_RESULT_NEWER, "2.25"));
    EXPECT_EQ("You have the most recent version of Toskavelin.", CUpdateCheck::ResultText(UPDATE_RESULT_CURRENT, ""));
    EXPECT_EQ("Toskavelin could not check for updates.", CUpdateCheck::ResultText(UPDATE_RESULT_FAILED, ""));
}
}   // namespace
