#pragma once
// What the shared-file source's tests share: calendar texts, the test's own components, the
// settings of a thread a test drives itself and looks into replies and logs.
#include <string>
#include <vector>

#include <libical/ical.h>
#include <wx/filename.h>

#include "Plugins/NetworkPlugin/NetworkHandler.h"
#include "ScriptedHttpServer.h"

inline const char* const c_Type = "Network Shared Calendar";

inline std::string Event(const std::string& uid, const std::string& summary, const std::string& extra = "")
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260105T100000Z\r\nSUMMARY:" + summary +
           "\r\n" + extra + "END:VEVENT\r\n";
}

inline std::string Calendar(const std::string& items)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n" + items + "END:VCALENDAR\r\n";
}

inline size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size()))
        ++n;
    return n;
}

// Components the test made; freed at the end.
struct CItems
{
    explicit CItems(const std::vector<std::string>& texts)
    {
        for (const std::string& text : texts)
            array.push_back(icalparser_parse_string(text.c_str()));
    }
    ~CItems()
    {
        for (icalcomponent* c : array)
            icalcomponent_free(c);
    }
    CItems(const CItems&) = delete;
    CItems& operator=(const CItems&) = delete;
    CIcalComponentArray array;
};

// A whole reply as written (status line, headers and body), for the scripted server.
inline CScriptedHttpServer::Reply Raw(const std::string& text)
{
    CScriptedHttpServer::Reply reply;
    reply.text = text;
    return reply;
}

// A 200 reply with the body and the extra header lines ("Name: value\r\n" each).
inline std::string Ok(const std::string& body, const std::string& headers = "")
{
    return CScriptedHttpServer::Answer(200, body, headers).text;
}

// The settings of a thread the test drives itself: no backups, files in the folder.
inline NetworkSettings* Settings(const wxString& url, const wxString& user, const wxString& password, const wxString& folder)
{
    NetworkSettings* settings = new NetworkSettings;
    settings->url = url;
    settings->username = user;
    settings->password = password;
    settings->backup = false;
    settings->backupPath = wxFileName::DirName(folder);
    return settings;
}

inline bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}
