// The deployment's client ids, secrets and keys: read key by key from its files in order, a
// configured value before them, none in the repository.
#include <fstream>
#include <cctype>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include "OnlineServicesForTests.h"
#include "Plugins/Common/DeploymentKeys.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"

namespace
{
TEST(DeploymentKeys, ReadsEachKeyFromTheFirstFileThatHasIt)
{
    CTempDir dir;
    // This file has an empty ClientSecret and no ApiKey for Google, so both must come from
    // machine.ini although the section itself exists here. The choice is made for each key, not
    // for each file or section.
    ASSERT_TRUE(CTempDir::WriteFile(dir.File("user.ini"),
                                    "[Google]\nClientId = user-id\nClientSecret=\n[Other]\nApiKey=other\nSecret=a$HOME-b${USER}\n"));
    ASSERT_TRUE(CTempDir::WriteFile(dir.File("machine.ini"),
                                    "[Google]\nClientId=machine-id\nClientSecret=machine-secret\nApiKey=machine-key\n"));
    COnlineServicesForTests services;
    wxArrayString files;
    // This file is never written: a missing one is passed over and the search goes on with the
    // next.
    files.Add(dir.File("missing.ini"));
    files.Add(dir.File("user.ini"));
    files.Add(dir.File("machine.ini"));
    services.SetDeploymentFiles(files);

    const struct
    {
        const char* service;
        const char* key;
        const char* value;
    } cases[] = {
        {"Google", "ClientId", "user-id"},           // the first file wins
        {"Google", "ClientSecret", "machine-secret"}, // an empty value is no value
        {"Google", "ApiKey", "machine-key"},
        {"Other", "ApiKey", "other"},
        {"Other", "Secret", "a$HOME-b${USER}"},  // taken as written, never expanded
        {"Microsoft", "ClientId", ""},               // not configured
        {"Google", "Unknown", ""},
        {"Google/ApiKey", "x", ""},                  // no path into another group
        {"", "ApiKey", ""},
    };
    for (const auto& test : cases)
        EXPECT_EQ(CDeploymentKeys::Get(test.service, test.key), test.value) << test.service << "/" << test.key;

    // A configured value wins even though the files have one. An empty one counts as not
    // configured and falls back to the files, and if those have nothing either the result is
    // empty.
    EXPECT_EQ(CDeploymentKeys::Choose("mine", "Google", "ClientId"), "mine");
    EXPECT_EQ(CDeploymentKeys::Choose("", "Google", "ClientId"), "user-id");
    EXPECT_EQ(CDeploymentKeys::Choose("", "Microsoft", "ClientId"), "");
}

TEST(DeploymentKeys, AsksTheSettingsFolderBeforeTheMachine)
{
    CSourceApiRecorder recorder;
    CTempDir dir;
    // The path is set with a trailing slash, and the expected file name below shows that no second
    // one is added.
    recorder.SetPath(PATH_CONFIG, dir.Path() + "/");
    const wxArrayString files = CDeploymentKeys::GetFiles();
    ASSERT_EQ(files.size(), 2U);
    EXPECT_EQ(files[0], dir.Path() + "/deployment.ini");
    EXPECT_EQ(files[1], "/etc/toskavelin/deployment.ini");
}

// No registered client id, secret or API key of a service is part of our sources.
bool HoldsRegisteredValue(const std::string& text)
{
    if (text.find(".apps.googleusercontent.com") != std::string::npos || text.find("GOCSPX-") != std::string::npos)
        return true;
    // An API key: "AIza" and 35 letters, digits, "-" or "_".
    for (size_t at = text.find("AIza"); at != std::string::npos; at = text.find("AIza", at + 1))
    {
        // Counts the whole run of allowed characters after the prefix. The cast is needed because
        // isalnum is undefined for negative char values, which bytes above 127 can be.
        size_t length = 0;
        for (size_t i = at + 4; i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '-' || text[i] == '_'); ++i)
            ++length;
        // The run must be exactly 35 long, so a longer run of letters, as in encoded data, is no
        // match. The search then goes on one character further.
        if (length == 35)
            return true;
    }
    return false;
}

TEST(DeploymentKeys, TheRepositoryHoldsNone)
{
    // The detector is tried on made-up values first, including one a character too short;
    // otherwise finding nothing below would prove little.
    EXPECT_TRUE(HoldsRegisteredValue("id=123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com"));
    EXPECT_TRUE(HoldsRegisteredValue("key=AIza" + std::string(35, 'x') + "\n"));
    EXPECT_FALSE(HoldsRegisteredValue("AIza" + std::string(34, 'x')));
    wxArrayString files;
    // The tests folder is not in the list, since this file contains the searched markers itself.
    for (const char* folder : {"Application", "Plugins", "scripts", "cmake"})
    {
        const wxString path = wxString(TOSKAVELIN_SOURCE_DIR) + "/" + folder;
        if (wxDirExists(path))
            wxDir::GetAllFiles(path, &files);
    }
    // Guards against a wrong source path: with no files found, the loop below would pass without
    // checking anything.
    ASSERT_GT(files.size(), 100U);
    for (const wxString& file : files)
    {
        std::ifstream in(file.ToStdString(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_FALSE(HoldsRegisteredValue(bytes.str())) << file;
    }
}
}   // namespace
