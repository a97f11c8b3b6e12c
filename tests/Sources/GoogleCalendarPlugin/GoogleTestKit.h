#pragma once
// What the tests of both Google sources share: a settings object from a text, its text, a
// deployment file with a client pair (and, when asked, a key), and the fake Google (token
// endpoint and REST interface on one HTTPS server on loopback).
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "OnlineServicesForTests.h"
#include "ScriptedHttpServer.h"
#include "TempDir.h"

inline std::unique_ptr<wxFileConfig> GoogleConfig(const char* text)
{
    wxStringInputStream in(wxString::FromUTF8(text));
    return std::make_unique<wxFileConfig>(in);
}

inline std::string GoogleSaved(wxFileConfig& config)
{
    wxStringOutputStream out;
    config.Save(out);
    return std::string(out.GetString().utf8_str());
}

// A deployment file with a client pair and a key, in place of the built-in ones; with a
// server, Google's token endpoint and REST interface are that server.
class CGoogleDeployment
{
public:
    explicit CGoogleDeployment(const CScriptedHttpServer* server = nullptr)
    {
        EXPECT_TRUE(CTempDir::WriteFile(m_Dir.File("deployment.ini"),
                                        "[Google]\nClientId=dep-id\nClientSecret=dep-secret\nApiKey=KEY-planted\n"));
        wxArrayString files;
        files.Add(m_Dir.File("deployment.ini"));
        m_Services.SetDeploymentFiles(files);
        if (server)
        {
            m_Services.SetCaFile(server->CaFile());
            m_Services.SetServiceBase("Google Token", server->Url(""));
            m_Services.SetServiceBase("Google API", server->Url(""));
        }
    }
    COnlineServicesForTests& Services() { return m_Services; }

private:
    CTempDir m_Dir;
    COnlineServicesForTests m_Services;
};
