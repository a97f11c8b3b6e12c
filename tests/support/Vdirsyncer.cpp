/*
 * Drives the vdirsyncer program as a second CalDAV client beside the one under test. The
 * constructor writes a configuration that pairs the server's collection with a local folder of
 * .ics files; Discover and Sync run the program on it. Tests read and change the local files
 * through the item methods, and a change reaches the server only with the next Sync. Discover
 * comes before the first Sync, since vdirsyncer needs its collections discovered.
 */
#include "Vdirsyncer.h"

#include <fstream>

#include <wx/dir.h>
#include <wx/filefn.h>

#include "ChildProcess.h"

CVdirsyncer::CVdirsyncer(const std::string& serverUrl, const std::string& user, const std::string& password,
                         const std::string& collection)
    : m_Collection(collection)
{
    const std::string folder(m_Folder.Path().utf8_str());
    // The local folders exist beforehand, or discovery would ask whether to make them.
    wxMkdir(m_Folder.File("status"));
    // The parent has to be made first, because wxMkdir creates a single level.
    wxMkdir(m_Folder.File("calendars"));
    wxMkdir(CollectionFolder());
    std::ofstream config(folder + "/config");
    // Storage a is the server, so "a wins" settles a conflict in favour of the server's version.
    config << "[general]\nstatus_path = \"" << folder << "/status/\"\n\n"
           << "[pair test]\na = \"server\"\nb = \"folder\"\ncollections = [\"" << collection << "\"]\n"
           << "conflict_resolution = \"a wins\"\n\n"
           << "[storage server]\ntype = \"caldav\"\nurl = \"" << serverUrl << "\"\nusername = \"" << user
           << "\"\npassword = \"" << password << "\"\n\n"
           << "[storage folder]\ntype = \"filesystem\"\npath = \"" << folder << "/calendars/\"\nfileext = \".ics\"\n";
}

wxString CVdirsyncer::CollectionFolder() const
{
    return m_Folder.File("calendars/" + wxString::FromUTF8(m_Collection));
}

bool CVdirsyncer::Run(const char* command)
{
    const wxString output = m_Folder.File("output.txt");
    CProcess process("/usr/bin/vdirsyncer", {"-c", std::string(m_Folder.File("config").utf8_str()), command}, {},
                     m_Folder.Path(), output);
    // Waits up to 60 seconds. The output is kept whether or not the command succeeded, so that a
    // failing test can show it.
    const int status = process.Wait(60000);
    m_Output = process.Output();
    return status == 0;
}

bool CVdirsyncer::Discover()
{
    return Run("discover");
}

bool CVdirsyncer::Sync()
{
    return Run("sync");
}

std::map<std::string, std::string> CVdirsyncer::Items() const
{
    std::map<std::string, std::string> items;
    wxDir dir(CollectionFolder());
    wxString name;
    // A folder that cannot be opened gives an empty map. The files are read anew on each call, so
    // the result reflects the latest sync or edit.
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, "*.ics", wxDIR_FILES); more; more = dir.GetNext(&name))
        items[std::string(name.utf8_str())] = CTempDir::ReadFile(CollectionFolder() + "/" + name);
    return items;
}

std::string CVdirsyncer::FileOf(const std::string& uid) const
{
    // The line end is part of the search, so that looking for "item-1" does not find "item-10";
    // both CRLF and bare LF are accepted.
    for (const auto& item : Items())
        if (item.second.find("UID:" + uid + "\r\n") != std::string::npos ||
            item.second.find("UID:" + uid + "\n") != std::string::npos)
            return item.first;
    return std::string();
}

std::string CVdirsyncer::ItemOf(const std::string& uid) const
{
    const std::string file = FileOf(uid);
    return file.empty() ? std::string() : CTempDir::ReadFile(CollectionFolder() + "/" + wxString::FromUTF8(file));
}

bool CVdirsyncer::PutItem(const std::string& uid, const std::string& ical)
{
    // An item already present is overwritten in its own file, so the next sync sees a change and
    // not a second item with the same UID. Otherwise the counter gives the new file a name of its
    // own.
    std::string file = FileOf(uid);
    if (file.empty())
        file = "made-by-the-second-client-" + std::to_string(++m_Made) + ".ics";
    return CTempDir::WriteFile(CollectionFolder() + "/" + wxString::FromUTF8(file), ical);
}

bool CVdirsyncer::RemoveItem(const std::string& uid)
{
    const std::string file = FileOf(uid);
    // False as well when no file holds that UID.
    return !file.empty() && wxRemoveFile(CollectionFolder() + "/" + wxString::FromUTF8(file));
}
