#pragma once
// CGoogleTasksThread: the work of one Google task list with Google's tasks interface. For now
// it lists the account's task lists for the wizard's settings action, signing in first when no
// access token is cached; keeping a list's tasks in step comes later. The object owns its copy
// of the list's settings. A failed sign-in is also reported as a failed write without an item
// id, so an editor waiting for its write to this list hears of it.
//
// Threads: the thread that runs the listing (the wizard's action thread); it touches no
// settings object (settings writes and messages are queued to the GUI thread).

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "Plugins/Common/JSONValue.h"
#include "Plugins/GoogleCalendarPlugin/GoogleAccount.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTokenExchange.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksHandler.h"

// One task list of the account, as listed.
struct GoogleTaskList
{
    wxString name;   // its "title"
    wxString url;    // its "id"
    bool readOnly = false;
};
typedef std::vector<GoogleTaskList> CGoogleTaskListArray;

class CGoogleTasksThread
{
public:
    // settings: owned from now on; handler: the log and the list's name (not owned).
    CGoogleTasksThread(CGoogleTasksHandler* handler, GoogleTasksSettings* settings);

    // Source result codes (0, 0x80000001, 0x80000002, 0x80000003) of the token exchange.
    [[nodiscard]] uint32_t Authenticate(bool bPolling);
    // The account's task lists (the first page) in the reply's order. 0 only when at least one
    // came; a failure is shown unless polling, errors are suppressed or there was no connection.
    [[nodiscard]] uint32_t GetTaskLists(CGoogleTaskListArray& lists, bool bNoErrorOnExpiredSession, bool bPolling);
    // The listing of the settings page: the lists' names; signs in when no access token is
    // cached; strError holds the text to show when something failed.
    [[nodiscard]] wxArrayString GetTaskLists(wxString& strError, bool bNoErrorOnExpiredSession, bool bPolling);
    // The lists of a reply's items; those without an id are dropped.
    [[nodiscard]] static CGoogleTaskListArray ParseTaskLists(const CJSONValue& items);

    static constexpr const char* c_UserAgent = "Toskavelin-GoogleTasksPlugin/1.0";
    static constexpr const char* c_Title = "Google Tasks Error (%s)!";

private:
    [[nodiscard]] GoogleTokenRequest TokenRequest() const;

    CGoogleTasksHandler* m_Handler;
    std::unique_ptr<GoogleTasksSettings> m_Settings;
    CGoogleAccount m_Account;
};
