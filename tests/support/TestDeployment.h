#pragma once
// A deployment file (client ids, secrets and keys) in place of the built-in ones while the
// object lives, and with a server, the named services' bases that server, its certificate
// trusted. The sources' own deployments derive from it with their text. Header-only.
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>
#include <wx/arrstr.h>

#include "OnlineServicesForTests.h"
#include "ScriptedHttpServer.h"
#include "TempDir.h"

class CTestDeployment
{
public:
    CTestDeployment(const std::string& text, const CScriptedHttpServer* server,
                    std::initializer_list<const char*> services)
    {
        Write(text);
        wxArrayString files;
        files.Add(m_Dir.File("deployment.ini"));
        m_Services.SetDeploymentFiles(files);
        if (server)
        {
            m_Services.SetCaFile(server->CaFile());
            for (const char* service : services)
                m_Services.SetServiceBase(service, server->Url(""));
        }
    }

    // The file holds that text from now on.
    void Write(const std::string& text) { EXPECT_TRUE(CTempDir::WriteFile(m_Dir.File("deployment.ini"), text)); }
    COnlineServicesForTests& Services() { return m_Services; }

private:
    CTempDir m_Dir;
    COnlineServicesForTests m_Services;
};
