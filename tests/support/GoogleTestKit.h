#pragma once
// What the tests of both Google sources share: a settings object from a text, its text, a
// deployment file with a client pair (and, when asked, a key), the fake Google (token
// endpoint and REST interface on one HTTPS server on loopback), and what a traced sign-in
// through a proxy must show.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "FakeGoogle.h"
#include "LogCapture.h"
#include "OnlineServicesForTests.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTransfer.h"
#include "ScriptedHttpServer.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"
#include "TestDeployment.h"
#include "TunnelProxy.h"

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
class CGoogleDeployment : public CTestDeployment
{
public:
    explicit CGoogleDeployment(const CScriptedHttpServer* server = nullptr)
        : CTestDeployment("[Google]\nClientId=dep-id\nClientSecret=dep-secret\nApiKey=KEY-planted\n", server,
                          {"Google Token", "Google API"})
    {
    }
};

// The scripted Google with an account whose access token ("TOKEN-planted") is cached, and a
// source of that account with the settings a test gives, its thread made on its handler.
template <class Handler, class Thread> class CGoogleSourceThreadFixture : public ::testing::Test
{
protected:
    // tokenWord: the source's word in the token cache; type and name: the source's.
    CGoogleSourceThreadFixture(const char* tokenWord, const char* type, const char* name)
        : m_Server(true), m_Deployment(&m_Server), m_Type(type), m_Name(name)
    {
        CTokenCache::SetToken(ACCESS_TOKEN, "ann@example.org", tokenWord, "TOKEN-planted");
        CTokenCache::SetToken(REFRESH_TOKEN, "ann@example.org", tokenWord, "");
        CGoogleTransfer::ResetSessionId();
    }

    // A thread of the source whose group holds these lines besides the e-mail.
    std::unique_ptr<Thread> MakeThread(const std::string& lines)
    {
        const std::string text = "[" + std::string(m_Type) + "/" + m_Name + "]\nEmail=ann@example.org\n" + lines;
        m_Config = GoogleConfig(text.c_str());
        m_Handler = std::make_unique<Handler>(m_Config.get(), m_Name, m_Type);
        return std::make_unique<Thread>(m_Handler.get(), m_Handler->DuplicateSettings());
    }

    // The user was told exactly one message holding that text; with "", none.
    void ExpectMessage(const char* text)
    {
        const auto messages = m_Recorder.Messages();
        if (!*text)
        {
            EXPECT_TRUE(messages.empty()) << messages[0].text;
            return;
        }
        ASSERT_EQ(messages.size(), 1U);
        EXPECT_TRUE(messages[0].text.Contains(text)) << messages[0].text;
    }

    CSourceApiRecorder m_Recorder;
    CScriptedHttpServer m_Server;
    CGoogleDeployment m_Deployment;
    std::unique_ptr<wxFileConfig> m_Config;
    std::unique_ptr<Handler> m_Handler;

private:
    const char* m_Type;
    const char* m_Name;
};

// The application's proxy is that one, with a user and a password.
inline void UseTunnelProxy(CSourceApiRecorder& recorder, const CTunnelProxy& proxy)
{
    ProxyParams params;
    params.strProxyServer = wxString::Format("127.0.0.1:%i", proxy.Port());
    params.strProxyUser = "ann";
    params.strProxyPassword = CSourceApiRecorder::EncodedForm("PROXY-planted", "Proxy");
    recorder.SetNetworkParameters(params, false);
}

// After a first sign-in from the code, a lookup and one page, traced with Google setting the
// cookie "NID=COOKIE-planted": each request went through the proxy with its credentials, the
// cookie came back and is kept in the settings folder, the page was dumped to the file of that
// name, and neither the log nor the dump holds a token, key, secret, code, password or cookie.
inline void ExpectProxiedAndNothingSecretLogged(CFakeGoogle& google, CTunnelProxy& proxy, CSourceApiRecorder& recorder,
                                                CLogCapture& capture, const char* dumpName, const char* pageText)
{
    capture.Flush();
    const auto requests = google.Requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[0].path, "/o/oauth2/token");
    const auto connects = proxy.Connects();
    ASSERT_EQ(connects.size(), requests.size());
    for (const std::string& head : connects)
        EXPECT_NE(head.find("\r\nProxy-Authorization: Basic YW5uOlBST1hZLXBsYW50ZWQ="), std::string::npos) << head;
    EXPECT_EQ(requests[0].Header("Cookie"), "");
    EXPECT_EQ(requests[2].Header("Cookie"), "NID=COOKIE-planted");
    EXPECT_NE(CTempDir::ReadFile(recorder.Path(PATH_CONFIG) + "cookies.txt").find("COOKIE-planted"), std::string::npos);

    const std::string dump = CTempDir::ReadFile(recorder.Path(PATH_BACKUP) + dumpName);
    EXPECT_NE(dump.find(pageText), std::string::npos) << dump;
    const wxString logged = capture.All() + recorder.LogText();
    // The trace is there: the headers of the requests and replies.
    EXPECT_TRUE(logged.Contains("Proxy-Authorization")) << logged;
    EXPECT_TRUE(logged.Contains("Set-Cookie")) << logged;
    for (const char* secret : {"CODE-planted", "fake-access-1", "REFRESH-new", "REFRESH-planted", "KEY-planted",
                               "dep-secret", "PROXY-planted", "YW5uOlBST1hZLXBsYW50ZWQ=", "COOKIE-planted"})
    {
        EXPECT_FALSE(logged.Contains(secret)) << secret;
        EXPECT_EQ(dump.find(secret), std::string::npos) << secret;
    }
}
