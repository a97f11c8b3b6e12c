#pragma once
// What the Toodledo tests share: a deployment file with a client pair, the fake Toodledo as the
// service (its authority trusted), a pinned local time zone, and a task read from the text of
// its XML fields.
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "FakeToodledo.h"
#include "OnlineServicesForTests.h"
#include "Plugins/CalDAVPlugin/XMLNode.h"
#include "Plugins/ToodledoPlugin/ToodledoConvert.h"
#include "TempDir.h"
#include "TestDeployment.h"

// A deployment file with the client pair "dep-id" and "dep-secret" (none with empty), in place
// of the built-in ones; with a fake, the service is that fake.
class CToodledoDeployment : public CTestDeployment
{
public:
    explicit CToodledoDeployment(CFakeToodledo* fake = nullptr, bool configured = true)
        : CTestDeployment(configured ? "[Toodledo]\nClientId=dep-id\nClientSecret=dep-secret\n" : "\n",
                          fake ? &fake->Server() : nullptr, {"Toodledo"})
    {
    }
};

// The local time zone is the one named while the object lives.
class CPinnedZone
{
public:
    explicit CPinnedZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        m_Had = old != nullptr;
        if (old)
            m_Old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~CPinnedZone()
    {
        if (m_Had)
            setenv("TZ", m_Old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    CPinnedZone(const CPinnedZone&) = delete;
    CPinnedZone& operator=(const CPinnedZone&) = delete;

private:
    bool m_Had = false;
    std::string m_Old;
};

// The task element made of the fields' XML text, as the converter reads it (null: no task).
inline icalcomponent* ToodledoTask(const std::string& fields, const wxString& folderId = wxString(),
                                   CPluginHandler* handler = nullptr)
{
    XMLResults results;
    const CXMLNode document =
        CXMLNode::ParseString(wxString::FromUTF8("<tasks><task>" + fields + "</task></tasks>"), results);
    return CToodledoConvert::ToIcalComponent(document.Child(0).Child(0), handler, folderId);
}
