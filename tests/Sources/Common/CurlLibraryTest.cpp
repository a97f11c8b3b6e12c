// libcurl is loaded by the first transfer, not with the program, and then works as if linked:
// values of every kind reach it and its answers come back. The only test of its binary, which
// no other test loads the library for first.
#include <fstream>
#include <string>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "LoopbackHttpServer.h"
#include "Plugins/Common/CurlLibrary.h"
#include "Plugins/Common/CurlSetup.h"

namespace
{
bool LibcurlMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/libcurl.so") != std::string::npos)
            return true;
    return false;
}

size_t Append(char* data, size_t size, size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

TEST(CurlLibrary, LoadedByTheFirstTransfer)
{
    // Cleaning up without a transfer loads nothing either.
    curl_global_cleanup();
    EXPECT_FALSE(CCurlLibrary::IsLoaded());
    EXPECT_FALSE(LibcurlMapped());

    CLoopbackHttpServer server({{"/a", {200, "hello"}}});
    CURL* curl = NewCurlHandle();
    ASSERT_NE(curl, nullptr);
    EXPECT_TRUE(CCurlLibrary::IsLoaded());
    EXPECT_TRUE(LibcurlMapped());

    // A text, a number, a function, a pointer and a file size as values; a number, a file
    // size and a text as answers.
    std::string body;
    const std::string url = server.Url("/a");
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_URL, url.c_str()), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(100)), CURLE_OK);
    ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);
    long status = 0;
    curl_off_t size = 0;
    char* effective = nullptr;
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status), CURLE_OK);
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &size), CURLE_OK);
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective), CURLE_OK);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(body, "hello");
    ASSERT_NE(effective, nullptr);
    EXPECT_EQ(std::string(effective), url);

    // The file size limit arrives as a file size: below the body's length the transfer stops.
    curl_easy_reset(curl);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_URL, url.c_str()), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(2)), CURLE_OK);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_FILESIZE_EXCEEDED);
    curl_easy_cleanup(curl);
}
}   // namespace
