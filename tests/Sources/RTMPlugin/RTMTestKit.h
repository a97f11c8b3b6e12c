#pragma once
// What the Remember The Milk tests share: a deployment file with a planted API key and shared
// secret in place of the built-in ones, the service's addresses pointed at a loopback server,
// the signature of a query computed here (OpenSSL's MD5, not the program's), and a calendar
// handler that only names the calendar in the log.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "FakeRememberTheMilk.h"
#include "OnlineServicesForTests.h"
#include "Plugins/Common/PluginHandler.h"
#include "ScriptedHttpServer.h"
#include "TempDir.h"
#include "TestDeployment.h"
#include "TestClock.h"
#include "TestHandler.h"

const char* const c_RtmKey = "KEY-planted";
const char* const c_RtmSecret = "SECRET-planted";

inline std::string PercentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size())
        {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

// The parameters of a query, decoded, by name.
inline std::map<std::string, std::string> QueryValues(const std::string& query)
{
    std::map<std::string, std::string> values;
    size_t from = 0;
    while (from <= query.size())
    {
        size_t to = query.find('&', from);
        if (to == std::string::npos)
            to = query.size();
        const std::string pair = query.substr(from, to - from);
        const size_t equals = pair.find('=');
        if (!pair.empty())
            values[PercentDecoded(pair.substr(0, equals))] = equals == std::string::npos ? "" : PercentDecoded(pair.substr(equals + 1));
        from = to + 1;
    }
    return values;
}

inline std::unique_ptr<wxFileConfig> MilkConfig(const char* text)
{
    wxStringInputStream in(wxString::FromUTF8(text));
    return std::make_unique<wxFileConfig>(in);
}

// The deployment's key and secret (or none), and with a server, both of the service's bases.
class CMilkDeployment : public CTestDeployment
{
public:
    explicit CMilkDeployment(const CScriptedHttpServer* server, bool configured = true)
        : CTestDeployment(configured ? std::string("[Remember The Milk]\nApiKey=") + c_RtmKey + "\nSharedSecret=" +
                                           c_RtmSecret + "\n"
                                     : std::string("[Google]\nApiKey=other\n"),
                          server, {"Remember The Milk API", "Remember The Milk Web"})
    {
    }
};

// Moves the program's clock on faster than real time while it lives, so that the calls' waits
// for their second are short and still measured on the program's clock.
class CClockRunner
{
public:
    explicit CClockRunner(CTestClock& clock) : m_Thread([this, &clock] {
        while (!m_Stop)
        {
            // Fifty times real time: even a machine so busy that a sleep takes ten times longer
            // leaves the program's clock ahead of the real one.
            clock.AdvanceMillis(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    })
    {
    }
    ~CClockRunner()
    {
        m_Stop = true;
        m_Thread.join();
    }

private:
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

