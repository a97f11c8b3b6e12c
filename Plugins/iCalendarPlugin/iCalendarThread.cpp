#include "Plugins/iCalendarPlugin/iCalendarThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <malloc.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libical/ical.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "Plugins/Common/API.h"
#include "Plugins/iCalendarPlugin/iCalendarFile.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"
#include "Plugins/iCalendarPlugin/MonitorThread.h"

namespace
{
std::function<void()> c_BeforeReplaceHook;

struct CIcalFree
{
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
typedef std::unique_ptr<icalcomponent, CIcalFree> CIcalPtr;

// Parses the items of a file on helper threads and makes each ready for the store there
// (Toskavelin_PrepareComponent) while the reading thread takes them in file order. The parsing
// begins while the reading thread still splits the file: each event or task that its END
// closes is passed in (Found) and parsed with the next ones, a block at a time. The making
// ready waits until the split is done and the file's zones are known (Start), and takes the
// items the split kept, a block of them at a time; an item found but not kept (its calendar
// was never closed) is dropped unread. From the start on, an item not parsed yet is parsed
// where it is made ready, so its tree is still in the cache when it is read again. A file of
// fewer than two blocks, and any file on a single core, is read by the reading thread itself,
// without helpers. A quit request stops the helpers after the item at hand; they are joined
// before the object goes.
class CChildParser
{
public:
    struct Job
    {
        size_t calendar;
        size_t child;
    };
    // A parsed child: made ready for the store, or only parsed (an overridden occurrence, which
    // is staged after the other items); neither when libical could not read it.
    struct Parsed
    {
        CPreparedComponent prepared;
        CIcalPtr component;
        explicit operator bool() const { return prepared || component; }
    };

    // bytes: the text the file is parsed from, which the found children's spans point into.
    CChildParser(const std::string& bytes, CCalendarHandler* handler, std::function<bool()> shouldQuit)
        : m_Bytes(bytes), m_Handler(handler), m_ShouldQuit(std::move(shouldQuit))
    {
    }
    ~CChildParser()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_all();
        m_Ready.notify_all();
        for (std::thread& helper : m_Helpers)
            helper.join();
    }
    CChildParser(const CChildParser&) = delete;
    CChildParser& operator=(const CChildParser&) = delete;

    // During the split: an event or a task that its END has closed, in file order.
    void Found(const CiCalendarFile::Child& child)
    {
        if (!m_Filling)
        {
            m_Filling = std::make_unique<CFoundBlock>();
            m_Filling->children.reserve(c_BlockSize);
        }
        m_Filling->children.push_back({child.span, child.kind == "VTODO", nullptr});
        if (m_Filling->children.size() == c_BlockSize)
            Publish();
    }

    // After the split, the zones known: the file's items to take, in file order (those found
    // among them are taken as parsed).
    void Start(const CiCalendarFile& file, const std::vector<Job>& jobs)
    {
        Publish();
        m_File = &file;
        m_Jobs = jobs;
        m_Results.resize(jobs.size());
        m_Done.assign((jobs.size() + c_BlockSize - 1) / c_BlockSize, false);
        // Which found child each job is: the jobs are those found, less the ones dropped.
        m_FoundAt.assign(jobs.size(), CFoundAt());
        size_t block = 0, at = 0;
        for (size_t index = 0; index < jobs.size(); ++index)
        {
            const CiCalendarFile::Span& span = file.GetChild(jobs[index].calendar, jobs[index].child).span;
            while (block < m_Found.size())
            {
                const std::vector<CFound>& found = m_Found[block]->children;
                if (at == found.size())
                {
                    ++block;
                    at = 0;
                }
                else if (found[at].span.begin < span.begin)
                    ++at;
                else
                {
                    if (found[at].span.begin == span.begin && found[at].span.end == span.end)
                        m_FoundAt[index] = {block, at};
                    break;
                }
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Started = true;
        }
        if (jobs.size() >= 2 * c_BlockSize)
            StartHelpers();
        m_Wake.notify_all();
    }

    // The parsed child of job `index` (empty when libical could not read it, or on a quit).
    Parsed Take(size_t index)
    {
        if (m_Helpers.empty())
            return Prepare(index);
        const size_t block = index / c_BlockSize;
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The quit flag is set without a signal to this object, so the wait looks again now and then.
        while (!m_Done[block] && !m_ShouldQuit())
            m_Ready.wait_for(lock, std::chrono::milliseconds(20));
        if (!m_Done[block])
            return Parsed();
        return std::move(m_Results[index]);
    }

private:
    static constexpr size_t c_BlockSize = 128;
    static constexpr unsigned c_MaxHelpers = 6;
    static constexpr size_t c_None = static_cast<size_t>(-1);

    struct CFound
    {
        CiCalendarFile::Span span;
        bool todo;
        icalcomponent* component;   // parsed, until a job takes it
    };
    struct CFoundBlock
    {
        std::vector<CFound> children;
        bool claimed = false;   // guarded by m_Mutex, as is parsed
        bool parsed = false;
        ~CFoundBlock()
        {
            for (CFound& found : children)
                if (found.component)
                    icalcomponent_free(found.component);
        }
    };
    struct CFoundAt
    {
        size_t block = c_None;
        size_t index = 0;
    };

    // Hands the block being filled to the helpers (started with the first one).
    void Publish()
    {
        if (!m_Filling)
            return;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Found.push_back(std::move(m_Filling));
        }
        if (m_Found.size() >= 2)
            StartHelpers();
        m_Wake.notify_all();
    }

    // One helper for each core this process may run on beside the reading thread's (a process
    // bound to fewer cores than the machine has gets no more than it can run at once): none on
    // a single core, where helpers would only take turns with the reading thread.
    static unsigned HelperCount()
    {
        unsigned cores = std::thread::hardware_concurrency();
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0)
            cores = static_cast<unsigned>(CPU_COUNT(&set));
        return std::min<unsigned>(c_MaxHelpers, cores > 1 ? cores - 1 : 0);
    }

    void StartHelpers()
    {
        if (!m_Helpers.empty())
            return;
        for (unsigned i = 0; i < m_HelperCount; ++i)
            m_Helpers.emplace_back([this] { Run(); });
    }

    static icalcomponent* ParseFound(const std::string& bytes, const CFound& found)
    {
        return CiCalendarFile::ParseText(bytes.substr(found.span.begin, found.span.end - found.span.begin),
                                         found.todo ? "VTODO" : "VEVENT");
    }

    Parsed Prepare(size_t index)
    {
        const Job& job = m_Jobs[index];
        Parsed parsed;
        const CFoundAt at = m_FoundAt[index];
        if (at.block == c_None)
            parsed.component.reset(m_File->ParseChild(job.calendar, job.child));
        else
        {
            CFoundBlock& block = *m_Found[at.block];
            bool parsedEarly = false;
            {
                // Parsed by a helper, or being parsed; never claimed only without helpers.
                std::unique_lock<std::mutex> lock(m_Mutex);
                while (block.claimed && !block.parsed && !m_Stop)
                    m_Ready.wait(lock);
                parsedEarly = block.parsed;
            }
            CFound& found = block.children[at.index];
            parsed.component.reset(parsedEarly ? std::exchange(found.component, nullptr) : ParseFound(m_Bytes, found));
        }
        if (parsed.component && !m_File->GetChild(job.calendar, job.child).hasRecurrenceId)
            parsed.prepared = Toskavelin_PrepareComponent(parsed.component.release(), m_Handler, 0);
        return parsed;
    }

    void Run()
    {
        // While the split goes on: the children found, a block at a time.
        for (;;)
        {
            CFoundBlock* block = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                while (!m_Stop && !m_Started && m_NextFound == m_Found.size())
                    m_Wake.wait(lock);
                if (m_Stop)
                    return;
                if (m_Started)
                    break;   // the rest are parsed as they are made ready
                block = m_Found[m_NextFound++].get();
                block->claimed = true;
            }
            for (CFound& found : block->children)
            {
                if (m_Stop || m_ShouldQuit())
                    break;
                found.component = ParseFound(m_Bytes, found);
            }
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                block->parsed = true;
            }
            m_Ready.notify_all();
        }
        // Then the items kept, made ready for the store.
        for (;;)
        {
            const size_t block = m_NextBlock++;
            if (block >= m_Done.size())
                return;
            const size_t end = std::min(m_Jobs.size(), (block + 1) * c_BlockSize);
            for (size_t index = block * c_BlockSize; index < end; ++index)
            {
                if (m_Stop || m_ShouldQuit())
                    return;
                m_Results[index] = Prepare(index);
            }
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Done[block] = true;
            }
            m_Ready.notify_all();
        }
    }

    const std::string& m_Bytes;
    const unsigned m_HelperCount = HelperCount();
    CCalendarHandler* m_Handler;
    std::function<bool()> m_ShouldQuit;
    std::unique_ptr<CFoundBlock> m_Filling;           // the reading thread's, until published
    std::vector<std::unique_ptr<CFoundBlock>> m_Found;   // grows under m_Mutex until Start
    size_t m_NextFound = 0;                           // guarded by m_Mutex
    bool m_Started = false;                           // guarded by m_Mutex
    // Set by Start before the helpers go on to them.
    const CiCalendarFile* m_File = nullptr;
    std::vector<Job> m_Jobs;
    std::vector<CFoundAt> m_FoundAt;
    std::vector<Parsed> m_Results;   // each written by one helper before its block is done
    std::vector<bool> m_Done;        // guarded by m_Mutex
    std::atomic<size_t> m_NextBlock{0};
    std::atomic<bool> m_Stop{false};   // set under m_Mutex
    std::mutex m_Mutex;
    std::condition_variable m_Wake;    // a block found, the start, the stop
    std::condition_variable m_Ready;   // a block parsed or made ready
    std::vector<std::thread> m_Helpers;
};

bool FileExists(const wxString& path)
{
    struct stat st;
    return ::stat(path.fn_str(), &st) == 0;
}

// Something other than a regular file (a folder, a FIFO, a device) lies at the path.
bool IsOtherThanFile(const wxString& path)
{
    struct stat st;
    return ::stat(path.fn_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Whether the calendar file may be rewritten: access(2) answers yes to root for any file, so the
// file's own mode counts too; a file nobody may write (0444) is the user saying "read only".
bool IsWritableFile(const wxString& path)
{
    struct stat st;
    if (::stat(path.fn_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.fn_str(), W_OK) == 0;
}

int64_t FileSize(const wxString& path)
{
    struct stat st;
    return ::stat(path.fn_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Removes every X-LIC-ERROR from the component and its children.
void RemoveErrorProperties(icalcomponent* component)
{
    std::vector<icalproperty*> found;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY))
        found.push_back(p);
    for (icalproperty* p : found)
    {
        icalcomponent_remove_property(component, p);
        icalproperty_free(p);
    }
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        RemoveErrorProperties(c);
}

bool HasRecurrenceId(icalcomponent* component)
{
    return icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

bool SameRecurrenceId(icalcomponent* a, icalcomponent* b)
{
    const bool ra = HasRecurrenceId(a), rb = HasRecurrenceId(b);
    if (ra != rb)
        return false;
    if (!ra)
        return true;
    return icaltime_compare(icalcomponent_get_recurrenceid(a), icalcomponent_get_recurrenceid(b)) == 0;
}

bool IsItemKind(const std::string& kind)
{
    return kind == "VEVENT" || kind == "VTODO" || kind == "VJOURNAL";
}

// An item's UID as the file gives it back once written (CiCalendarFile::StoredUid).
wxString StoredUid(const wxString& uid)
{
    return wxString::FromUTF8(CiCalendarFile::StoredUid(std::string(uid.utf8_str())).c_str());
}

// The TZID parameter text of the first of DTSTART, DTEND and DUE that has one.
wxString TzidParameter(icalcomponent* component)
{
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY})
        if (icalproperty* p = icalcomponent_get_first_property(component, kind))
            if (icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
                return CPluginHandler::ConvertString(icalparameter_get_tzid(tzid));
    return wxString();
}

// A name that is safe as one file name: separators and NUL become "_".
wxString SafeFileNamePart(const wxString& text)
{
    wxString safe = text;
    safe.Replace("/", "_");
    safe.Replace("\\", "_");
    safe.Replace(wxString(wxUniChar(0)), "_");
    if (safe == "." || safe == "..")
        safe = "_";
    return safe;
}
}   // namespace

CiCalendarThread::CiCalendarThread(CiCalendarHandler* handler, iCalendarSettings* settings)
    : wxThread(wxTHREAD_JOINABLE), m_Handler(handler), m_Settings(settings)
{
    // A local file never waits for, or holds up, the network sources.
    m_UsesTransferLock = false;
}

CiCalendarThread::~CiCalendarThread()
{
    delete m_Settings;
}

void CiCalendarThread::SetBeforeReplaceHook(std::function<void()> hook)
{
    c_BeforeReplaceHook = std::move(hook);
}

wxThread::ExitCode CiCalendarThread::Entry()
{
    // The loop ends with the changes still queued written to the file.
    return HandleOperations(m_Handler, 0, false);
}

uint32_t CiCalendarThread::Initialize(COffline*, bool)
{
    return SOURCE_RESULT_OK;
}

uint32_t CiCalendarThread::Finalize()
{
    return SOURCE_RESULT_OK;
}

uint32_t CiCalendarThread::WriteItems(icalcomponent*, COffline*, bool)
{
    return SOURCE_RESULT_FAILED;
}

uint32_t CiCalendarThread::RemoveItems(icalcomponent*)
{
    return SOURCE_RESULT_FAILED;
}

wxString CiCalendarThread::GetFilePath() const
{
    wxString path = CiCalendarHandler::NormalizePath(CiCalendarHandler::GetAbsolutePath(m_Settings->filename));
    // A link is followed (also to a file that does not exist yet), so the file it points to is
    // changed and the link stays a link.
    for (int hops = 0; hops < 8 && !path.empty(); ++hops)
    {
        struct stat st;
        if (::lstat(path.fn_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.fn_str(), target, sizeof(target) - 1);
        if (length <= 0)
            break;
        target[length] = 0;
        wxString next(target, *wxConvFileName);
        if (!next.StartsWith("/"))
            next = CiCalendarHandler::GetFolder(path) + "/" + next;
        path = CiCalendarHandler::NormalizePath(next);
    }
    return path;
}

void CiCalendarThread::ReportAll(const CIcalComponentArray& components, uint32_t result)
{
    // A change kept for the next try is told "not written" at its first try only.
    for (icalcomponent* component : components)
        if (component)
            ReportWritten(m_Handler->GetName(), result, CPluginHandler::GetGuid(component));
}

void CiCalendarThread::PostError(const wxString& detail)
{
    Toskavelin_ReportProblem(m_Handler->GetName(), CALENDAR_PROBLEM_WRITE, wxGetTranslation("Write error!") + "\n" + detail,
                             wxOK | wxICON_ERROR);
}

uint32_t CiCalendarThread::Outcome(bool written)
{
    if (written)
    {
        Toskavelin_ClearProblems(m_Handler->GetName(), CALENDAR_PROBLEM_WRITE);
        return SOURCE_RESULT_OK;
    }
    // A full disk, a folder that is not there yet, a file that cannot be replaced: the change
    // stays first in the queue and is tried again with the loop's next attempt.
    m_Handler->Log(2, "The change could not be written to the file; it is kept and written again later.");
    return SOURCE_RESULT_NO_CONNECTION;
}

wxString CiCalendarThread::OpenFailureText(bool forWrite) const
{
    wxString text = wxString::Format(wxGetTranslation("Unable to open file \"%s\" for writing."), m_Settings->filename);
    if (forWrite && GetFilePath().Lower().Find("program files") != wxNOT_FOUND)
        text += "\n" + wxGetTranslation("The calendar file cannot be stored to the Program Files folder.") + "\n" +
                wxGetTranslation("You should move the file e.g. to your Documents folder.");
    return text;
}

// ---- Reading --------------------------------------------------------------------------------

uint32_t CiCalendarThread::ReadItems(COffline*, const icaltimetype&, bool)
{
    // Once the read's own memory is freed (the file's text and index, the parsers' working
    // memory), what the C library keeps of it in its free lists goes back to the system.
    struct CGiveBack
    {
        ~CGiveBack() { malloc_trim(0); }
    } giveBack;
    const wxString path = GetFilePath();
    m_Handler->LogArgs(8, "Reading the file \"%s\"", path);
    if (path.empty() || !FileExists(path))
    {
        m_Handler->LogArgs(2, "The file \"%s\" does not exist.", path.empty() ? m_Settings->filename : path);
        return SOURCE_RESULT_FAILED;
    }
    std::string bytes;
    if (!CiCalendarHandler::ReadFileBytes(path, bytes))
    {
        m_Handler->LogArgs(1, "Unable to open file \"%s\" for reading.", path);
        return SOURCE_RESULT_FAILED;
    }
    // The items are parsed by helper threads as the split of the file finds them, and made
    // ready for the store there once the zones of every calendar of the file are known; this
    // thread hands them over in file order, a calendar's overridden occurrences after its
    // other items.
    CiCalendarFile file;
    CChildParser parser(bytes, m_Handler, [this] { return ShouldQuit(); });
    std::string error;
    const bool readable = file.Parse(bytes, error, [&](const CiCalendarFile::Child& child) {
        if (child.kind == "VEVENT" || child.kind == "VTODO")
            parser.Found(child);
    });
    if (!readable)
    {
        m_Handler->LogArgs(1, "The file \"%s\" is not a valid iCalendar file: %s. No items are read from it.", path,
                           wxString::FromUTF8(error.c_str()));
        return SOURCE_RESULT_FAILED;
    }
    // Read as other programs read it: what cannot be read is named and skipped, and stays in
    // the file as it is.
    for (const std::string& warning : file.GetWarnings())
        m_Handler->LogArgs(2, "The file \"%s\": %s.", path, wxString::FromUTF8(warning.c_str()));
    const auto unreadable = [&](size_t c, size_t i) {
        const CiCalendarFile::Child& child = file.GetChild(c, i);
        m_Handler->LogArgs(2, "The file \"%s\": the %S (line %i) could not be read: it is kept as it is and not read.",
                           path, child.kind.c_str(), static_cast<int>(child.line));
    };
    std::vector<CChildParser::Job> jobs;
    for (size_t c = 0; c < file.GetCalendarCount(); ++c)
        for (size_t i = 0; i < file.GetChildCount(c); ++i)
        {
            const CiCalendarFile::Child& child = file.GetChild(c, i);
            if (child.damaged)
                continue;
            if (child.kind == "VEVENT" || child.kind == "VTODO")
                jobs.push_back({c, i});
            else if (child.kind == "VTIMEZONE")
            {
                if (icalcomponent* zone = file.ParseChild(c, i))
                    Toskavelin_AddTimeZone(zone);
                else
                    unreadable(c, i);
            }
        }
    Toskavelin_ExpectComponents(m_Handler, jobs.size());
    parser.Start(file, jobs);
    int events = 0, todos = 0;
    size_t next = 0;
    for (size_t c = 0; c < file.GetCalendarCount() && !ShouldQuit(); ++c)
    {
        std::vector<std::pair<std::string, CIcalPtr>> exceptions;
        for (; next < jobs.size() && jobs[next].calendar == c; ++next)
        {
            if (ShouldQuit())
                break;
            const CiCalendarFile::Child& child = file.GetChild(c, jobs[next].child);
            CChildParser::Parsed parsed = parser.Take(next);
            if (!parsed)
            {
                if (ShouldQuit())
                    break;
                unreadable(c, jobs[next].child);
                continue;
            }
            if (!parsed.prepared)
            {
                exceptions.emplace_back(child.kind, std::move(parsed.component));
                continue;
            }
            (child.kind == "VEVENT" ? events : todos)++;
            Toskavelin_AddPrepared(std::move(parsed.prepared));
        }
        for (auto& exception : exceptions)
        {
            (exception.first == "VEVENT" ? events : todos)++;
            Toskavelin_AddComponent(exception.second.release(), m_Handler, 0);
        }
        if (ShouldQuit())
            break;
    }
    m_Handler->LogArgs(4, "Read %i VEVENTs and %i VTODOs from file \"%s\"", events, todos, path);
    return SOURCE_RESULT_OK;
}

// ---- Writing --------------------------------------------------------------------------------

bool CiCalendarThread::PutComponent(CiCalendarFile& file, icalcomponent* component, const wxString& attachmentFolder,
                                    CIcalComponentArray& storeCopies)
{
    CIcalPtr item(icalcomponent_new_clone(component));
    RemoveErrorProperties(item.get());
    wxString uid = CPluginHandler::GetGuid(item.get());
    if (uid.empty())
    {
        // Without a UID the item could never be found again; it gets one.
        Toskavelin_CreateGUID(uid);
        icalcomponent_set_uid(item.get(), uid.utf8_str());
        icalcomponent_set_uid(component, uid.utf8_str());
    }
    // The file keeps the UID as its writer leaves it: the child is found by that.
    const wxString storedUid = StoredUid(uid);
    icaltimezone* zone = Toskavelin_CheckForTimeZone(item.get());
    const char* zoneTzid = zone ? icaltimezone_get_tzid(zone) : nullptr;
    const wxString parameterTzid = TzidParameter(item.get());
    icalcomponent* zoneComponent = zone ? icaltimezone_get_component(zone) : nullptr;
    bool zoneFound = false;
    size_t matchCalendar = 0, matchChild = 0;
    bool found = false;
    CIcalPtr oldVersion;
    for (size_t c = 0; c < file.GetCalendarCount() && !found; ++c)
    {
        if (zoneComponent && zoneTzid && !zoneFound)
            zoneFound = file.HasTimeZone(c, zoneTzid) ||
                        (!parameterTzid.empty() && file.HasTimeZone(c, std::string(parameterTzid.utf8_str())));
        for (size_t i = 0; i < file.GetChildCount(c) && !found; ++i)
        {
            const CiCalendarFile::Child& child = file.GetChild(c, i);
            if (child.removed || child.damaged || !IsItemKind(child.kind) || child.uid.empty() ||
                !wxString::FromUTF8(child.uid.c_str()).IsSameAs(storedUid, false))
                continue;
            if (child.hasRecurrenceId != HasRecurrenceId(item.get()))
                continue;
            // A component that cannot be read is never rewritten: it stays as it is.
            CIcalPtr parsed(file.ParseChild(c, i));
            if (!parsed)
                continue;
            // The master and each overridden occurrence are matched on their own.
            if (child.hasRecurrenceId && !SameRecurrenceId(parsed.get(), item.get()))
                continue;
            found = true;
            matchCalendar = c;
            matchChild = i;
            oldVersion = std::move(parsed);
        }
    }
    if (!found && file.GetCalendarCount() == 0)
        file.AddCalendar(CiCalendarHandler::GetHeaderLines());
    bool changed = false;
    const bool attached = UpdateAttachment(attachmentFolder, oldVersion.get(), item.get(), changed);
    if (found)
        file.ReplaceChild(matchCalendar, matchChild, item.get());
    else
        file.AppendChild(0, item.get());
    if (zoneComponent && zoneTzid && !zoneFound)
    {
        CIcalPtr vtimezone(icalcomponent_new_clone(zoneComponent));
        // The file names the zone as the item does.
        if (!parameterTzid.empty() && parameterTzid != wxString::FromUTF8(zoneTzid))
            if (icalproperty* tzid = icalcomponent_get_first_property(vtimezone.get(), ICAL_TZID_PROPERTY))
                icalproperty_set_tzid(tzid, parameterTzid.utf8_str());
        file.AddTimeZone(0, vtimezone.get());
    }
    if (changed)
        storeCopies.push_back(icalcomponent_new_clone(item.get()));
    return attached;
}

CiCalendarThread::eRewrite CiCalendarThread::RewriteFile(const wxString& path,
                                                         const std::function<void(CiCalendarFile&)>& change,
                                                         std::string& parseError)
{
    const wxString workingCopy = path + "-bak";
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const CMonitorThread::FileState before = CMonitorThread::ReadState(path);
        std::string bytes;
        if (before.size >= 0 && !CiCalendarHandler::ReadFileBytes(path, bytes))
            return REWRITE_READ_FAILED;
        CiCalendarFile file;
        if (!file.Parse(bytes, parseError))
            return REWRITE_INVALID;
        change(file);
        m_Handler->LogArgs(16, "Writing data to backup file: %s", workingCopy);
        if (c_BeforeReplaceHook)
            c_BeforeReplaceHook();
        const std::string output = file.Serialize();
        // The new contents must read back with the same calendars and components, the broken
        // ones where they were: a write never leaves a file that reads differently.
        CiCalendarFile check;
        std::string checkError;
        const bool readsBack = check.Parse(output, checkError);
        if (!readsBack || check.DescribeLayout() != file.DescribeLayout())
        {
            if (readsBack)
                checkError = "its components are not those that were written";
            m_Handler->LogArgs(1, "The changed calendar \"%s\" could not be read back (%s); the file is left as it was.",
                               path, wxString::FromUTF8(checkError.c_str()));
            return REWRITE_WRITE_FAILED;
        }
        if (file.IsConverted())
            m_Handler->LogArgs(2, "The file \"%s\" was not UTF-8 text; it is written as UTF-8.", path);
        wxString step;
        if (CiCalendarHandler::ReplaceFile(path, workingCopy, output, step,
                                           [&] { return CMonitorThread::ReadState(path) == before; }))
        {
            if (attempt > 0)
                Toskavelin_ReloadComponents(m_Handler->GetName());
            return REWRITE_OK;
        }
        if (step != "refused")
            return step == "write" ? REWRITE_WRITE_FAILED : REWRITE_REPLACE_FAILED;
        m_Handler->LogArgs(4, "The file \"%s\" was changed by another program while it was written; writing again.", path);
    }
    return REWRITE_REPLACE_FAILED;
}

void CiCalendarThread::PostRewriteError(eRewrite result, const wxString& path, bool forWrite)
{
    switch (result)
    {
    case REWRITE_OK:
        break;
    case REWRITE_READ_FAILED:
    case REWRITE_WRITE_FAILED:
        PostError(wxString::Format(wxGetTranslation("Unable to make a temporary copy of the file \"%s\"."), path));
        break;
    case REWRITE_INVALID:
        PostError(OpenFailureText(forWrite));
        break;
    case REWRITE_REPLACE_FAILED:
        PostError(wxString::Format(wxGetTranslation("Unable to replace the file \"%s\"."), path));
        break;
    }
}

uint32_t CiCalendarThread::WriteItems(const CIcalComponentArray& components, COffline*, bool)
{
    const auto started = std::chrono::steady_clock::now();
    const wxString path = GetFilePath();
    m_Handler->LogArgs(16, "Writing %s", m_Settings->filename);
    m_Handler->LogArgs(16, "File size: %i", static_cast<int>(FileSize(path) & 0xFFFFFFFF));
    if (path.empty() || IsOtherThanFile(path) || (FileExists(path) && !IsWritableFile(path)))
    {
        PostError(OpenFailureText(true));
        // Without a file name no write can ever work; a file may become writable.
        const uint32_t outcome = path.empty() ? SOURCE_RESULT_FAILED : Outcome(false);
        ReportAll(components, outcome);
        return outcome;
    }
    if (!wxFileName::DirExists(CiCalendarHandler::GetFolder(path)))
    {
        PostError(wxString::Format(wxGetTranslation("The path to the calendar file \"%s\" does not exits. Go to "
                                                    "Options->Calendars and verify that the location of the file is correctly set."),
                                   m_Settings->filename));
        // The folder may be on a drive that is not mounted yet.
        const uint32_t outcome = Outcome(false);
        ReportAll(components, outcome);
        return outcome;
    }
    CMonitorThread* monitor = m_Handler->GetMonitorThread();
    if (monitor)
        monitor->Disable();

    const wxString attachmentFolder = path + "-attachments";
    bool attachmentsOk = true;
    CIcalComponentArray storeCopies;
    auto clearCopies = [&storeCopies] {
        for (icalcomponent* copy : storeCopies)
            icalcomponent_free(copy);
        storeCopies.clear();
    };
    std::string error;
    m_Handler->Log(16, "Making backup of the original file.");
    const eRewrite result = RewriteFile(path, [&](CiCalendarFile& file) {
        clearCopies();
        attachmentsOk = true;
        m_Handler->LogArgs(16, "Writing %i components.", static_cast<int>(components.size()));
        for (icalcomponent* component : components)
            if (component && !PutComponent(file, component, attachmentFolder, storeCopies))
                attachmentsOk = false;
        if (file.GetCalendarCount() > 0)
        {
            file.RemoveErrorProperties(0);
            if (!m_Handler->GetName().empty())
                file.SetCalendarName(0, std::string(m_Handler->GetName().utf8_str()));
        }
        m_Handler->Log(16, "Writing the file.");
    }, error);
    if (result == REWRITE_INVALID)
        // Writing into a file that is not understood could destroy what it holds.
        m_Handler->LogArgs(1, "The file \"%s\" is not a valid iCalendar file: %s. Nothing is written to it.", path,
                           wxString::FromUTF8(error.c_str()));
    PostRewriteError(result, path, true);
    if (result == REWRITE_OK)
    {
        m_Handler->Log(16, "All is ok");
        // The store learns the rewritten attachment references only once they are in the file.
        for (icalcomponent* copy : storeCopies)
            Toskavelin_AddComponent(copy, m_Handler, 0x12);
        storeCopies.clear();
    }
    clearCopies();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    m_Handler->LogArgs(16, "Done: %i", static_cast<int>(elapsed.count()));
    if (monitor)
        monitor->Enable();
    const uint32_t outcome = Outcome(result == REWRITE_OK);
    // Written without an attachment: not sent again, but not written as the editor saved it.
    ReportAll(components, outcome == SOURCE_RESULT_OK && !attachmentsOk ? SOURCE_RESULT_FAILED : outcome);
    return outcome;
}

uint32_t CiCalendarThread::RemoveItems(const CIcalComponentArray& components)
{
    const wxString path = GetFilePath();
    const bool exists = !path.empty() && FileExists(path);
    if (path.empty() || IsOtherThanFile(path) || (exists && !IsWritableFile(path)))
    {
        PostError(OpenFailureText(false));
        const uint32_t outcome = path.empty() ? SOURCE_RESULT_FAILED : Outcome(false);
        ReportAll(components, outcome);
        return outcome;
    }
    // A removal from a file that is not there creates it empty, as a write would create it.
    CMonitorThread* monitor = m_Handler->GetMonitorThread();
    if (monitor)
        monitor->Disable();
    const wxString attachmentFolder = path + "-attachments";
    // Attachment copies are deleted only once the file no longer names them.
    CIcalComponentArray removed;
    auto clearRemoved = [&removed] {
        for (icalcomponent* old : removed)
            icalcomponent_free(old);
        removed.clear();
    };
    std::string error;
    std::set<wxString> kept;   // UIDs (lower case) with a component that could not be removed
    const eRewrite result = RewriteFile(path, [&](CiCalendarFile& file) {
        clearRemoved();
        kept.clear();
        m_Handler->LogArgs(16, "Deleting %i components.", static_cast<int>(components.size()));
        for (icalcomponent* component : components)
        {
            const wxString uid = component ? CPluginHandler::GetGuid(component) : wxString();
            if (uid.empty())
                continue;
            const wxString storedUid = StoredUid(uid);
            const bool onlyOccurrence = HasRecurrenceId(component);
            for (size_t c = 0; c < file.GetCalendarCount(); ++c)
            {
                for (size_t i = 0; i < file.GetChildCount(c); ++i)
                {
                    const CiCalendarFile::Child& child = file.GetChild(c, i);
                    if (child.removed || child.damaged || !IsItemKind(child.kind) || child.uid.empty() ||
                        !wxString::FromUTF8(child.uid.c_str()).IsSameAs(storedUid, false))
                        continue;
                    // A component that cannot be read stays as it is.
                    CIcalPtr old(file.ParseChild(c, i));
                    if (!old)
                        continue;
                    // Removing the master removes every occurrence; removing one overridden
                    // occurrence leaves the rest of the series.
                    if (onlyOccurrence && !SameRecurrenceId(old.get(), component))
                        continue;
                    if (!file.RemoveChild(c, i))
                    {
                        m_Handler->LogArgs(1, "The file \"%s\": the %S (line %i) is not removed: the broken item "
                                              "before it would take in the rest of the calendar.",
                                           path, child.kind.c_str(), static_cast<int>(child.line));
                        kept.insert(uid.Lower());
                        continue;
                    }
                    removed.push_back(old.release());
                }
            }
        }
    }, error);
    if (result == REWRITE_INVALID)
        m_Handler->LogArgs(1, "The file \"%s\" is not a valid iCalendar file: %s. Nothing is removed from it.", path,
                           wxString::FromUTF8(error.c_str()));
    PostRewriteError(result, path, false);
    if (result == REWRITE_OK)
        for (icalcomponent* old : removed)
            RemoveAttachments(attachmentFolder, old);
    clearRemoved();
    if (monitor)
        monitor->Enable();
    const uint32_t outcome = Outcome(result == REWRITE_OK);
    // A removal that was refused would be refused again: it is reported, not tried again.
    for (icalcomponent* component : components)
        if (component)
        {
            const wxString uid = CPluginHandler::GetGuid(component);
            ReportWritten(m_Handler->GetName(),
                          outcome == SOURCE_RESULT_OK && kept.count(uid.Lower()) ? SOURCE_RESULT_FAILED : outcome, uid);
        }
    return outcome;
}

// ---- Attachments ----------------------------------------------------------------------------

bool CiCalendarThread::UpdateAttachment(const wxString& folder, icalcomponent* oldVersion, icalcomponent* newVersion,
                                        bool& changed)
{
    changed = false;
    const wxString oldValue = CiCalendarHandler::GetAttachValue(oldVersion);
    const wxString newValue = CiCalendarHandler::GetAttachValue(newVersion);
    if (oldValue == newValue)
        return true;
    const wxString attachmentFolder = CiCalendarHandler::NormalizePath(folder);
    const wxString oldPath = CiCalendarHandler::NormalizePath(CiCalendarHandler::AttachmentToPath(oldValue));
    const wxString newPath = CiCalendarHandler::NormalizePath(CiCalendarHandler::AttachmentToPath(newValue));
    const bool newInFolder = !newPath.empty() && CiCalendarHandler::GetFolder(newPath) == attachmentFolder;
    if (oldVersion && !oldPath.empty() && CiCalendarHandler::GetFolder(oldPath) == attachmentFolder && !newInFolder)
        RemoveAttachments(folder, oldVersion);
    if (newValue.empty() || newPath.empty())
        return true;   // nothing attached, or not a local file: the reference stays as it is
    if (!newInFolder && !CiCalendarHandler::IsPickedAttachment(newPath))
    {
        Toskavelin_Log(2, (wxString("The attachment is not copied, it is neither a file the user picked nor in the "
                                    "calendar's attachment folder: ") + newPath).wc_str());
        return true;
    }
    const wxString uid = CPluginHandler::GetGuid(newVersion);
    const wxString name = CiCalendarHandler::GetPlainAttachmentName(wxFileName(newPath).GetFullName());
    const wxString target = attachmentFolder + "/" + SafeFileNamePart(name) + "~" + SafeFileNamePart(uid);
    bool result = true;
    if (!wxFileName::DirExists(attachmentFolder) && !wxFileName::Mkdir(attachmentFolder, 0777))
    {
        Toskavelin_Log(2, (wxString("Unable to create the attachment folder: ") + attachmentFolder).wc_str());
        CPluginHandler::RemoveProperty(newVersion, ICAL_ATTACH_PROPERTY);
        result = false;
    }
    else if (newPath != target)
    {
        bool copied = false;
        if (wxFileName::FileExists(newPath))
        {
            wxLogNull quiet;
            copied = wxCopyFile(newPath, target, true);
        }
        if (!copied)
        {
            Toskavelin_Log(2, (wxString("Failed to copy ") + newPath + " to " + target).wc_str());
            CPluginHandler::RemoveProperty(newVersion, ICAL_ATTACH_PROPERTY);
            result = false;
        }
    }
    if (result)
        CPluginHandler::SetProperty(newVersion, ICAL_ATTACH_PROPERTY, CiCalendarHandler::PathToAttachment(target));
    changed = true;
    return result;
}

void CiCalendarThread::RemoveAttachments(const wxString& folder, icalcomponent* component)
{
    const wxString attachmentFolder = CiCalendarHandler::NormalizePath(folder);
    const wxString suffix = "~" + SafeFileNamePart(CPluginHandler::GetGuid(component));
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_ATTACH_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_ATTACH_PROPERTY))
    {
        icalattach* attach = icalproperty_get_attach(p);
        if (!attach || !icalattach_get_is_url(attach))
            continue;
        const wxString value = CPluginHandler::ConvertString(icalattach_get_url(attach));
        if (!value.Left(5).IsSameAs("file:", false))
            continue;
        const wxString path = CiCalendarHandler::NormalizePath(CiCalendarHandler::AttachmentToPath(value));
        // Only this item's own copies in the folder are ever deleted.
        if (path.empty() || CiCalendarHandler::GetFolder(path) != attachmentFolder || !path.EndsWith(suffix))
        {
            Toskavelin_Log(2, (wxString("Attachment file doesn't point to the correct folder: ") + path).wc_str());
            continue;
        }
        if (wxFileName::FileExists(path) && !wxRemoveFile(path))
            Toskavelin_Log(2, (wxString("Failed to delete the attachment: ") + path).wc_str());
    }
}
