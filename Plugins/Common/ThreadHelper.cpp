/*
 * Runs the background sync of an online calendar and holds the libcurl set-up, log scrubbing and
 * error texts that go with it. HandleOperations is the thread's loop: it moves local changes from
 * the handler's offline queue into the COffline copy, waits in WaitMillis, and works off the
 * online queue in passes framed by Initialize and Finalize. QuitThread raises m_ShouldQuit and
 * m_StopTransfers, waits for m_LoopEnded and then for the thread itself. Transfers set up by a
 * helper object watch m_StopTransfers, which FinishQueuedChanges lowers for a while to send the
 * last changes.
 */
#include "Plugins/Common/ThreadHelper.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include <wx/intl.h>
#include <wx/regex.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "Application/Core/Clock.h"
#include "Application/Core/ForeignText.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/Common/OnlineServices.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ServiceReply.h"

// Being static, this is one lock for all CThreadHelper objects. HandleOperations takes it while it
// opens the offline file of a source with m_UsesTransferLock.
wxCriticalSection CThreadHelper::c_AccessCriticalSection;

namespace
{
// RemoveValues looks for this exact text to recognise a value that has been removed already.
const char* const c_Removed = "<REMOVED FROM LOG>";

// Holds the transfer lock for a scope when asked to.
class COptionalLock
{
public:
    // The choice is made once, here: without take the pointer stays null, and the destructor asks
    // the pointer again, so it leaves only what was entered.
    COptionalLock(wxCriticalSection& lock, bool take) : m_Lock(take ? &lock : nullptr)
    {
        if (m_Lock)
            m_Lock->Enter();
    }
    ~COptionalLock()
    {
        if (m_Lock)
            m_Lock->Leave();
    }
    // A copy would leave the critical section a second time when it is destroyed.
    COptionalLock(const COptionalLock&) = delete;
    COptionalLock& operator=(const COptionalLock&) = delete;

private:
    wxCriticalSection* m_Lock;
};

// The current time in UTC by CClock, the clock that the waits and polls below go by too.
icaltimetype NowUtc()
{
    return icaltime_from_timet_with_zone(static_cast<time_t>(CClock::NowSeconds()), 0, icaltimezone_get_utc_timezone());
}

// Replaces the value that follows each occurrence of the field name, up to the first of the
// end characters (or the end of the text), by the marker.
wxString RemoveValues(const wxString& text, const wxString& field, const wxString& ends)
{
    // The search runs on a lowered copy while the output is cut from the original at the same
    // positions, so the case of the text survives. Each round copies up to and including the field
    // name, adds the marker and goes on at the end character, which the next copy brings along.
    // With & among the ends, code=abc&x=1 becomes code=, the marker and &x=1.
    wxString result;
    const wxString lower = text.Lower();
    const wxString name = field.Lower();
    size_t pos = 0;
    while (true)
    {
        const size_t found = lower.find(name, pos);
        if (found == wxString::npos)
            break;
        const size_t start = found + name.length();
        result += text.substr(pos, start - pos);
        // A field whose name ends another's ("secret=" in "client_secret=") finds that value
        // removed already.
        const size_t marker = std::strlen(c_Removed);
        // Without this test the marker itself would be taken for a value: it holds spaces, and
        // with a space among the end characters its first word would be replaced and the rest left
        // standing behind it.
        if (text.compare(start, marker, c_Removed) == 0)
        {
            result += c_Removed;
            pos = start + marker;
            continue;
        }
        size_t end = start;
        while (end < text.length() && ends.find(text[end]) == wxString::npos)
            ++end;
        // An empty value, as in code=&x=1, gets no marker, so the log still shows that nothing was
        // there.
        if (end > start)
            result += c_Removed;
        pos = end;
    }
    result += text.substr(pos);
    return result;
}

// Replaces the string value of each JSON member of that name by the marker.
wxString RemoveJsonValues(const wxString& text, const wxString& member)
{
    // Looks for the quoted name and accepts it as a member only when a colon follows, with blanks
    // allowed on both sides of the colon. A string value keeps its quotes and loses what is
    // between them; a number, true or null is replaced up to the next comma, closing bracket or
    // blank.
    wxString result;
    const wxString lower = text.Lower();
    const wxString name = "\"" + member.Lower() + "\"";
    size_t pos = 0;
    while (true)
    {
        const size_t found = lower.find(name, pos);
        if (found == wxString::npos)
            break;
        size_t cursor = found + name.length();
        while (cursor < text.length() && (text[cursor] == ' ' || text[cursor] == '\t' || text[cursor] == '\n' || text[cursor] == '\r'))
            ++cursor;
        // The name stands here as a value, as in {"error":"token"}: it is copied as it is and the
        // search goes on behind it.
        if (cursor >= text.length() || text[cursor] != ':')
        {
            result += text.substr(pos, cursor - pos);
            pos = cursor;
            continue;
        }
        ++cursor;
        while (cursor < text.length() && (text[cursor] == ' ' || text[cursor] == '\t' || text[cursor] == '\n' || text[cursor] == '\r'))
            ++cursor;
        size_t end = cursor;
        if (cursor < text.length() && text[cursor] == '"')
        {
            ++cursor;
            end = cursor;
            // A backslash takes the next character with it, so in "ab\"c" the escaped quote does
            // not end the value early. In a text cut off right after a backslash the step of two
            // passes the end, hence the min below.
            while (end < text.length() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            end = std::min(end, text.length());
        }
        else
            while (end < text.length() && wxString(",}] \r\n\t").find(text[end]) == wxString::npos)
                ++end;
        result += text.substr(pos, cursor - pos);
        if (end > cursor)
            result += c_Removed;
        pos = end;
    }
    result += text.substr(pos);
    return result;
}

// Replaces the content of each XML element of that name (also with attributes) by the marker.
wxString RemoveXmlValues(const wxString& text, const wxString& element)
{
    // Copies each start tag with its attributes and replaces the text between it and the next tag,
    // or up to the end when the reply was cut short.
    wxString result;
    const wxString lower = text.Lower();
    const wxString name = "<" + element.Lower();
    size_t pos = 0;
    while (true)
    {
        const size_t found = lower.find(name, pos);
        if (found == wxString::npos)
            break;
        size_t cursor = found + name.length();
        // The name must end here: a search for token also finds the beginning of token_type, which
        // is another element and stays as it is.
        if (cursor >= text.length() || (text[cursor] != '>' && text[cursor] != ' '))
        {
            result += text.substr(pos, cursor - pos);
            pos = cursor;
            continue;
        }
        const size_t close = text.find('>', cursor);
        // An element closed within its own tag has no content, and behind a tag that never closes
        // none can be told apart; either is copied as it stands.
        if (close == wxString::npos || text[close - 1] == '/')
        {
            const size_t stop = close == wxString::npos ? text.length() : close + 1;
            result += text.substr(pos, stop - pos);
            pos = stop;
            continue;
        }
        cursor = close + 1;
        size_t end = text.find('<', cursor);
        if (end == wxString::npos)
            end = text.length();
        result += text.substr(pos, cursor - pos);
        if (end > cursor)
            result += c_Removed;
        pos = end;
    }
    result += text.substr(pos);
    return result;
}

// Replaces the password of each URL's "user:password@" by the marker.
wxString RemoveUrlPasswords(const wxString& text)
{
    // The authority runs from :// to the first character that cannot belong to it. Its first colon
    // starts the password and its last @ ends it, so user:p@ss@host loses p@ss. In host:8080 there
    // is no @, and in user@host:8080 the colon comes after it; both stay whole.
    wxString result;
    size_t pos = 0;
    for (size_t found = text.find("://"); found != wxString::npos; found = text.find("://", pos))
    {
        const size_t start = found + 3;
        size_t end = start;
        while (end < text.length() && wxString("/?#\"'<> \t\r\n").find(text[end]) == wxString::npos)
            ++end;
        const wxString authority = text.substr(start, end - start);
        const size_t at = authority.rfind('@');
        const size_t colon = authority.find(':');
        result += text.substr(pos, start - pos);
        result += at != wxString::npos && colon < at ? authority.Left(colon + 1) + c_Removed + authority.Mid(at) : authority;
        pos = end;
    }
    result += text.substr(pos);
    return result;
}

// Form, query and header fields whose values are secrets.
const char* const c_SecretFields[] = {"access_token=", "refresh_token=", "id_token=", "code=", "code_verifier=",
                                      "client_secret=", "api_key=", "apikey=", "auth_token=", "token=", "frob=",
                                      "api_sig=", "password=", "passwd=", "pwd=", "key=", "secret="};
// JSON members and XML elements whose values are secrets. ("code" is a secret only as a form
// field: in replies it names an error, which the log needs.)
const char* const c_SecretMembers[] = {"access_token", "refresh_token", "id_token", "token", "frob", "code_verifier",
                                       "client_secret", "password", "api_key", "auth_token", "api_sig"};
}   // namespace

// m_QuitCondition works with m_QuitMutex, which QuitThread holds to wait and HandleOperations to
// report its end. The null server time makes CorrectByServerTime keep the local time until a
// server's time is known.
CThreadHelper::CThreadHelper() : m_ServerTime(icaltime_null_time()), m_QuitCondition(m_QuitMutex)
{
}

CThreadHelper::~CThreadHelper() = default;

// ---- Waiting and quitting -----------------------------------------------------------------

void CThreadHelper::Wake()
{
    {
        // The flag outlives the notification: a Wake that comes while the thread is not sleeping
        // is still found by the next WaitMillis, which would otherwise sleep through it.
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        m_WakePending = true;
    }
    m_WakeCondition.notify_all();
}

void CThreadHelper::StopTransfers()
{
    // The flags go up before Wake, so the sleeper it rouses finds them already set.
    m_ShouldQuit = true;
    m_StopTransfers = true;
    Wake();
}

void CThreadHelper::WakeForWork()
{
    {
        // Both flags are needed: m_WakePending ends the current sleep, while m_WorkPending ends
        // only a wait that asked for work and otherwise stays set for the next one that does.
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        m_WorkPending = true;
        m_WakePending = true;
    }
    m_WakeCondition.notify_all();
}

// Returns true when the time is over or, with bUntilWork, when work was queued, and false when the
// thread should quit, which is asked first. The deadline is kept in CClock time and measured anew
// after every wake-up. If WakeForWork comes 200 ms into a wait of 1000 for work, left is 800, the
// work flag is used up and true comes back.
bool CThreadHelper::WaitMillis(int64_t ms, bool bUntilWork)
{
    const int64_t deadline = CClock::NowMillis() + ms;
    std::unique_lock<std::mutex> lock(m_WakeMutex);
    while (!ShouldQuit())
    {
        const int64_t left = deadline - CClock::NowMillis();
        if (left <= 0)
            return true;
        // m_WakePending stays set on this way out, which costs the next wait no more than one
        // extra turn of the loop.
        if (bUntilWork && m_WorkPending)
        {
            m_WorkPending = false;
            return true;
        }
        if (m_WakePending)
        {
            // Someone moved the clock or queued work: look at the clock again.
            m_WakePending = false;
            continue;
        }
        ++m_Sleeps;
        // The mutex is given up while sleeping, so Wake can set its flag. The predicate catches
        // spurious wake-ups, and whether the time is over is judged by CClock at the top of the
        // loop, not by the result of this call.
        m_WakeCondition.wait_for(lock, std::chrono::milliseconds(left), [this] { return m_WakePending || ShouldQuit(); });
    }
    return false;
}

// Ends the thread in steps: it gives the loop up to c_FinishMillis to send its last changes, then
// stops a transfer that is still running, then waits until the thread has ended. With a null
// pThread only the loop's own end signal can be waited for, and a thread that is not alive is not
// waited for at all.
void CThreadHelper::QuitThread(wxThread* pThread)
{
    // A thread that never ran sends no end signal and needs no joining.
    const bool alive = !pThread || pThread->IsAlive();
    {
        // WaitTimeout gives this mutex back while it sleeps, so HandleOperations can take it to
        // set m_LoopEnded. The condition is asked again after each wake-up, as one may come
        // without that flag.
        wxMutexLocker lock(m_QuitMutex);
        m_ShouldQuit = true;
        m_StopTransfers = true;
        Wake();
        wxStopWatch waited;
        while (alive && !m_LoopEnded && waited.Time() < c_FinishMillis)
            m_QuitCondition.WaitTimeout(static_cast<unsigned long>(c_FinishMillis - waited.Time()));
    }
    // The queued changes had their time: a transfer still running for them stops now (its
    // progress callback runs at least once a second).
    m_FinishTimeUp = true;
    // m_FinishTimeUp must go up first. FinishQueuedChanges lowers m_StopTransfers and then reads
    // m_FinishTimeUp, so if it lowers the flag after this line it sees that the time is up and
    // raises it again.
    m_StopTransfers = true;
    if (!pThread || !alive)
        return;
    wxStopWatch watch;
    long nextWarning = 5000;
    while (pThread->IsRunning())
    {
        // The CBusy scopes raise m_Busy while the offline copy is opened, flushed or saved and
        // while a pass runs. Ending the thread there could cut a write in half, so after 5 seconds
        // only a thread outside them, and not yet at the end of its loop, is stopped by force.
        if (watch.Time() > 5000 && m_Busy.load() == 0 && !m_LoopEnded)
        {
            // Stuck outside every pass and lock: nothing is left half done.
            CLog::Warning("CThreadHelper::QuitThread: the sync thread did not end; it is stopped");
            m_Killed = true;
            pThread->Kill();
            return;
        }
        // Warns after 5, 10, 15 seconds and so on and then keeps waiting, since a busy thread is
        // not killed.
        if (watch.Time() > nextWarning)
        {
            CLog::Warning("CThreadHelper::QuitThread: the sync thread is still in a transfer; waiting for it to end");
            nextWarning += 5000;
        }
        wxMilliSleep(100);
    }
    // wxThread::Wait joins a thread and may be called only for a joinable one; a detached thread
    // cleans up after itself.
    if (pThread->IsDetached())
        return;
    pThread->Wait();
}

void CThreadHelper::MergeWithOffline(CPluginHandler* pHandler, COffline* pOffline, const CIcalComponentMap& online,
                                     const CIcalComponentArray& deleted, bool bDontRemoveMissing, int64_t& lastSync)
{
    // The callback lets the merge ask whether a write for a change is queued already. lastSync
    // still holds the time of the previous sync here and must not move on before the merge has had
    // it.
    pOffline->MergeCalendars(online, deleted, bDontRemoveMissing, static_cast<time_t>(lastSync),
                             [pHandler](icalcomponent* change) {
                                 return pHandler && pHandler->HasQueuedWrite(CPluginHandler::GetGuid(change));
                             });
    (void)pOffline->SaveChanges(false);
    {
        // Both lists belong to the copy and are read under its lock. What leaves them is cloned,
        // since the store takes over what it is given while the list keeps its own. The changes go
        // out as a silent write, which StillWaiting checks once more before sending, in case the
        // copy has moved on by then.
        wxCriticalSectionLocker lock(pOffline->GetCriticalSection());
        if (!pOffline->GetModifiedComponents().empty())
            pHandler->CreateOperation(true, ASYNC_OPERATION_TYPE_WRITE_SILENT,
                                      CPluginHandler::DuplicateComponents(pOffline->GetModifiedComponents()));
        for (icalcomponent* dropped : pOffline->GetDeletedComponents())
            Toskavelin_AddComponent(icalcomponent_new_clone(dropped), pHandler, 0x8006);
    }
    lastSync = CClock::NowSeconds();
    Toskavelin_WriteSetting(pHandler->GetGroup(), "LastSync", wxString::Format("%lld", static_cast<long long>(lastSync)));
    pHandler->LogArgs(16, "Online and offline synced on %i", static_cast<int>(lastSync));
}

// ---- The sync loop ------------------------------------------------------------------------

void CThreadHelper::RetryStep(CPluginHandler* pHandler, int64_t& nextPoll, bool& retry)
{
    // Each lost connection flips this switch. With m_RetryProxyless the first failure sets
    // nextPoll to now, so the next turn tries again at once; a second one flips the switch back
    // and waits 60000 ms. Without m_RetryProxyless the wait is a minute each time.
    m_TryWithoutProxy = !m_TryWithoutProxy;
    const int64_t now = CClock::NowMillis();
    nextPoll = (m_TryWithoutProxy && m_RetryProxyless) ? now : now + 60000;
    pHandler->ResetLastReadTime();
    retry = true;
}

void CThreadHelper::RetryAfterRefusal(int64_t& nextPoll, bool& retry)
{
    // The connection itself worked, so unlike RetryStep this leaves the proxy switch and the last
    // read time alone and just waits a minute.
    nextPoll = CClock::NowMillis() + 60000;
    retry = true;
}

// Gives the earlier of the local and the server's time as the last read time, so that with a
// server clock running behind, changes it stamps just after the read are not passed over by the
// next one. A local 12:00:00 and a server's 11:58:30 differ by 90 seconds and give 11:58:30. A
// null, invalid or later server time, or a gap of two days or more, keeps the local time.
icaltimetype CThreadHelper::CorrectByServerTime(CPluginHandler* pHandler, icaltimetype taken)
{
    const icaltimetype server = m_ServerTime;
    if (!icaltime_is_valid_time(server) || icaltime_is_null_time(server) || server.year == 0 ||
        icaltime_compare(server, taken) >= 0)
        return taken;
    const int difference = static_cast<int>(icaltime_as_timet_with_zone(taken, icaltimezone_get_utc_timezone()) -
                                            icaltime_as_timet_with_zone(server, icaltimezone_get_utc_timezone()));
    char* text = icaldurationtype_as_ical_string_r(icaldurationtype_from_int(difference));
    const wxString duration = wxString::FromUTF8(text ? text : "");
    // The _r variant returns a buffer of its own, which libical leaves to the caller to free.
    icalmemory_free_buffer(text);
    if (difference < 2 * 24 * 3600)
    {
        pHandler->LogArgs(16, "Adjusting the last read time by %s", duration);
        return server;
    }
    pHandler->LogArgs(16, "Too large adjustment. Something is not right. (%s)", duration);
    return taken;
}

// Body of the sync thread. pollFrequency is in minutes, 15 giving 900000 ms; below 1 no read is
// queued by time. Each turn stores local changes, waits, and runs a pass when the online queue
// holds something. An operation is taken off the queue to be run, and what has to be tried again
// is put back. Once ShouldQuit holds, the last changes are sent and the offline copy is closed.
wxThread::ExitCode CThreadHelper::HandleOperations(CPluginHandler* pHandler, int pollFrequency, bool bRetryProxy)
{
    const int64_t pollMillis = static_cast<int64_t>(pollFrequency) * 60000;
    int64_t nextPoll = CClock::NowMillis() + pollMillis;
    m_RetryProxyless = bRetryProxy;

    // Stays null for a source without an offline file; FlushOfflineQueue and StillWaiting take
    // that as nothing to store and nothing to filter.
    COffline* pOffline = nullptr;
    if (m_KeepOfflineFile)
    {
        CBusy busy(m_Busy);
        // Only the opening is done under the shared lock, which is free again before the loop
        // starts.
        COptionalLock lock(c_AccessCriticalSection, m_UsesTransferLock);
        pOffline = new COffline(m_OfflineFile);
    }

    QueuePendingRemovals(pHandler, pOffline);
    QueueUnsentChanges(pHandler);

    bool retry = false;
    // A source that touches no network reads at once: it never waits for the start-up delay,
    // which is there for the network's sake, its first tick does not wait, and until its first
    // pass it looks at its queue every 50 ms instead of every second (the first read may be
    // queued just after the thread started).
    bool firstTick = true;
    bool passed = false;
    while (!ShouldQuit())
    {
        FlushOfflineQueue(pHandler, pOffline);
        const bool local = !m_UsesTransferLock;
        const bool atOnce = firstTick && local;
        firstTick = false;
        // Only the clock's step over this wait tells of a suspension; the time a pass or a
        // flush took before it says nothing about one.
        const int64_t lastTick = CClock::NowMillis();
        // WakeForWork ends this wait early, so a new change need not sit out the rest of the
        // second.
        if (!atOnce && !WaitMillis(local && !passed ? 50 : 1000, true))
            break;

        // The wait asked for a second at most, so a step of more than 30 cannot come from it
        // alone. The 5 seconds that follow are not cut short by new work.
        if (CClock::NowMillis() - lastTick > 30000)
        {
            pHandler->Log(8, "30 secs has passed since the last time check which possibly means that the computer was suspended. Wait for 5 secs before continue.");
            if (!WaitMillis(5000))
                break;
        }

        // Changes made during the start-up delay are stored about every 100 ms, so they are in the
        // offline copy even if the program ends before the first pass.
        while (m_UsesTransferLock && !Toskavelin_HasStartupDelayPassed() && !ShouldQuit())
        {
            if (!WaitMillis(100))
                break;
            FlushOfflineQueue(pHandler, pOffline);
        }
        if (ShouldQuit())
            break;

        int64_t now = CClock::NowMillis();
        // While a retry is not yet due the turn ends here: no pass starts, but the flush at the
        // top goes on storing local changes. After the immediate retry of RetryStep nextPoll
        // already lies behind now, or equals it, and the turn goes on.
        if (retry && now < nextPoll)
            continue;
        retry = false;
        bool polling = false;
        // nextPoll counts from now and not from the poll that was due, so after hours of
        // suspension one read is queued instead of one for each missed interval. A read that is
        // waiting already serves for this poll too.
        if (pollFrequency >= 1 && now > nextPoll)
        {
            nextPoll = now + pollMillis;
            polling = true;
            if (!pHandler->HasOperation(true, ASYNC_OPERATION_TYPE_READ) &&
                !pHandler->HasOperation(true, ASYNC_OPERATION_TYPE_READ_POLL))
                pHandler->CreateOperation(true, ASYNC_OPERATION_TYPE_READ_POLL, CIcalComponentArray());
        }

        FlushOfflineQueue(pHandler, pOffline);
        // With nothing in the online queue the turn ends before the source is initialized or the
        // tray status changes.
        if (ShouldQuit() || pHandler->GetOperationCount(true) == 0)
            continue;

        // One pass. It takes no lock shared with other calendars: every transfer has a handle
        // of its own, so a slow server holds up only its own calendar.
        CBusy busy(m_Busy);
        // Status 2 lasts for the pass. At its end it becomes 1 after a lost connection or a
        // refused sign-in, and 0 otherwise.
        Toskavelin_SetTrayStatus(2, pHandler->GetName());
        bool lostConnection = false;
        {
            // Finalize is called only after an Initialize that gave neither of the two results
            // tested below; FinishQueuedChanges keeps to the same pairing.
            const uint32_t started = Initialize(pOffline, polling);
            if (started == SOURCE_RESULT_NO_CONNECTION)
            {
                RetryStep(pHandler, nextPoll, retry);
                lostConnection = true;
            }
            else if (started == SOURCE_RESULT_AUTH_REFUSED)
            {
                // Nothing is sent without a sign-in; everything stays queued for the next try.
                RetryAfterRefusal(nextPoll, retry);
                lostConnection = true;
            }
            else
            {
                // A quit request leaves the operations that have not run in the queue.
                while (!ShouldQuit())
                {
                    // A change made while the last one was sent reaches the offline copy before
                    // it goes out, so the server's copy that its reply brings takes its place
                    // there too and no stale local one stays waiting.
                    if (pHandler->GetOperationCount(false) > 0)
                        FlushOfflineQueue(pHandler, pOffline);
                    // The operation is ours from here on: it is deleted after a success, and
                    // otherwise goes to Unfinished, which takes it over and returns what is left
                    // to do, or null.
                    AsyncOperation* operation = pHandler->GetOperation(true, false);
                    if (!operation)
                        break;
                    Take(operation);
                    uint32_t result = SOURCE_RESULT_OK;
                    // Cleared for each operation, so nothing left by the one before is counted as
                    // this one's.
                    m_Unfinished.reset();
                    switch (operation->type)
                    {
                    case ASYNC_OPERATION_TYPE_READ:
                    case ASYNC_OPERATION_TYPE_READ_POLL:
                    {
                        // Taken before the read starts: what changes on the server while the read
                        // runs is then newer than the last read time and comes with the next one.
                        const icaltimetype taken = NowUtc();
                        m_KeepLastReadTime = false;
                        result = ReadItems(pOffline, pHandler->GetLastReadTime(),
                                           operation->type == ASYNC_OPERATION_TYPE_READ_POLL);
                        // The time moves on only after a full success. A source that raises
                        // m_KeepLastReadTime during ReadItems keeps the old one, and the next read
                        // starts from there again.
                        if (result == SOURCE_RESULT_OK && !m_KeepLastReadTime)
                            pHandler->SetLastReadTime(CorrectByServerTime(pHandler, taken));
                        break;
                    }
                    case ASYNC_OPERATION_TYPE_WRITE: result = WriteItems(operation->components, pOffline, false); break;
                    case ASYNC_OPERATION_TYPE_WRITE_SILENT:
                        result = WriteItems(StillWaiting(pHandler, operation->components, pOffline), pOffline, true);
                        break;
                    case ASYNC_OPERATION_TYPE_REMOVE: result = RemoveItems(operation->components); break;
                    }
                    // These two results concern the connection or the sign-in and not the item, so
                    // the pass ends and a retry is set up. After another failure with nothing
                    // kept, the loop goes on with the next operation.
                    const bool again = result == SOURCE_RESULT_NO_CONNECTION || result == SOURCE_RESULT_AUTH_REFUSED;
                    // Has to come before the operation is deleted or handed to Unfinished, as it
                    // still looks at it.
                    NoteRemovalsDone(operation, result, pOffline);
                    AsyncOperation* kept = nullptr;
                    if (result != SOURCE_RESULT_OK)
                        kept = Unfinished(pHandler, operation, again);
                    else
                        delete operation;
                    if (again)
                    {
                        PutBack(pHandler, kept);
                        if (result == SOURCE_RESULT_NO_CONNECTION)
                            RetryStep(pHandler, nextPoll, retry);
                        else
                            RetryAfterRefusal(nextPoll, retry);
                        lostConnection = true;
                        break;
                    }
                    if (kept)
                    {
                        // Stopped at a failure: what was not tried goes first in the next pass,
                        // ahead of the changes queued after it (its editors have heard).
                        PutBack(pHandler, kept);
                        break;
                    }
                }
                // A source that sends the pass's changes only at its end has put them back when
                // that failed.
                const bool putBack = Finalize() == SOURCE_RESULT_NO_CONNECTION;
                // Follows Finalize because it needs to know whether the changes of the pass were
                // put back; until then a removal that seemed done may still have to be sent.
                ForgetRemovalsDone(pOffline, putBack);
                // RetryStep must not run twice in a pass: the second call would flip
                // m_TryWithoutProxy back, and the next try would go the same way as the one that
                // just failed.
                if (putBack && !lostConnection)
                {
                    RetryStep(pHandler, nextPoll, retry);
                    lostConnection = true;
                }
            }
        }
        Toskavelin_SetTrayStatus(lostConnection ? 1 : 0, pHandler->GetName());
        passed = true;
    }

    {
        // One CBusy covers the whole ending, so QuitThread does not kill the thread while the last
        // changes are sent or the copy is saved.
        CBusy busy(m_Busy);
        FinishQueuedChanges(pHandler, pOffline);
        // Local changes queued just before the quit request still reach the copy: the online
        // queue dies with the handler, so the copy is the only place they survive.
        if (pOffline)
            ApplyOfflineQueue(pHandler, pOffline, false);
        delete pOffline;   // saves what the copy still holds
    }
    // m_LoopEnded is set after the copy has been deleted, so whoever sees it knows that the loop
    // is done with the offline file.
    wxMutexLocker lock(m_QuitMutex);
    m_LoopEnded = true;
    m_QuitCondition.Broadcast();
    return nullptr;
}

// Makes one last attempt at the queued changes after the loop has ended. It has the shape of a
// pass but sets up no retry: with an offline copy an unsent change goes on waiting there, and
// without one it is collected in unsent, in the order of sending, and given to KeepUnsentChanges.
void CThreadHelper::FinishQueuedChanges(CPluginHandler* pHandler, COffline* pOffline)
{
    // A change staged just before the quit was queued by the flush at shutdown: it goes to the
    // calendar now, or it would be lost with the queue. Reads are of no use any more.
    if (!pHandler->HasOperation(true, ASYNC_OPERATION_TYPE_WRITE) &&
        !pHandler->HasOperation(true, ASYNC_OPERATION_TYPE_WRITE_SILENT) &&
        !pHandler->HasOperation(true, ASYNC_OPERATION_TYPE_REMOVE))
        return;
    // Transfers for these changes run until QuitThread stops waiting (in either order of the
    // two stores, the time-up wins).
    m_StopTransfers = false;
    if (m_FinishTimeUp)
        m_StopTransfers = true;
    // The copy takes the local changes first, as before each operation of a pass: a change
    // sent now is then not marked waiting again after it went.
    if (pOffline)
        ApplyOfflineQueue(pHandler, pOffline, false);
    // Without an offline copy what cannot be sent now waits in a file for the next start; the
    // copy itself keeps its own pending changes and removals.
    std::vector<std::unique_ptr<AsyncOperation>> unsent;
    // Needs m_StopTransfers lowered by now: the quit request raised it, and ProgressCallback would
    // abort a transfer made here.
    const uint32_t started = Initialize(pOffline, false);
    if (started == SOURCE_RESULT_NO_CONNECTION || started == SOURCE_RESULT_AUTH_REFUSED)
    {
        pHandler->Log(2, started == SOURCE_RESULT_NO_CONNECTION
                             ? "The changes queued before quitting could not be sent: there is no connection"
                             : "The changes queued before quitting could not be sent: the sign-in failed");
        m_StopTransfers = true;
        if (!pOffline)
        {
            // The queue goes away with the handler, so everything in it is moved out here, in the
            // order the queue gives it.
            while (AsyncOperation* taken = pHandler->GetOperation(true, false))
                unsent.emplace_back(taken);
            KeepUnsentChanges(pHandler, unsent);
        }
        return;
    }
    bool refused = false, stopped = false;
    while (AsyncOperation* taken = pHandler->GetOperation(true, false))
    {
        Take(taken);
        std::unique_ptr<AsyncOperation> operation(taken);
        // After a refused sign-in or a lost connection nothing more is tried: what is left
        // waits for the next start, after the change that stopped, so a change that builds on
        // it (a sub-task of its new task) still finds it made first.
        if (stopped)
        {
            // With an offline copy the operation is just dropped, since the copy holds the change
            // or removal as waiting.
            if (!pOffline)
                unsent.push_back(std::move(operation));
            continue;
        }
        uint32_t result = SOURCE_RESULT_OK;
        m_Unfinished.reset();
        switch (operation->type)
        {
        case ASYNC_OPERATION_TYPE_WRITE: result = WriteItems(operation->components, pOffline, false); break;
        case ASYNC_OPERATION_TYPE_WRITE_SILENT:
            result = WriteItems(StillWaiting(pHandler, operation->components, pOffline), pOffline, true);
            break;
        case ASYNC_OPERATION_TYPE_REMOVE: result = RemoveItems(operation->components); break;
        case ASYNC_OPERATION_TYPE_READ:
        case ASYNC_OPERATION_TYPE_READ_POLL: break;
        }
        NoteRemovalsDone(operation.get(), result, pOffline);
        // There is no later attempt in this run.
        refused = result == SOURCE_RESULT_AUTH_REFUSED;
        stopped = refused || result == SOURCE_RESULT_NO_CONNECTION;
        if (result == SOURCE_RESULT_OK)
            continue;
        // release gives the operation to Unfinished, so the first unique_ptr must not free it as
        // well; what comes back is owned by kept.
        std::unique_ptr<AsyncOperation> kept(
            Unfinished(pHandler, operation.release(), result == SOURCE_RESULT_NO_CONNECTION || refused));
        if (kept && !pOffline)
            unsent.push_back(std::move(kept));
    }
    // What the end of the pass put back (its upload failed) waits too, ahead of the rest.
    const bool putBack = Finalize() == SOURCE_RESULT_NO_CONNECTION;
    // The last transfer ended with Finalize, so the flag goes back up, as the quit request had set
    // it.
    m_StopTransfers = true;
    ForgetRemovalsDone(pOffline, putBack);
    // The loop above emptied the queue, so what it holds now was put back at the end of the pass
    // and was tried before the rest. With A put back and B in unsent, the order becomes A, B.
    if (putBack && !pOffline)
    {
        std::vector<std::unique_ptr<AsyncOperation>> kept;
        while (AsyncOperation* taken = pHandler->GetOperation(true, false))
            kept.emplace_back(taken);
        for (auto& operation : unsent)
            kept.push_back(std::move(operation));
        unsent = std::move(kept);
    }
    KeepUnsentChanges(pHandler, unsent);
}

// Picks from a silent write the components that the offline copy still holds unchanged, so a
// version replaced in the copy since then is not sent over the newer one. The result holds the
// same pointers as the operation, which goes on owning them. Without a copy there is nothing to
// compare with and the whole list goes.
CIcalComponentArray CThreadHelper::StillWaiting(CPluginHandler* pHandler, const CIcalComponentArray& components,
                                                COffline* pOffline)
{
    if (!pOffline)
        return components;
    CIcalComponentArray waiting;
    for (icalcomponent* component : components)
    {
        if (pOffline->HoldsUnchanged(component))
            waiting.push_back(component);
        else
            pHandler->LogArgs(16, "\"%s\" has changed in the offline copy since it was found waiting; it is not sent "
                                  "again.",
                              CPluginHandler::GetGuid(component));
    }
    return waiting;
}

void CThreadHelper::FlushOfflineQueue(CPluginHandler* pHandler, COffline* pOffline)
{
    if (!pOffline)
        return;
    // Keeps QuitThread from killing the thread in the middle of the save. Within a pass this comes
    // on top of the CBusy of the pass.
    CBusy busy(m_Busy);
    ApplyOfflineQueue(pHandler, pOffline, true);
    pOffline->SaveChanges(m_RemoveCompletedTasks);
}

// Does nothing here. ApplyOfflineQueue calls it for a component about to be written to the copy
// and for the clone of a removed one, before the copy gets it, so a change made to the component
// at this point is what the copy sees.
void CThreadHelper::BeforeOfflineWrite(icalcomponent*)
{
}

void CThreadHelper::ApplyOfflineQueue(CPluginHandler* pHandler, COffline* pOffline, bool bStopOnQuit)
{
    // With bStopOnQuit a quit request leaves the remaining operations in the queue. The calls made
    // while the thread ends pass false and empty it whatever ShouldQuit says.
    if (pHandler)
        while (!(bStopOnQuit && ShouldQuit()))
        {
            // The first false selects the local queue, whose operations are meant for the copy;
            // the online one (true) is left to the passes.
            std::unique_ptr<AsyncOperation> operation(pHandler->GetOperation(false, false));
            if (!operation)
                break;
            switch (operation->type)
            {
            case ASYNC_OPERATION_TYPE_READ:
                // While the thread ends, the store that would take the items may be going too.
                if (bStopOnQuit)
                    pOffline->AddComponents(pHandler);
                break;
            case ASYNC_OPERATION_TYPE_WRITE:
            case ASYNC_OPERATION_TYPE_WRITE_SILENT:
                for (icalcomponent* component : operation->components)
                {
                    BeforeOfflineWrite(component);
                    pOffline->WriteComponent(component);
                }
                break;
            case ASYNC_OPERATION_TYPE_REMOVE:
                // The removal waits in the copy until it reached the server, so a restart
                // before that sends it instead of taking the item back from the server.
                for (icalcomponent* component : operation->components)
                {
                    // The item leaves the copy first and its removal is recorded after that.
                    // KeepRemoval gets a clone, so BeforeOfflineWrite can alter it without
                    // touching the queued component, and the clone stays ours to free.
                    pOffline->RemoveComponent(component);
                    icalcomponent* removal = icalcomponent_new_clone(component);
                    BeforeOfflineWrite(removal);
                    pOffline->KeepRemoval(removal);
                    icalcomponent_free(removal);
                }
                break;
            case ASYNC_OPERATION_TYPE_READ_POLL:
                break;
            }
        }
}

// ---- Offline file names -------------------------------------------------------------------

void CThreadHelper::InitOfflineFile(const wxString& path, const wxString& strFile, bool keepOfflineFile)
{
    m_OfflineFile = CreateOfflineFilePath(path, strFile);
    m_KeepOfflineFile = keepOfflineFile;
    // When no file is to be kept, one left from before is deleted, or its old items would come
    // back once the source keeps a file again.
    if (!keepOfflineFile && m_OfflineFile.FileExists())
        wxRemoveFile(m_OfflineFile.GetFullPath());
}

// Builds an absolute .ics path from a name: characters that file systems refuse become
// underscores, and bytes other than letters, digits and those in c_Keep are percent-encoded, with
// the exceptions below. Work/Büro gives Work_B%c3%bcro.ics. The result has to stay the same for
// the same name from one start to the next, or the file with its waiting changes is not found
// again.
wxFileName CThreadHelper::CreateOfflineFilePath(const wxString& path, const wxString& strFile)
{
    wxString name = strFile;
    for (const char* c : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"})
        name.Replace(c, "_");

    const wxScopedCharBuffer utf8 = name.utf8_str();
    const char* bytes = utf8.data();
    const size_t length = utf8.length();
    static const char c_Keep[] = "-._~!$&'()*+,;=:@";
    wxString encoded;
    bool numberSignSeen = false;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // strchr also finds the terminating zero of c_Keep, so a zero byte has to be ruled out
        // first.
        bool keep = alnum || (c != 0 && std::strchr(c_Keep, c) != nullptr);
        // The first # stays and later ones are encoded: a#b#c becomes a#b%23c.
        if (c == '#' && !numberSignSeen)
        {
            keep = true;
            numberSignSeen = true;
        }
        // A % that already begins an escape is kept, so %c3 does not turn into %25c3; a lone one,
        // as in "50% off", becomes %25.
        if (c == '%' && i + 2 < length && std::isxdigit(static_cast<unsigned char>(bytes[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(bytes[i + 2])))
            keep = true;
        if (keep)
            encoded += static_cast<wxChar>(c);
        else
            encoded += wxString::Format("%%%02x", static_cast<unsigned int>(c));
    }
    // Spaces were encoded with the other bytes and come back here, as file names may hold them.
    encoded.Replace("%20", " ");
    // Appending keeps "Home.old" and "Home.new" apart; a name that already is an .ics file
    // name keeps its extension.
    if (!encoded.Lower().EndsWith(".ics"))
        encoded += ".ics";
    wxString folder = path;
    // With an empty path no separator is put in front, which would point to the root; MakeAbsolute
    // then starts from the current directory.
    if (!folder.empty() && !folder.EndsWith(wxFILE_SEP_PATH))
        folder += wxFILE_SEP_PATH;
    wxFileName file(folder + encoded);
    file.MakeAbsolute();
    return file;
}

// ---- Transfer set-up and callbacks --------------------------------------------------------

int CThreadHelper::ProgressCallback(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Non-zero aborts the transfer with CURLE_ABORTED_BY_CALLBACK.
    const std::atomic<bool>* quit = static_cast<const std::atomic<bool>*>(data);
    return quit && quit->load() ? 1 : 0;
}

void CThreadHelper::ConfigureTransfer(CURL* pCurl, CPluginHandler* pHandler)
{
    // The flag given is m_StopTransfers and not m_ShouldQuit: after a quit request
    // FinishQueuedChanges lowers it so that the last changes can still be sent.
    ConfigureTransfer(pCurl, &m_StopTransfers, pHandler);
}

// Sets what the transfers have in common; ConfigureAccount adds sign-in, cookies and proxy. The
// handle keeps pQuit as a bare pointer, so the flag must outlive the transfer, and null means that
// it cannot be stopped this way. pHandler may be null too, but otherwise must live as long when
// tracing is on.
void CThreadHelper::ConfigureTransfer(CURL* pCurl, const std::atomic<bool>* pQuit, CPluginHandler* pHandler)
{
    if (!pCurl)
        return;
    // libcurl may otherwise use a signal to time out name lookups, which does not go with several
    // threads.
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT, c_ConnectTimeoutSecs);
    // No limit is set on the total time. A transfer is given up when it stays below 1 byte per
    // second for the stall time, so a large download that keeps moving may take as long as it
    // needs.
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_TIME, COnlineServices::GetStallSeconds());
    // libcurl calls the progress function only with NOPROGRESS off; without this line a quit
    // request could not stop a running transfer.
    curl_easy_setopt(pCurl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(pCurl, CURLOPT_XFERINFOFUNCTION, &CThreadHelper::ProgressCallback);
    curl_easy_setopt(pCurl, CURLOPT_XFERINFODATA, const_cast<void*>(static_cast<const void*>(pQuit)));
    curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
    // Redirects are held to a shorter list than the first request, so a web server cannot send a
    // transfer on to FTP.
    curl_easy_setopt(pCurl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(pCurl, CURLOPT_MAXREDIRS, c_MaxRedirects);
    // Credentials go only to the host they were given for, also across redirects.
    curl_easy_setopt(pCurl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host asked for; the check of the chain alone would
    // accept a valid certificate made out to another host.
    curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(pCurl, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(pCurl, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    // An empty path leaves libcurl's own choice of CA certificates in place.
    const wxString caFile = COnlineServices::GetCaFile();
    if (!caFile.empty())
        curl_easy_setopt(pCurl, CURLOPT_CAINFO, static_cast<const char*>(caFile.fn_str()));
    // libcurl calls the debug function only in verbose mode, so with this bit of the log level off
    // no trace is formatted or scrubbed.
    if (Toskavelin_GetLogLevel() & 16)
    {
        curl_easy_setopt(pCurl, CURLOPT_DEBUGFUNCTION, &CThreadHelper::DebugWrite);
        curl_easy_setopt(pCurl, CURLOPT_DEBUGDATA, static_cast<void*>(pHandler));
        curl_easy_setopt(pCurl, CURLOPT_VERBOSE, 1L);
    }
}

void CThreadHelper::ConfigureAccount(CURL* pCurl, const CAccount& account)
{
    if (account.cookies)
    {
        const wxString cookies = Toskavelin_GetPath(PATH_CONFIG) + "cookies.txt";
        // COOKIEFILE reads the cookies in and COOKIEJAR writes them back when the handle is
        // cleaned up. libcurl copies string options, so the temporary buffers need to last only
        // for the call.
        curl_easy_setopt(pCurl, CURLOPT_COOKIEFILE, static_cast<const char*>(cookies.utf8_str()));
        curl_easy_setopt(pCurl, CURLOPT_COOKIEJAR, static_cast<const char*>(cookies.utf8_str()));
    }
    if (!account.username.empty())
    {
        m_AuthUser = std::string(account.username.utf8_str());
        m_AuthPassword = std::string(account.password.utf8_str());
        curl_easy_setopt(pCurl, CURLOPT_USERNAME, m_AuthUser.c_str());
        if (!m_AuthPassword.empty())
            curl_easy_setopt(pCurl, CURLOPT_PASSWORD, m_AuthPassword.c_str());
        static const long c_Schemes[] = {CURLAUTH_BASIC, CURLAUTH_DIGEST, CURLAUTH_NEGOTIATE, CURLAUTH_NTLM};
        // authType is an index into the table, 0 to 3 for Basic, Digest, Negotiate and NTLM; a
        // number outside it gives Basic instead of a read past the table.
        const long scheme = account.authType >= 0 && account.authType <= 3 ? c_Schemes[account.authType] : CURLAUTH_BASIC;
        curl_easy_setopt(pCurl, CURLOPT_HTTPAUTH, scheme);
    }
    if (!account.proxy.empty() && UseProxy())
    {
        m_ProxyBuffer = std::string(account.proxy.utf8_str());
        curl_easy_setopt(pCurl, CURLOPT_PROXY, m_ProxyBuffer.c_str());
        // A proxy type other than the two SOCKS ones is treated as an HTTP proxy.
        long type = CURLPROXY_HTTP;
        if (account.proxyType == PROXY_TYPE_SOCKS4)
            type = CURLPROXY_SOCKS4;
        else if (account.proxyType == PROXY_TYPE_SOCKS5)
            type = CURLPROXY_SOCKS5;
        curl_easy_setopt(pCurl, CURLOPT_PROXYTYPE, type);
        if (!account.proxyUser.empty())
        {
            // libcurl URL-decodes both halves of this option; the user name comes encoded.
            m_ProxyAuthBuffer = std::string(account.proxyUser.utf8_str());
            if (!account.proxyPassword.empty())
                m_ProxyAuthBuffer += ":" + std::string(Toskavelin_UrlEncode(account.proxyPassword).utf8_str());
            curl_easy_setopt(pCurl, CURLOPT_PROXYUSERPWD, m_ProxyAuthBuffer.c_str());
            curl_easy_setopt(pCurl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        }
    }
}

size_t CThreadHelper::MemWrite(void* ptr, size_t size, size_t nmemb, void* data)
{
    // The full count is reported even when data is null and the bytes are dropped: libcurl takes a
    // smaller number for a write error and ends the transfer.
    const size_t count = size * nmemb;
    if (data && count)
        static_cast<wxMemoryBuffer*>(data)->AppendData(ptr, count);
    return count;
}

size_t CThreadHelper::MemRead(void* ptr, size_t size, size_t nmemb, void* data)
{
    wxMemoryBuffer* buffer = static_cast<wxMemoryBuffer*>(data);
    // 0 tells libcurl that the upload is complete.
    if (!buffer || buffer->GetDataLen() == 0)
        return 0;
    const size_t left = buffer->GetDataLen();
    // The buffer is used up from the front. With 40 bytes left and room for 16384, 40 are copied
    // and the buffer is empty, so the next call returns 0.
    const size_t count = std::min(size * nmemb, left);
    const char* bytes = static_cast<const char*>(buffer->GetData());
    std::memcpy(ptr, bytes, count);
    // wxMemoryBuffer copies share their bytes, so the rest goes into a buffer of its own rather
    // than being moved in place under a copy the caller may keep (MemSeek's whole body).
    wxMemoryBuffer rest;
    rest.AppendData(bytes + count, left - count);
    *buffer = rest;
    return count;
}

// libcurl calls this when it has to send a body again, for instance after a redirect or a sign-in
// challenge. first is the buffer that MemRead uses up and second the untouched whole; first is
// filled again with the whole from offset on. An offset equal to the length is allowed and leaves
// first empty.
int CThreadHelper::MemSeek(void* ptr, curl_off_t offset, int origin)
{
    // CANTSEEK lets libcurl look for another way to go back, while the FAIL below ends the
    // transfer.
    if (origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    CMemSeekBuffers* buffers = static_cast<CMemSeekBuffers*>(ptr);
    if (!buffers || !buffers->first || !buffers->second || offset < 0 ||
        static_cast<size_t>(offset) > buffers->second->GetDataLen())
        return CURL_SEEKFUNC_FAIL;
    const size_t start = static_cast<size_t>(offset);
    wxMemoryBuffer rest;
    rest.AppendData(static_cast<const char*>(buffers->second->GetData()) + start, buffers->second->GetDataLen() - start);
    *buffers->first = rest;
    return CURL_SEEKFUNC_OK;
}

wxString CThreadHelper::RemoveFromString(const wxString& strText, const wxString& strFrom, const wxString& strTo,
                                         bool bIgnoreCase)
{
    // An empty search text would be found at the same place again and again, and the loop might
    // not end.
    if (strFrom.empty())
        return strText;
    const wxString haystack = bIgnoreCase ? strText.Lower() : strText;
    const wxString needle = bIgnoreCase ? strFrom.Lower() : strFrom;
    wxString result;
    size_t pos = 0;
    while (true)
    {
        const size_t found = haystack.find(needle, pos);
        if (found == wxString::npos)
        {
            result += strText.substr(pos);
            return result;
        }
        const size_t start = found + needle.length();
        result += strText.substr(pos, start - pos);
        // The end text itself is kept: pos is set to it and the next round copies it.
        // Passwd=abc&x=1 with & as the end gives Passwd=, the marker and &x=1. An empty strTo
        // means that everything after the first match goes.
        const size_t to = strTo.empty() ? wxString::npos : haystack.find(bIgnoreCase ? strTo.Lower() : strTo, start);
        if (to == wxString::npos)
            return result;   // the rest is the secret
        result += c_Removed;
        pos = to;
    }
}

// Passes a text through one filter after another, each working on the result of the last, before
// it is logged or shown in an error. Some headers lose all of their value; fields, members and
// elements are handled one by one. A new secret field needs an entry in c_SecretFields, a new JSON
// member or XML element one in c_SecretMembers, and other forms a step of their own here.
wxString CThreadHelper::ScrubSecrets(const wxString& text)
{
    wxString result = RemoveFromString(text, "Passwd=", "&");
    // This value goes up to the end of the line, as it holds a space between the scheme and the
    // credentials, at which the field filter would stop.
    result = RemoveFromString(result, "Authorization:", "\n", true);
    // The search also matches the end of Set-Cookie:, so cookies are removed from received headers
    // as well as from sent ones.
    result = RemoveFromString(result, "Cookie:", "\n", true);
    // libcurl's words as it keeps a cookie: "Added cookie name="value" for domain ...".
    for (const char* kept : {"Added cookie ", "Replaced cookie "})
        result = RemoveFromString(result, kept, " for domain");
    // An FTP password: "PASS secret" as a line of its own.
    {
        wxString scrubbed;
        size_t pos = 0;
        while (pos <= result.length())
        {
            // The text is taken line by line and the line breaks are put back. After a final line
            // break one more, empty line is handled, which is why the loop also runs with pos
            // equal to the length.
            size_t end = result.find('\n', pos);
            wxString line = result.substr(pos, end == wxString::npos ? wxString::npos : end - pos);
            // libcurl traces the command as a piece of its own, so it follows the trace prefix.
            size_t command = 0;
            // In "CURLINFO_HEADER_OUT: PASS abc" the command starts at 21, so the first 26
            // characters are kept and the marker takes the place of abc.
            if (line.StartsWith("CURLINFO_") && line.find(": ") != wxString::npos)
                command = line.find(": ") + 2;
            if (line.Mid(command).Upper().StartsWith("PASS ") && line.length() > command + 5)
                line = line.Left(command + 5) + c_Removed + (line.EndsWith("\r") ? "\r" : "");
            scrubbed += line;
            if (end == wxString::npos)
                break;
            scrubbed += "\n";
            pos = end + 1;
        }
        result = scrubbed;
    }
    result = RemoveUrlPasswords(result);
    for (const char* field : c_SecretFields)
        result = RemoveValues(result, field, "& \r\n\"'");
    for (const char* member : c_SecretMembers)
    {
        result = RemoveJsonValues(result, member);
        result = RemoveXmlValues(result, member);
    }
    return result;
}

wxString CThreadHelper::CurlErrorText(const char* szBuffer)
{
    if (!szBuffer)
        return wxString();
    // The message may quote a URL or the server's words, so it is scrubbed like the trace.
    return ScrubSecrets(CForeignText::FromBytes(szBuffer, std::strlen(szBuffer)));
}

wxString CThreadHelper::FormatTrace(curl_infotype info, const char* szText, size_t size)
{
    wxString prefix;
    switch (info)
    {
    case CURLINFO_TEXT: prefix = "CURLINFO_TEXT: "; break;
    case CURLINFO_HEADER_IN: prefix = "CURLINFO_HEADER_IN: "; break;
    case CURLINFO_HEADER_OUT: prefix = "CURLINFO_HEADER_OUT: "; break;
    case CURLINFO_DATA_IN: prefix = "CURLINFO_DATA_IN: "; break;
    case CURLINFO_DATA_OUT: prefix = "CURLINFO_DATA_OUT: "; break;
    case CURLINFO_END: prefix = "CURLINFO_END: "; break;
    default: break;
    }
    // The size is needed because libcurl's trace data has no terminating zero. The prefix goes on
    // before the scrubbing, which relies on it to find an FTP PASS command behind it.
    wxString text = prefix + CForeignText::FromBytes(szText, size);
    text.Trim(true);
    return ScrubSecrets(text);
}

// Debug callback of libcurl, which asks for a return value of 0. pData is the handler given to
// ConfigureTransfer; without one the text goes to the common log.
int CThreadHelper::DebugWrite(CURL*, curl_infotype info, char* szText, size_t size, void* pData)
{
    const wxString text = FormatTrace(info, szText, size);
    if (CPluginHandler* handler = static_cast<CPluginHandler*>(pData))
        handler->Log(8, text);
    else
        Toskavelin_Log(8, text.wc_str());
    return 0;
}

// ---- Server clock and error texts ---------------------------------------------------------

icaltimetype CThreadHelper::GetServerTime(wxMemoryBuffer& headerBuffer)
{
    // A null time comes back when the Date header is missing, cut off or unreadable, and
    // CorrectByServerTime then keeps the local time. "Date: Tue, 15 Nov 1994 08:12:31 GMT" gives
    // 1994-11-15 08:12:31 in UTC.
    icaltimetype result = icaltime_null_time();
    // This zero byte stays in the caller's buffer, which is one byte longer after the call.
    headerBuffer.AppendByte(0);
    const wxString headers = CServiceReply::Text(headerBuffer).Lower();
    const size_t start = headers.find("date:");
    if (start == wxString::npos)
        return result;
    const size_t end = headers.find("\r\n", start);
    if (end == wxString::npos)
        return result;
    const wxString line = headers.substr(start, end - start);
    // The four characters before the day are the weekday with its comma. The line has been
    // lowered, so the pattern has to ignore case.
    wxRegEx pattern("Date: .{4} (\\d{2}) (.{3}) (\\d{4}) (\\d{2}):(\\d{2}):(\\d{2})", wxRE_ADVANCED | wxRE_ICASE);
    if (!pattern.IsValid() || !pattern.Matches(line))
        return result;
    static const char* const c_Months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                           "jul", "aug", "sep", "oct", "nov", "dec"};
    auto number = [&](int group) {
        long value = 0;
        pattern.GetMatch(line, group).ToLong(&value, 10);
        return static_cast<int>(value);
    };
    const wxString month = pattern.GetMatch(line, 2).Lower();
    int monthNumber = 0;
    for (int i = 0; i < 12; ++i)
        if (month == c_Months[i])
            monthNumber = i + 1;
    const int year = number(3);
    // A month name that is not in the table is rejected, and so is 1970, the year shown by a clock
    // that was never set.
    if (monthNumber == 0 || year == 1970)
        return result;
    result.year = year;
    result.month = monthNumber;
    result.day = number(1);
    result.hour = number(4);
    result.minute = number(5);
    result.second = number(6);
    result.is_date = 0;
    // HTTP dates are in GMT, so the time is marked as UTC, the zone that NowUtc gives the time it
    // is compared with.
    result.zone = icaltimezone_get_utc_timezone();
    return result;
}

wxString CThreadHelper::GetError(int iCurlError, long iErrorCode, PROTOCOL_TYPE ProtocolType)
{
    return GetErrorText(iCurlError, iErrorCode, ProtocolType);
}

namespace
{
wxString NetworkHint()
{
    wxString hint = wxGetTranslation("Make sure that your network is working and that your firewall is not blocking the connection.");
    if (hint.EndsWith("."))
        hint.RemoveLast();
    return " " + hint;
}

// Texts for libcurl's result codes. 0, 5, 6, 7 and 35 are not listed because GetErrorText deals
// with them before it calls this; another number without an entry gives "Unknown error".
const char* CurlText(int code)
{
    switch (code)
    {
    case 1: return "Unsupported protocol";
    case 2: return "Initialization failed";
    case 3:
    case 4: return "The URL is malformed";
    case 8: return "Weird reply from the FTP server";
    case 9: return "A service was denied by the FTP server due to lack of access";
    case 10: return "Incorrect FTP password";
    case 11: return "Weird password reply from the server";
    case 12: return "Weird user reply from the server";
    case 13: return "Weird PASV reply from the server";
    case 14: return "Weird 227 reply from the server";
    case 15: return "Cannot get the FTP host";
    case 16: return "Cannot reconnect to the FTP server";
    case 17: return "Unable to set FTP to binary mode";
    case 18: return "Partial file";
    case 19: return "Unable to retrieve the file";
    case 20: return "FTP write error";
    case 21: return "FTP quote error";
    case 22: return "HTTP returned error";
    case 23: return "Write error";
    case 24: return "Malformed username";
    case 25: return "Failed FTP upload";
    case 26: return "Couldn't open/read from file";
    case 27: return "Out of memory";
    // Both time limits of ConfigureTransfer end in this code, the one for connecting and the one
    // for a stalled transfer.
    case 28: return "The timeout time was reached";
    case 29: return "TYPE A failed";
    case 30: return "FTP PORT operation failed";
    case 31: return "The REST command failed";
    case 32: return "The SIZE command failed";
    case 33: return "RANGE command didn't work";
    case 34: return "HTTP post error";
    case 36: return "Couldn't resume download";
    case 37: return "Couldn't read the file";
    case 38: return "LDAP bind error";
    case 39: return "LDAP search failed";
    case 40: return "Library not found";
    case 41: return "Function not found";
    // The code of a transfer that ProgressCallback stopped by returning 1.
    case 42: return "Aborted by callback";
    case 43: return "Bad function argument";
    case 44:
    case 46:
    case 50: return "NOT USED";
    case 45: return "CURLOPT_INTERFACE failed";
    // Comes when a transfer is redirected more often than c_MaxRedirects allows.
    case 47: return "catch endless re-direct loops";
    case 48: return "User specified an unknown option";
    case 49: return "Malformed telnet option";
    case 52: return "When this is a specific error";
    case 53: return "SSL crypto engine not found";
    case 54: return "Can not set SSL crypto engine as default";
    case 55: return "Failed sending network data";
    case 56: return "Failure in receiving network data";
    case 57: return "Share is in use";
    case 58: return "Problem with the local certificate";
    case 59: return "Couldn't use specified cipher";
    // The certificate checks switched on in ConfigureTransfer did not pass.
    case 60: return "Peer's certificate wasn't ok";
    case 61: return "Unrecognized transfer encoding";
    case 62: return "Invalid LDAP URL";
    case 63: return "Maximum file size exceeded";
    case 64: return "Requested FTP SSL level failed";
    // A body had to be sent again and could not be taken back to its start, which is the step
    // MemSeek serves.
    case 65: return "Sending the data requires a rewind that failed";
    case 66: return "Failed to initialise ENGINE";
    case 67: return "User: password or similar was not accepted and we failed to login";
    case 68: return "File not found on server";
    case 69: return "Permission problem on server";
    case 70: return "Out of disk space on server";
    case 71: return "Illegal TFTP operation";
    case 72: return "Unknown transfer ID";
    case 73: return "File already exists";
    case 74: return "No such user";
    case 75: return "Conversion failed";
    case 76: return "Caller must register conversion callbacks";
    // Can point to the file named by COnlineServices::GetCaFile, when one is set.
    case 77: return "Could not load CACERT file, missing or wrong format";
    default: return "Unknown error";
    }
}

// Texts for HTTP statuses, used for WebDAV as well. They go by the exact number, so one without an
// entry, such as 429, gives "Unknown error" and not the meaning of its hundred.
const char* HttpText(long code)
{
    switch (code)
    {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    // A WebDAV reply whose body holds a status for each resource, so this number alone does not
    // tell whether all of them succeeded.
    case 207: return "Multi-Status";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Moved temporarily";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Request Entity Too Large";
    case 414: return "Request-URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Requested Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown error";
    }
}

// FTP needs a table of its own because it shares numbers with HTTP that mean something else: 503
// is a wrong order of commands here and an unavailable service there.
const char* FtpText(long code)
{
    switch (code)
    {
    case 110: return "Restart marker reply";
    case 120: return "Service ready in (n) minutes";
    case 125: return "Data connection already open, transfer starting";
    case 150: return "File status okay, about to open data connection";
    case 200: return "Command okay";
    case 202:
    case 502: return "Command not implemented";
    case 211: return "System status, or system help reply";
    case 212: return "Directory status";
    case 213: return "File status";
    case 214: return "Help message";
    case 215: return "NAME system type. (NAME is an official system name from the list in the Assigned Numbers document.)";
    case 220: return "Service ready for new user";
    case 221: return "Service closing control connection. (Logged out if appropriate.)";
    case 225: return "Data connection open, no transfer in progress";
    case 226: return "Closing data connection. Requested file action successful (file transfer, abort, etc.)";
    case 227: return "Entering Passive Mode";
    case 230: return "User logged in, proceed";
    case 250: return "Requested file action okay, completed";
    case 257: return "\"PATHNAME\" created";
    case 331: return "User name okay, need password";
    case 332: return "Need account for login";
    case 350: return "Requested file action pending further information";
    case 421: return "Service not available, closing control connection";
    case 425: return "Can't open data connection";
    case 426: return "Connection closed, transfer aborted";
    case 450: return "Requested file action not taken. File unavailable (e.g., file busy)";
    case 451: return "Requested action aborted, local error in processing";
    case 452: return "Requested action not taken. Insufficient storage space in system";
    case 500: return "Syntax error, command unrecognized. This may include errors such as command line too long";
    case 501: return "Syntax error in parameters or arguments";
    case 503: return "Bad sequence of commands";
    case 504: return "Command not implemented for that parameter";
    // The usual reply when a server refuses the name or the password.
    case 530: return "User not logged in";
    case 532: return "Need account for storing files";
    // Servers send this for a missing file as well as for missing rights, so the code alone cannot
    // tell the two apart.
    case 550: return "Requested action not taken. File unavailable (e.g., file not found, no access)";
    case 552: return "Requested file action aborted, storage allocation exceeded";
    case 553: return "Requested action not taken. Illegal file name";
    default: return "Unknown error";
    }
}
}   // namespace

// A libcurl error goes first, since there may be no server status to go by then; iErrorCode counts
// only when iCurlError is 0 and is read by protocol. An iCurlError of 7 gives the connection text
// with the network hint, 0 with 404 and PROTOCOL_HTTP gives "Not Found", and 0 with 550 and
// PROTOCOL_FTP the text of the FTP table.
wxString CThreadHelper::GetErrorText(int iCurlError, long iErrorCode, PROTOCOL_TYPE ProtocolType)
{
    switch (iCurlError)
    {
    case 0: break;
    case 5: return wxGetTranslation("Unable to resolve the proxy. Verify that your proxy settings are correct.");
    case 6: return wxGetTranslation("Unable to resolve the host.") + NetworkHint();
    case 7: return wxGetTranslation("Unable to connect to the server.") + NetworkHint();
    case 35: return wxGetTranslation("Secure connection (SSL) to the server failed.") + NetworkHint();
    default: return CurlText(iCurlError);
    }
    switch (ProtocolType)
    {
    case PROTOCOL_HTTP:
    case PROTOCOL_WEBDAV: return HttpText(iErrorCode);
    case PROTOCOL_FTP: return FtpText(iErrorCode);
    // Without the protocol a status has no fixed meaning, as the two tables differ, so no number
    // is looked up.
    case PROTOCOL_UNKNOWN: break;
    }
    return "Unknown error";
}
