#pragma once
// CiCalendarThread: the sync thread of a local iCalendar file calendar. It works off the
// handler's online queue in passes: a read hands every item of the file to the component store,
// a write or removal changes the file.
//
// Every change starts from the file's bytes on disk at that moment (so changes that other
// programs made survive), touches only the components it changes (everything else stays byte
// for byte, see CiCalendarFile), and replaces the file only once the complete new contents are
// on disk: they go to the working copy "<file>-bak", which is flushed and renamed over the file.
// A failure at any step leaves the file as it was and reports failure for every item; the user
// is told (once until a write works again) and the change stays queued, so it is written as
// soon as the disk takes it (the loop tries again a minute later). When another program changes
// the file while a change is being made, the change starts again from the new contents; new
// contents that would not read back are never written.
//
// The loop is the common sync loop (CThreadHelper) with no polling: the file is read only when
// a read is queued. A local file needs no network, so the thread never takes the transfer lock
// that serialises the network sources. When the loop ends on a quit request, the writes and
// removals still queued are carried out before the thread ends (a change made just before exit
// is not lost); queued reads are dropped.
//
// Attachments: an item's attachment is copied into "<file>-attachments" as "<name>~<UID>" when
// the user picked the file or it already lies in that folder; any other local path that an
// ATTACH names is left alone and never copied.

#include <cstdint>
#include <functional>

#include <wx/thread.h>

#include "Application/Model/CalendarHandler.h"
#include "Plugins/Common/ThreadHelper.h"

class CiCalendarFile;
class CiCalendarHandler;
class COffline;
struct iCalendarSettings;
struct icaltimetype;

class CiCalendarThread : public wxThread, public CThreadHelper
{
public:
    // Takes the settings copy over.
    CiCalendarThread(CiCalendarHandler* handler, iCalendarSettings* settings);
    ~CiCalendarThread() override;

    // One pass: the source's operations (the sync loop calls them; tests call them directly).
    uint32_t Initialize(COffline* pOffline, bool bPolling) override;
    uint32_t Finalize() override;
    uint32_t ReadItems(COffline* pOffline, const icaltimetype& lastRead, bool bPolling) override;
    uint32_t WriteItems(const CIcalComponentArray& components, COffline* pOffline, bool bSilent) override;
    uint32_t RemoveItems(const CIcalComponentArray& components) override;
    // Not used: this source always works on the whole array.
    uint32_t WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent) override;
    uint32_t RemoveItems(icalcomponent* pIcalComponent) override;

    // Stores the new version's attachment in the folder and rewrites its reference; changed
    // tells whether the new version's ATTACH was touched. False when the copy failed (the
    // reference is then removed).
    bool UpdateAttachment(const wxString& folder, icalcomponent* oldVersion, icalcomponent* newVersion, bool& changed);
    // Deletes the component's attachment copies from the folder.
    void RemoveAttachments(const wxString& folder, icalcomponent* component);

    // Called after a change is made and before the file is replaced: tests change the file
    // from outside at that worst moment. Set while no sync thread runs.
    static void SetBeforeReplaceHook(std::function<void()> hook);

protected:
    ExitCode Entry() override;

private:
    wxString GetFilePath() const;
    void ReportAll(const CIcalComponentArray& components, uint32_t result);
    // Tells the user that a change could not be written (once until a write works again).
    void PostError(const wxString& detail);
    // The loop's result for a change: one that was not written stays queued (in the loop's
    // terms there is no connection) and is tried again; one that was ends the trouble.
    uint32_t Outcome(bool written);
    wxString OpenFailureText(bool forWrite) const;
    // Puts one component into the parsed file; false when its attachment failed. A version
    // whose attachment reference changed is added to storeCopies for the component store.
    bool PutComponent(CiCalendarFile& file, icalcomponent* component, const wxString& attachmentFolder,
                      CIcalComponentArray& storeCopies);
    enum eRewrite
    {
        REWRITE_OK,
        REWRITE_READ_FAILED,
        REWRITE_INVALID,
        REWRITE_WRITE_FAILED,
        REWRITE_REPLACE_FAILED,
    };
    // Reads the file (none yet counts as empty), lets change edit it and replaces the file
    // through the working copy. When another program changes the file meanwhile, the whole
    // change starts again from the new contents (up to three times) and a reload is asked for.
    eRewrite RewriteFile(const wxString& path, const std::function<void(CiCalendarFile&)>& change, std::string& parseError);
    // Posts the user message for a failed rewrite.
    void PostRewriteError(eRewrite result, const wxString& path, bool forWrite);

    CiCalendarHandler* m_Handler;   // not owned
    iCalendarSettings* m_Settings;  // owned
};
