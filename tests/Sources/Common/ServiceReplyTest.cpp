// What the web-service sources read alike in a reply: a gzip body and the text a failure
// message appends.
#include <string>

#include <gtest/gtest.h>

#include "Gzip.h"
#include "Plugins/Common/ServiceReply.h"

namespace
{
wxMemoryBuffer Bytes(const std::string& text)
{
    wxMemoryBuffer buffer;
    buffer.AppendData(text.data(), text.size());
    return buffer;
}

std::string Text(const wxMemoryBuffer& buffer)
{
    return std::string(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen());
}

TEST(ServiceReply, InflateReadsAGzipBodyAndKeepsWhatDidNotInflateWhole)
{
    // Numbers that do not repeat much, so that half the compressed body is a good part of it.
    std::string note;
    for (int i = 0; i < 5000; ++i)
        note += std::to_string(i * 7919 % 10007) + " ";
    const std::string json = R"({"value":[{"id":"a"},{"id":"b"}],"note":")" + note + "\"}";
    const std::string packed = Gzip(json);
    const struct
    {
        const char* name;
        const char* headers;
        std::string body;
        bool whole;
        std::string inflated;   // the body afterwards; for a cut one, what it begins with
    } cases[] = {
        {"plain", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n", json, true, json},
        {"plain named gzip elsewhere", "HTTP/1.1 200 OK\r\nAccept-Encoding: gzip\r\n\r\n", packed, true, packed},
        {"gzip", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n", packed, true, json},
        {"gzip, header in capitals", "HTTP/1.1 200 OK\r\nCONTENT-ENCODING: GZIP\r\n\r\n", packed, true, json},
        {"gzip, a stray byte in another header", "HTTP/1.1 200 OK\r\nServer: Caf\xE9\r\nContent-Encoding: gzip\r\n\r\n",
         packed, true, json},
        {"gzip cut short", "Content-Encoding: gzip\r\n", packed.substr(0, packed.size() / 2), false,
         json.substr(0, 30)},
        {"not gzip at all", "Content-Encoding: gzip\r\n", "{\"value\":[]}", false, ""},
    };
    for (const auto& test : cases)
    {
        wxMemoryBuffer body = Bytes(test.body);
        EXPECT_EQ(CServiceReply::Inflate(body, Bytes(test.headers)), test.whole) << test.name;
        const std::string after = Text(body);
        if (test.whole)
        {
            EXPECT_EQ(after, test.inflated) << test.name;
        }
        else
        {
            EXPECT_EQ(after.compare(0, test.inflated.size(), test.inflated), 0) << test.name;
            EXPECT_LT(after.size(), json.size()) << test.name;
        }
    }
}

TEST(ServiceReply, StripResultGivesTheFirstMessageOrTheWholeReply)
{
    const struct
    {
        const char* reply;
        const char* text;
    } cases[] = {
        {"", ""},
        {R"({"error":{"code":403,"message":"Rate Limit Exceeded","errors":[{"message":"second"}]}})",
         "\nRate Limit Exceeded"},
        {"{\n \"message\" : \"Say \\\"hi\\\"\"\n}", "\nSay \"hi\""},
        {R"({"error":"invalid_grant","error_description":"Bad Request"})",
         "\n{\"error\":\"invalid_grant\",\"error_description\":\"Bad Request\"}"},
        {"<html>Not Found</html>", "\n<html>Not Found</html>"},
        {R"({"message":"cut)", "\ncut"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(CServiceReply::StripResult(test.reply), test.text) << test.reply;
}
}   // namespace
