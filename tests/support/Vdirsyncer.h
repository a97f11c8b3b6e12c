#pragma once
// vdirsyncer (Debian's /usr/bin/vdirsyncer) as a second, independent client of a CalDAV server
// in the tests: it keeps one collection of the server in step with a folder of its own, one
// iCalendar file per item (named by vdirsyncer, not by the UID). A test changes that folder and
// syncs to act as another user, or syncs and reads the folder to see what the server holds.
// Conflicts go the server's way. Each run's output is kept for the test's failure message.
#include <map>
#include <string>

#include "TempDir.h"

class CVdirsyncer
{
public:
    // serverUrl: the server's root ("http://127.0.0.1:<port>/"); collection: the name of the
    // collection below the user's home ("work" for "/alice/work/").
    CVdirsyncer(const std::string& serverUrl, const std::string& user, const std::string& password,
                const std::string& collection);

    // Finds the collection on the server; true when vdirsyncer ended well.
    bool Discover();
    // Syncs both ways; true when vdirsyncer ended well.
    bool Sync();
    // The output of the last run.
    std::string Output() const { return m_Output; }

    // The items of the folder: file name -> text.
    std::map<std::string, std::string> Items() const;
    // The text of the folder's item with that UID; "" when there is none.
    std::string ItemOf(const std::string& uid) const;
    // Writes an item (a whole VCALENDAR) into the folder: over the file holding the UID, else
    // as a new file; true when written.
    bool PutItem(const std::string& uid, const std::string& ical);
    // Removes the file holding the UID; true when there was one.
    bool RemoveItem(const std::string& uid);

private:
    bool Run(const char* command);
    std::string FileOf(const std::string& uid) const;
    wxString CollectionFolder() const;

    CTempDir m_Folder;
    std::string m_Collection;
    std::string m_Output;
    int m_Made = 0;   // files this client made
};
