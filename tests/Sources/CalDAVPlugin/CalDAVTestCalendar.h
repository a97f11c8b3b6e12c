#pragma once
// What the CalDAV source's tests share: one calendar with its settings in a file of its own,
// multistatus replies for the scripted server and looks into the recorded log and messages.
#include <memory>
#include <string>
#include <vector>

#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "Plugins/CalDAVPlugin/CalDAVHandler.h"
#include "Plugins/CalDAVPlugin/CalDAVThread.h"
#include "OnlineServicesForTests.h"
#include "RadicaleServer.h"
#include "ScriptedHttpServer.h"
#include "SourceApiRecorder.h"

inline const char* const c_Type = "CalDAV Calendar";
// A last-read time that makes a read incremental.
inline const icaltimetype c_ReadBefore = icaltime_from_string("20261229T000000Z");

// One item as a whole VCALENDAR: the UID, the kind, a summary (the UID when empty) and more
// property lines ("NAME:value\r\n" each).
inline std::string Item(const std::string& uid, const char* kind = "VEVENT", const std::string& summary = "",
                        const std::string& more = "")
{
    return std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:") + kind + "\r\nUID:" + uid +
           "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260105T100000Z\r\nSUMMARY:" + (summary.empty() ? uid : summary) +
           "\r\n" + more + "END:" + kind + "\r\nEND:VCALENDAR\r\n";
}

// The first event or task of a VCALENDAR text, or the event or task the text is; owned.
struct CParsedItem
{
    explicit CParsedItem(const std::string& ical)
    {
        component = icalcomponent_new_from_string(ical.c_str());
        if (!component || icalcomponent_isa(component) != ICAL_VCALENDAR_COMPONENT)
            return;
        icalcomponent* inner = icalcomponent_get_first_real_component(component);
        icalcomponent* calendar = component;
        component = inner ? icalcomponent_new_clone(inner) : nullptr;
        icalcomponent_free(calendar);
    }
    ~CParsedItem()
    {
        if (component)
            icalcomponent_free(component);
    }
    CParsedItem(const CParsedItem&) = delete;
    CParsedItem& operator=(const CParsedItem&) = delete;
    icalcomponent* component;
};

// iCalendar text with its folded lines joined.
inline std::string Unfolded(std::string ical)
{
    for (size_t at = ical.find("\n "); at != std::string::npos; at = ical.find("\n ", at))
    {
        const bool cr = at > 0 && ical[at - 1] == '\r';
        ical.erase(at - (cr ? 1 : 0), cr ? 3 : 2);
    }
    return ical;
}
inline const char* const c_Ok = "HTTP/1.1 200 OK";

inline std::string Multistatus(const std::string& responses)
{
    return "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">" +
           responses + "</D:multistatus>";
}

inline std::string Response(const std::string& href, const std::string& props)
{
    return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop>" + props + "</D:prop><D:status>" + c_Ok +
           "</D:status></D:propstat></D:response>";
}

inline CScriptedHttpServer::Reply MultistatusReply(const std::string& responses)
{
    return CScriptedHttpServer::Answer(207, Multistatus(responses), "Content-Type: application/xml\r\n");
}

// One calendar with its settings in a file of its own.
struct CCalendar
{
    struct Options
    {
        std::string url;
        std::string user = CRadicaleServer::c_User;
        std::string password = CRadicaleServer::c_Password;
        std::string calendar;
        long support = CALDAV_SUPPORT_AUTOMATIC;
        long authType = CalDAV_AUTH_TYPE_BASIC;
        bool suppressErrors = false;
        bool dontSendContinue = false;
        bool keepOfflineCopy = false;
        long pollMinutes = 0;
    };
    explicit CCalendar(const Options& o) : config(Config(o))
    {
        handler = std::make_unique<CCalDAVHandler>(config.get(), "Work", c_Type);
    }
    // The settings of the calendar "Work" alone.
    static std::unique_ptr<wxFileConfig> Config(const Options& o)
    {
        wxStringInputStream empty("");
        auto config = std::make_unique<wxFileConfig>(empty);
        const wxString group = "CalDAV Calendar/Work/";
        config->Write(group + "Url", wxString::FromUTF8(o.url));
        config->Write(group + "Username", wxString::FromUTF8(o.user));
        config->Write(group + "Password", CSourceApiRecorder::EncodedForm(wxString::FromUTF8(o.password), "CalDAV Calendar-Work"));
        config->Write(group + "Calendar", wxString::FromUTF8(o.calendar));
        config->Write(group + "support", o.support);
        config->Write(group + "authType", o.authType);
        config->Write(group + "SuppressErrors", o.suppressErrors);
        config->Write(group + "dontSendContinue", o.dontSendContinue);
        config->Write(group + "KeepOfflineCopy", o.keepOfflineCopy);
        config->Write(group + "PollFrequency", o.pollMinutes);
        return config;
    }
    std::unique_ptr<CCalDAVThread> Thread() { return std::make_unique<CCalDAVThread>(handler.get(), handler->DuplicateSettings()); }

    std::unique_ptr<wxFileConfig> config;
    std::unique_ptr<CCalDAVHandler> handler;
};

inline std::vector<wxString> Names(const wxArrayString& names)
{
    return std::vector<wxString>(names.begin(), names.end());
}

// Puts the loopback host on one of the host lists.
inline void ListLoopback(COnlineServicesForTests& services, COnlineServices::HostList list)
{
    wxArrayString hosts;
    hosts.Add("127.0.0.1");
    services.SetHostList(list, hosts);
}

inline std::vector<wxString> MessageTexts(CSourceApiRecorder& recorder)
{
    std::vector<wxString> texts;
    for (const auto& message : recorder.Messages())
        texts.push_back(message.text);
    return texts;
}

