/*
 * Connects one calendar file to the program: it keeps the file's settings, starts and stops the
 * threads that work on it, and imports, exports and copies attachments. Settings come from the
 * config group, are edited through two rows and go back the same way; each change of file name
 * also updates the shared list of attachment folders. That list and the set of picked files are
 * shared by the handlers of the process under one mutex, and they decide which files an export or
 * an attachment copy may take. Import turns file bytes into components through CiCalendarFile, and
 * Export does the reverse, writing through ReplaceFile, which swaps in a finished working copy.
 * Paths are made absolute and normalised before they are compared, because the shared sets hold
 * only normalised paths.
 */
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libical/ical.h>
#include <wx/config.h>
#include <wx/convauto.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "Application/Core/Clock.h"
#include "Application/Core/RegularFile.h"
#include "Application/Core/TextEncoding.h"
#include "Application/Model/Util.h"
#include "Plugins/Common/API.h"
#include "Plugins/iCalendarPlugin/iCalendarFile.h"
#include "Plugins/iCalendarPlugin/iCalendarThread.h"
#include "Plugins/iCalendarPlugin/MonitorThread.h"

namespace
{
// Both numbers end up in the PRODID line, as "V1.15".
const int c_VersionMajor = 1;
const int c_VersionMinor = 15;

// Files the user picked as attachments, and the attachment folders of the configured
// calendars (a folder once per calendar that uses it).
std::mutex c_AttachmentMutex;   // guards both sets
std::set<wxString> c_PickedAttachments;
std::multiset<wxString> c_AttachmentFolders;

// Decides which bytes PathToAttachment writes as they are. "%" is not among them, so a literal
// percent sign becomes "%25" and reads back as itself; bytes above 127 are not either, so each
// byte of a UTF-8 sequence is escaped.
bool IsUnreservedPathByte(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr also finds the terminating NUL of the list, so a zero byte would count as a match
    // without the second test.
    return std::strchr("-._~!$&'()*+,;=:@/", c) != nullptr && c != 0;
}

// Value of one hex digit in either case, or -1 for any other character, which lets
// AttachmentToPath keep a malformed escape as plain text.
int HexValue(wxUniChar c)
{
    const int v = c.GetValue();
    if (v >= '0' && v <= '9')
        return v - '0';
    if (v >= 'a' && v <= 'f')
        return v - 'a' + 10;
    if (v >= 'A' && v <= 'F')
        return v - 'A' + 10;
    return -1;
}

// Sets the only ATTACH of the component to a URI value.
void SetAttach(icalcomponent* component, const wxString& value)
{
    CPluginHandler::SetProperty(component, ICAL_ATTACH_PROPERTY, value);
}

bool HasSuffixIgnoringCase(const wxString& text, const wxString& suffix)
{
    return text.length() >= suffix.length() && text.Right(suffix.length()).IsSameAs(suffix, false);
}
}   // namespace

// ---- Construction and settings --------------------------------------------------------------

CiCalendarHandler::CiCalendarHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
    : CPluginHandler(config, name, plugin)
{
    // The two rows are owned by this object and deleted in the destructor; the null after them
    // ends the array. Their order is fixed: GetSettings, SetSettings and Duplicate address them by
    // index.
    m_Settings[0] = new CalendarHandlerSetting();
    m_Settings[0]->name = "Filename";
    m_Settings[0]->type = SETTING_TYPE_FILEPATH;
    m_Settings[0]->bWizard = true;
    m_Settings[1] = new CalendarHandlerSetting();
    m_Settings[1]->name = "Monitor changes";
    m_Settings[1]->type = SETTING_TYPE_BOOL;
    m_Settings[1]->bWizard = false;
    m_Settings[2] = nullptr;
    ReadSettings();
    // Must follow ReadSettings, since the folder's name is derived from the file name read there.
    RegisterAttachmentFolder(true);
}

CCalendarHandler* CiCalendarHandler::Create(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CiCalendarHandler(config, name, plugin);
}

CiCalendarHandler::~CiCalendarHandler()
{
    // The threads were given a pointer to this handler, so they have to be gone before anything
    // they might use is released.
    StopThreads();
    RegisterAttachmentFolder(false);
    delete m_Settings[0];
    delete m_Settings[1];
}

// Moves this handler's single entry in the shared folder list: the old entry is taken out first,
// then the folder of the current file name is added if asked for. Calling it again after a change
// of file name is therefore enough, and calling it with false only withdraws. A calendar at
// "/h/cal.ics" registers "/h/cal.ics-attachments".
void CiCalendarHandler::RegisterAttachmentFolder(bool add)
{
    std::lock_guard<std::mutex> lock(c_AttachmentMutex);
    if (!m_RegisteredFolder.empty())
    {
        auto it = c_AttachmentFolders.find(m_RegisteredFolder);
        // Erasing through the iterator drops one copy only. Erasing by value would drop every
        // copy, and another calendar on the same file would lose its folder.
        if (it != c_AttachmentFolders.end())
            c_AttachmentFolders.erase(it);
        m_RegisteredFolder.clear();
    }
    // Only calendars of the settings file count; import, export and wizard handlers have no
    // file of their own.
    if (add && !m_Name.empty() && !IsTemporary() && !m_CurrentSettings.filename.empty())
    {
        const wxString folder = NormalizePath(GetAbsolutePath(m_CurrentSettings.filename) + "-attachments");
        if (!folder.empty())
        {
            m_RegisteredFolder = folder;
            c_AttachmentFolders.insert(folder);
        }
    }
}

CCalendarHandler* CiCalendarHandler::Duplicate()
{
    CiCalendarHandler* handler = new CiCalendarHandler(m_Config, m_Name, m_Plugin);
    handler->DuplicateData(this);
    // Copies the contents of the rows, not the pointers, so each handler deletes its own. The
    // count stops short of the null that ends the array.
    for (int i = 0; i < 2; ++i)
        *handler->m_Settings[i] = *m_Settings[i];
    return handler;
}

iCalendarSettings* CiCalendarHandler::DuplicateSettings() const
{
    return new iCalendarSettings(m_CurrentSettings);
}

wxString CiCalendarHandler::GetGroup() const
{
    // Keys are named relative to the root, where the settings path is between operations; a
    // name holding "/" stays one group.
    return m_Name.empty() ? m_Plugin : m_Plugin + "/" + CUtil::EncodeForIni(m_Name);
}

void CiCalendarHandler::ReadSettings()
{
    if (!m_Config)
        return;
    // Reading through keys with a path makes no empty group when the calendar has none.
    m_CurrentSettings.filename = m_Config->Read(GetGroup() + "/Filename", wxString());
    m_CurrentSettings.monitor = m_Config->ReadBool(GetGroup() + "/Monitor", false);
}

void CiCalendarHandler::WriteSettings()
{
    // A temporary handler leaves the config as it is, so its settings last only as long as the
    // object.
    if (!m_Config || IsTemporary())
        return;
    m_Config->Write(GetGroup() + "/Filename", m_CurrentSettings.filename);
    m_Config->Write(GetGroup() + "/Monitor", m_CurrentSettings.monitor);
}

// Refreshes the rows from the current settings before handing them out. The array stays the
// handler's own, so the caller must not free it.
CalendarHandlerSetting** CiCalendarHandler::GetSettings(bool)
{
    m_Settings[0]->strData = m_CurrentSettings.filename;
    m_Settings[1]->bData = m_CurrentSettings.monitor;
    return m_Settings;
}

// The argument only tells whether there is something to take over; the values are read from the
// handler's own rows, the array that GetSettings hands out. With null the current settings are
// written unchanged.
void CiCalendarHandler::SetSettings(CalendarHandlerSetting** rows)
{
    if (rows)
    {
        m_CurrentSettings.filename = m_Settings[0]->strData;
        m_CurrentSettings.monitor = m_Settings[1]->bData;
        RegisterAttachmentFolder(true);
    }
    WriteSettings();
}

wxString CiCalendarHandler::GetBackupFile()
{
    return m_CurrentSettings.filename;
}

wxString CiCalendarHandler::GetWizardDescription()
{
    return wxGetTranslation("Choose a file for the calendar.") + "\n\n" +
           wxGetTranslation("You can select an existing ics-file or type a new path name in which case a new file will "
                            "be created.");
}

wxString CiCalendarHandler::GetImportString()
{
    return wxGetTranslation("iCalendar files (*.ics)|*.ics|vCalendar files (*.vcs)|*.vcs");
}

wxString CiCalendarHandler::GetExportString()
{
    return wxGetTranslation("iCalendar files (*.ics)|*.ics");
}

wxString CiCalendarHandler::GetSuggestedName()
{
    // The name without folder and extension: "/h/Work.ics" gives "Work".
    return wxFileName(m_CurrentSettings.filename).GetName();
}

// ---- Threads --------------------------------------------------------------------------------

void CiCalendarHandler::Initialize(void*)
{
    m_Initialized = true;
    // The null test makes a second call harmless to a thread that already runs.
    if (m_Enabled && !m_IcalThread)
    {
        CiCalendarThread* thread = new CiCalendarThread(this, DuplicateSettings());
        const wxThreadError error = thread->Create();
        // Run is tried only after Create succeeded, so one error value covers both steps. The
        // member is set only for a thread that runs, which is what Read and StopThreads take a
        // non-null pointer to mean.
        const wxThreadError runError = error == wxTHREAD_NO_ERROR ? thread->Run() : error;
        if (runError != wxTHREAD_NO_ERROR)
        {
            LogArgs(1, "Unable to start the iCalendar thread (%i)", static_cast<int>(runError));
            delete thread;
        }
        else
            m_IcalThread = thread;
    }
    if (m_Enabled && !m_MonitorThread.load() && m_CurrentSettings.monitor)
        StartMonitor();
}

bool CiCalendarHandler::Read()
{
    // The request is queued before the thread is woken; woken first, it could find no work and go
    // back to waiting.
    const bool queued = CPluginHandler::Read();
    if (m_IcalThread)
        m_IcalThread->WakeForWork();
    return queued;
}

// Callers check beforehand that no monitor is running, because the pointer is simply overwritten
// here. On failure the thread object is deleted and the member stays as it was, so the calendar
// goes on without monitoring.
void CiCalendarHandler::StartMonitor()
{
    iCalendarSettings* settings = DuplicateSettings();
    // The monitor gets the absolute path, so it does not depend on the folder that a relative file
    // name is resolved against.
    settings->filename = GetAbsolutePath(m_CurrentSettings.filename);
    CMonitorThread* monitor = new CMonitorThread(this, settings);
    const wxThreadError error = monitor->Create();
    const wxThreadError runError = error == wxTHREAD_NO_ERROR ? monitor->Run() : error;
    if (runError != wxTHREAD_NO_ERROR)
    {
        LogArgs(1, "Unable to start the monitor thread (%i)", static_cast<int>(runError));
        delete monitor;
        return;
    }
    m_MonitorThread = monitor;
}

void CiCalendarHandler::SetEnabled(bool enabled)
{
    CCalendarHandler::SetEnabled(enabled);
    if (enabled)
    {
        // Before Initialize has run, enabling starts nothing here; Initialize then starts the
        // monitor itself if the setting asks for it.
        if (m_Initialized && !m_MonitorThread.load() && m_CurrentSettings.monitor)
            StartMonitor();
        return;
    }
    StopThreads();
    Toskavelin_SetTrayStatus(0, m_Name);
}

void CiCalendarHandler::StopThreads()
{
    // The sync thread goes first: it uses the monitor around its writes.
    if (m_IcalThread)
    {
        m_IcalThread->QuitThread(m_IcalThread);
        delete m_IcalThread;
        m_IcalThread = nullptr;
    }
    // The exchange takes the pointer out in one step, so whoever loads the member from then on
    // sees null while the monitor is being stopped and deleted.
    if (CMonitorThread* monitor = m_MonitorThread.exchange(nullptr))
    {
        monitor->QuitThread();
        delete monitor;
    }
}

// ---- Calendar header ------------------------------------------------------------------------

wxString CiCalendarHandler::GetProductId()
{
    return wxString::Format("-//Toskavelin/iCalendarPlugin V%i.%i//EN", c_VersionMajor, c_VersionMinor);
}

std::vector<std::string> CiCalendarHandler::GetHeaderLines()
{
    // One content line per entry, without line endings, as CiCalendarFile::AddCalendar takes them.
    return {"PRODID:" + std::string(GetProductId().utf8_str()), "VERSION:2.0", "METHOD:PUBLISH"};
}

// Rewrites the first X-WR-CALNAME in place, or adds one if the loop finds none, so repeated calls
// do not pile up properties. An unnamed handler leaves the calendar's own name alone.
void CiCalendarHandler::UpdateXCalName(icalcomponent* calendar) const
{
    if (m_Name.empty() || !calendar)
        return;
    for (icalproperty* p = icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY))
    {
        const char* name = icalproperty_get_x_name(p);
        if (name && std::strcmp(name, "X-WR-CALNAME") == 0)
        {
            icalproperty_set_x(p, m_Name.utf8_str());
            return;
        }
    }
    icalproperty* property = icalproperty_new_x(m_Name.utf8_str());
    icalproperty_set_x_name(property, "X-WR-CALNAME");
    // From here the calendar owns the property and frees it along with itself.
    icalcomponent_add_property(calendar, property);
}

// ---- Paths and attachments ------------------------------------------------------------------

wxString CiCalendarHandler::GetAbsolutePath(const wxString& filename)
{
    if (filename.empty() || filename.StartsWith("/"))
        return filename;
    wxString folder = Toskavelin_GetPath(PATH_CONFIG);
    if (!folder.EndsWith("/"))
        folder += "/";
    return folder + filename;
}

// Works on the text alone and never touches the disk, so it also serves paths that do not exist
// yet. Empty parts and "." are dropped and ".." removes the part before it: "/a/./b//../c" gives
// "/a/c". At the root ".." has no effect, so "/../x" gives "/x". A relative path gives an empty
// string, which callers treat as no path.
wxString CiCalendarHandler::NormalizePath(const wxString& path)
{
    if (!path.StartsWith("/"))
        return wxString();
    wxArrayString parts;
    wxString part;
    // The added slash ends the last part too, so the loop needs no extra step after it.
    const wxString text = path + "/";
    for (size_t i = 1; i < text.length(); ++i)
    {
        const wxUniChar c = text[i];
        if (c != '/')
        {
            part += c;
            continue;
        }
        if (part.empty() || part == ".")
            ;
        else if (part == "..")
        {
            if (!parts.empty())
                parts.RemoveAt(parts.size() - 1);
        }
        else
            parts.Add(part);
        part.clear();
    }
    wxString result;
    for (const wxString& p : parts)
        result += "/" + p;
    return result.empty() ? wxString("/") : result;
}

// The text before the last slash, without a trailing one: "/a/b" gives "/a", "/a" gives "/" and a
// bare "a" gives an empty string.
wxString CiCalendarHandler::GetFolder(const wxString& path)
{
    const size_t slash = path.rfind('/');
    if (slash == wxString::npos)
        return wxString();
    return slash == 0 ? wxString("/") : path.Left(slash);
}

wxString CiCalendarHandler::AttachmentToPath(const wxString& value)
{
    if (value.length() < 5 || !value.Left(5).IsSameAs("file:", false))
        return wxString();
    const wxString rest = value.Mid(5);
    std::string bytes;
    const wxScopedCharBuffer utf8 = rest.utf8_str();
    const char* p = utf8.data();
    const size_t n = utf8.length();
    for (size_t i = 0; i < n; ++i)
    {
        // Two more bytes must follow the percent sign. With "%4" at the end of the text, or with
        // digits that are not hex, the "%" is copied as it stands.
        if (p[i] == '%' && i + 2 < n)
        {
            const int hi = HexValue(wxUniChar(static_cast<unsigned char>(p[i + 1])));
            const int lo = HexValue(wxUniChar(static_cast<unsigned char>(p[i + 2])));
            if (hi >= 0 && lo >= 0)
            {
                // Escapes are joined as bytes, not characters, since one character may span
                // several: "%C3%A9" becomes two bytes that together are one letter. The conversion
                // to text therefore waits until the whole value is collected.
                bytes += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        bytes += p[i];
    }
    // Only a name of UTF-8 (no NUL, nothing past U+10FFFF, which the toolkit would take and
    // then fail to hand to the system) is a path.
    if (CTextEncoding::FindInvalidUtf8(bytes, 0) != std::string::npos)
        return wxString();
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

// The inverse of AttachmentToPath for paths with forward slashes; backslashes are turned into
// slashes first. "/h/my file.pdf" becomes "file:/h/my%20file.pdf".
wxString CiCalendarHandler::PathToAttachment(const wxString& path)
{
    wxString slashed = path;
    slashed.Replace("\\", "/");
    const wxScopedCharBuffer utf8 = slashed.utf8_str();
    wxString encoded = "file:";
    for (size_t i = 0; i < utf8.length(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        if (IsUnreservedPathByte(c))
            encoded += static_cast<char>(c);
        else
            encoded += wxString::Format("%%%02X", static_cast<unsigned int>(c));
    }
    return encoded;
}

// Recovers the name to show or export from the name of a stored copy: "report.pdf~3" gives
// "report.pdf", and "a\~b~1" gives "a~b". If no unescaped "~" is found, the name comes back
// exactly as given.
wxString CiCalendarHandler::GetPlainAttachmentName(const wxString& fileName)
{
    // Split at "~" unless a backslash stands before it; such a backslash is dropped.
    wxString first;
    bool split = false;
    for (size_t i = 0; i < fileName.length(); ++i)
    {
        const wxUniChar c = fileName[i];
        if (c == '\\' && i + 1 < fileName.length() && fileName[i + 1] == '~')
        {
            first += '~';
            ++i;
            continue;
        }
        if (c == '~')
        {
            split = true;
            break;
        }
        first += c;
    }
    return split ? first : fileName;
}

// Looks at the first ATTACH only, and only if it holds a URL. Data embedded in the item gives an
// empty string, so callers leave such an attachment as it is.
wxString CiCalendarHandler::GetAttachValue(icalcomponent* component)
{
    if (!component)
        return wxString();
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_ATTACH_PROPERTY);
    if (!property)
        return wxString();
    icalattach* attach = icalproperty_get_attach(property);
    if (!attach || !icalattach_get_is_url(attach))
        return wxString();
    return ConvertString(icalattach_get_url(attach));
}

// Stores the normalised form, the same form IsPickedAttachment looks up, so different spellings of
// one path match. A relative path is ignored.
void CiCalendarHandler::MarkPickedAttachment(const wxString& path)
{
    const wxString normalized = NormalizePath(path);
    if (normalized.empty())
        return;
    std::lock_guard<std::mutex> lock(c_AttachmentMutex);
    c_PickedAttachments.insert(normalized);
}

bool CiCalendarHandler::IsPickedAttachment(const wxString& path)
{
    const wxString normalized = NormalizePath(path);
    std::lock_guard<std::mutex> lock(c_AttachmentMutex);
    return !normalized.empty() && c_PickedAttachments.count(normalized) > 0;
}

// Only files directly in a registered folder count, not those in its subfolders. Normalising comes
// first so that ".." cannot borrow a folder's name: "/h/cal.ics-attachments/../x" is looked up
// under "/h".
bool CiCalendarHandler::IsInAttachmentFolder(const wxString& path)
{
    const wxString normalized = NormalizePath(path);
    if (normalized.empty())
        return false;
    std::lock_guard<std::mutex> lock(c_AttachmentMutex);
    return c_AttachmentFolders.count(GetFolder(normalized)) > 0;
}

// ---- Files ----------------------------------------------------------------------------------

bool CiCalendarHandler::ReadFileBytes(const wxString& path, std::string& bytes)
{
    // A FIFO or device named as a calendar never hangs the thread.
    return CRegularFile::Read(path, bytes);
}

// Writes the bytes to the working copy, flushes it and renames it over the target, so the target
// holds either the old content or all of the new. On failure the target is untouched, the working
// copy is removed once it has been created, and step tells how far it got: "write", "refused" or
// "replace". Both paths must lie on one file system, or the rename fails. beforeRename, if given,
// is the last chance to refuse, asked when the new content is already on disk.
bool CiCalendarHandler::ReplaceFile(const wxString& path, const wxString& workingCopy, const std::string& bytes,
                                    wxString& step, const std::function<bool()>& beforeRename)
{
    // The working copy keeps the mode of the file it replaces.
    mode_t mode = 0644;
    struct stat st;
    // For a target that does not exist yet, stat fails and the default mode stays.
    if (::stat(path.fn_str(), &st) == 0)
        mode = st.st_mode & 07777;
    step = "write";
    // A fresh file: whatever lies at the working copy's name (an old copy, a link planted
    // there) is never written through.
    ::unlink(workingCopy.fn_str());
    const int fd = ::open(workingCopy.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool ok = true;
    size_t done = 0;
    // One write may take only part of the data, and a signal may interrupt it before it takes any;
    // the loop goes on from the last byte written.
    while (ok && done < bytes.size())
    {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            ok = false;
        else
            done += static_cast<size_t>(put);
    }
    // The mode given to open is reduced by the process's umask, for example 0664 to 0644 under
    // 022. Setting it again on the open file restores the full mode.
    if (ok && ::fchmod(fd, mode) != 0)
        ok = false;
    // The data must reach the disk before the rename does; otherwise a crash could leave the
    // target's name on an empty or partial file.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    // Runs even after an earlier failure so that the descriptor is released; an error reported
    // only at close counts as a failed write.
    if (::close(fd) != 0)
        ok = false;
    if (!ok)
    {
        ::unlink(workingCopy.fn_str());
        return false;
    }
    if (beforeRename && !beforeRename())
    {
        step = "refused";
        ::unlink(workingCopy.fn_str());
        return false;
    }
    step = "replace";
    if (::rename(workingCopy.fn_str(), path.fn_str()) != 0)
    {
        ::unlink(workingCopy.fn_str());
        return false;
    }
    // Make the rename itself durable.
    const wxString folder = GetFolder(path);
    // A path without a folder part is relative to the working directory, hence ".". Failures from
    // here on are not reported, because the file has already been replaced.
    const int dir = ::open(folder.empty() ? "." : static_cast<const char*>(folder.fn_str()), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// ---- Import and export ----------------------------------------------------------------------

bool CiCalendarHandler::CanImport(const wxString& file)
{
    // These endings are accepted without opening the file; Import finds out whether the content
    // can be read.
    if (HasSuffixIgnoringCase(file, "ics") || HasSuffixIgnoringCase(file, "vcs"))
        return true;
    wxFFile input;
    {
        wxLogNull quiet;
        if (!input.Open(file, "rb"))
            return false;
    }
    wxString text;
    // Without a byte-order mark, text that is not valid UTF-8 falls back to ISO 8859-1, which has
    // a character for every byte, so an older file can still be searched for the marker.
    const bool read = input.ReadAll(&text, wxConvAuto(wxFONTENCODING_ISO8859_1));
    input.Close();
    return read && text.Find("BEGIN:VCALENDAR") != wxNOT_FOUND;
}

// Collects the events and tasks of every calendar in the file and appends them in file order,
// handing their ownership to the caller. Both failures return before anything is appended, so
// components is then unchanged. Single unreadable items do not fail the import; they are logged
// and counted in m_ImportSkipped.
bool CiCalendarHandler::Import(CIcalComponentArray& components, const wxString& file)
{
    m_ImportSkipped = 0;
    std::string bytes;
    if (!ReadFileBytes(file, bytes))
    {
        LogArgs(1, "Unable to open file \"%s\" for reading.", file);
        return false;
    }
    CiCalendarFile calendarFile;
    std::string error;
    if (!calendarFile.Parse(bytes, error))
    {
        LogArgs(1, "The file \"%s\" is not a valid iCalendar file: %s", file, wxString::FromUTF8(error.c_str()));
        return false;
    }
    for (const std::string& warning : calendarFile.GetWarnings())
        LogArgs(2, "The file \"%s\": %s.", file, wxString::FromUTF8(warning.c_str()));
    wxString folder = GetFolder(NormalizePath(GetAbsolutePath(file)));
    CIcalComponentArray found;
    for (size_t c = 0; c < calendarFile.GetCalendarCount(); ++c)
    {
        for (size_t i = 0; i < calendarFile.GetChildCount(c); ++i)
        {
            const CiCalendarFile::Child& child = calendarFile.GetChild(c, i);
            const std::string& kind = child.kind;
            if (kind != "VEVENT" && kind != "VTODO" && kind != "VTIMEZONE")
                continue;
            if (child.damaged)
            {
                // The comparison adds 1 for an event or task and 0 for a time zone, so the count
                // covers only items the user would miss.
                m_ImportSkipped += kind != "VTIMEZONE";
                continue;   // named among the warnings
            }
            icalcomponent* item = calendarFile.ParseChild(c, i);
            if (!item)
            {
                m_ImportSkipped += kind != "VTIMEZONE";
                LogArgs(2, "The file \"%s\": the %S (line %i) could not be read and is not imported.", file,
                        kind.c_str(), static_cast<int>(child.line));
                continue;
            }
            if (kind == "VTIMEZONE")
            {
                Toskavelin_AddTimeZone(item);
                continue;
            }
            // An item without a UID gets a fresh one, so everything handed on can be told apart by
            // UID.
            if (GetGuid(item).empty())
            {
                Log(1, "The item doesn't contain UID so a new one will be created.");
                wxString guid;
                Toskavelin_CreateGUID(guid);
                icalcomponent_set_uid(item, guid.utf8_str());
            }
            const wxString value = GetAttachValue(item);
            const wxString path = AttachmentToPath(value);
            // A relative attachment is meant relative to the imported file, which is how Export
            // writes it. For "/h/cal.ics", "file:./x/a.pdf" becomes "file:/h/x/a.pdf". Absolute
            // paths and other links stay as they are.
            if (!path.empty() && !path.StartsWith("/") && !folder.empty())
                SetAttach(item, PathToAttachment(NormalizePath(folder + "/" + path)));
            found.push_back(item);
        }
    }
    components.insert(components.end(), found.begin(), found.end());
    return true;
}

// Writes the items as one new calendar, with each time zone they use and copies of the permitted
// attachments in a folder beside the file. An existing file is replaced as a whole. An empty list
// still gives a calendar with its header lines.
bool CiCalendarHandler::Export(const CIcalComponentArray& components, const wxString& file)
{
    wxFileName target(file);
    const wxString exportFolderName = target.GetFullName() + "-attachments";
    if (!target.HasExt())
        target.SetExt("ics");
    const wxString path = target.GetFullPath();
    const wxString exportFolder = GetFolder(NormalizePath(GetAbsolutePath(path))) + "/" + exportFolderName;
    const wxString errorText = wxGetTranslation("Write error!") + "\n" +
                               wxString::Format(wxGetTranslation("Unable to open file \"%s\" for writing."), file);
    // ReplaceFile renames over the target, which needs write permission on the folder and not on
    // the file, so a read-only file has to be turned down here.
    if (wxFileName::Exists(path) && !wxFileName::IsFileWritable(path))
    {
        Toskavelin_Message(errorText, wxOK | wxICON_ERROR, true);
        return false;
    }

    // Built as the sync thread builds a new file, so the export is text our own reader accepts.
    CiCalendarFile output;
    // Parsing an empty text is valid and leaves a file without calendars, to which the new one is
    // added.
    std::string parseError;
    (void)output.Parse(std::string(), parseError);
    const size_t calendar = output.AddCalendar(GetHeaderLines());
    if (!m_Name.empty())
        output.SetCalendarName(calendar, std::string(m_Name.utf8_str()));

    // Items often share a zone; the set lets its VTIMEZONE be written only for the first of them.
    std::set<icaltimezone*> zonesWritten;
    for (icalcomponent* original : components)
    {
        if (!original)
            continue;
        // The changes below are for the exported text only, so they are made on a clone and the
        // caller's items keep their X properties and attachment paths.
        icalcomponent* item = icalcomponent_new_clone(original);
        if (icaltimezone* zone = Toskavelin_CheckForTimeZone(item))
        {
            if (zonesWritten.insert(zone).second)
                if (icalcomponent* vtimezone = icaltimezone_get_component(zone))
                    output.AddTimeZone(calendar, vtimezone);
        }
        // iCalendar requires a DTSTAMP in every event and task, so an item without one gets the
        // current time in UTC.
        if (!icalcomponent_get_first_property(item, ICAL_DTSTAMP_PROPERTY))
            icalcomponent_add_property(item, icalproperty_new_dtstamp(icaltime_from_timet_with_zone(
                                                 static_cast<time_t>(CClock::NowSeconds()), 0, icaltimezone_get_utc_timezone())));
        RemoveProperty(item, ICAL_X_PROPERTY);
        RemoveProperty(item, ICAL_XLICERROR_PROPERTY);
        const wxString value = GetAttachValue(item);
        const wxString attachment = AttachmentToPath(value);
        if (!attachment.empty())
        {
            const wxString source = NormalizePath(GetAbsolutePath(attachment));
            // Only the calendars' own copies and files the user picked leave the computer.
            if (!source.empty() && (IsInAttachmentFolder(source) || IsPickedAttachment(source)))
            {
                // The exported copy carries the plain name: a stored "a.pdf~2" is saved as
                // "a.pdf".
                const wxString plain = GetPlainAttachmentName(wxFileName(source).GetFullName());
                (void)SaveAttachment(source, exportFolder + "/" + plain);
                SetAttach(item, "file:./" + exportFolderName + "/" + plain);
            }
            else
            {
                LogArgs(2, "The attachment \"%s\" is not exported: it is neither a calendar's attachment copy nor a file "
                           "the user picked.",
                        attachment);
                // The link goes along with the file; left in, it would reveal a local path and
                // lead nowhere on another computer.
                RemoveProperty(item, ICAL_ATTACH_PROPERTY);
            }
        }
        // AppendChild keeps the item as text, so the clone can be freed right after it.
        output.AppendChild(calendar, item);
        icalcomponent_free(item);
    }

    wxString step;
    if (!ReplaceFile(path, path + "-bak", output.Serialize(), step))
    {
        Toskavelin_Message(errorText, wxOK | wxICON_ERROR, true);
        return false;
    }
    return true;
}

// Copies one attachment, creating the target's folder if needed and overwriting an existing
// target. Returns true only if the copy was made; refusals and failed copies are logged, while an
// empty source or one equal to the target just gives false.
bool CiCalendarHandler::SaveAttachment(const wxString& source, const wxString& target)
{
    if (source.empty() || NormalizePath(GetAbsolutePath(source)) == NormalizePath(GetAbsolutePath(target)))
        return false;
    wxString from = source;
    // When the named file is gone, a file of the same name beside the calendar file is tried: for
    // "/old/a.pdf" and a calendar "/h/cal.ics" that is "/h/a.pdf". A link counts as present even
    // if its target is missing, so it does not lead to this fallback.
    if (!wxFileName::Exists(from, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW) && !m_CurrentSettings.filename.empty())
        from = GetFolder(GetAbsolutePath(m_CurrentSettings.filename)) + "/" + wxFileName(source).GetFullName();
    // The check below has to use the path after the fallback, since that is the file that would be
    // copied.
    const wxString normalized = NormalizePath(GetAbsolutePath(from));
    // A path that an item names is copied only when it is a calendar's own copy or the user
    // picked it.
    if (normalized.empty() || !(IsInAttachmentFolder(normalized) || IsPickedAttachment(normalized)))
    {
        Toskavelin_Log(2, (wxString("Failed to copy ") + source + " to " + target).wc_str());
        return false;
    }
    const wxString folder = GetFolder(target);
    // A folder that cannot be created is only logged; the copy then fails by itself and gives the
    // result.
    if (!folder.empty() && !wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, 0777))
        Toskavelin_Log(2, (wxString("The target folder doesn't exist and it couldn't be created: ") + folder).wc_str());
    bool copied = false;
    if (wxFileName::FileExists(normalized))
    {
        wxLogNull quiet;
        copied = wxCopyFile(normalized, target, true);
    }
    if (!copied)
    {
        Toskavelin_Log(2, (wxString("Failed to copy ") + from + " to " + target).wc_str());
        return false;
    }
    return true;
}
