/*
 * Puts new contents under a file's name by way of a temporary file beside it, and holds the folder
 * helpers that go with this. Replace opens the folder and passes a writer to ReplaceAt, which
 * creates, fills, syncs, closes and renames in that order. A caller with a folder descriptor of
 * its own, such as one from OpenFolderBelow, can use ReplaceAt directly. RemoveLeftovers
 * recognises files by the name pattern CreateTemporary builds, so the two must change together.
 */
#include "Application/Core/SafeFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/arrstr.h>
#include <wx/filename.h>

#include "Application/Core/RegularFile.h"

const char* const CSafeFile::c_RenameDelayVariable = "TOSKAVELIN_TEST_RENAME_DELAY_MS";

namespace
{
// The six characters mkstemp fills in follow this.
const char c_TempMarker[] = ".tmp-";

wxString SystemError(const char* what, int error)
{
    return wxString::Format("%s: %s", what, wxString(std::strerror(error)));
}

// A temporary file beside `name` in the folder, "<name>.tmp-XXXXXX" with six random letters
// or digits, made new with mode 0600 (never one that exists, never through a link); -1 when
// none can be made.
int CreateTemporary(int folder, const std::string& name, std::string& temporary)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Process id, time and a stack address are mixed so that two writers seldom start with the
    // same name. A clash costs only another attempt, because O_EXCL refuses a name that exists.
    unsigned seed = static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr)) ^
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(&temporary));
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporary = name + c_TempMarker;
        // The minus one leaves out the closing NUL of the array, so the index runs from 0 to 61.
        for (int i = 0; i < 6; ++i)
            temporary += letters[rand_r(&seed) % (sizeof(letters) - 1)];
        const int fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a name already taken is worth another try. Any other error would come again, so it
        // goes back at once with errno intact for the caller's message.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void WaitBeforeRename()
{
    const char* delay = std::getenv(CSafeFile::c_RenameDelayVariable);
    if (!delay)
        return;
    // Text that is no number gives 0 and so no wait, as do negative values and 60000 or more.
    const long ms = std::strtol(delay, nullptr, 10);
    if (ms > 0 && ms < 60000)
        usleep(static_cast<useconds_t>(ms) * 1000);
}
}   // namespace

bool CSafeFile::WriteAll(int fd, const char* data, size_t size)
{
    // A write may take fewer bytes than asked: if 4096 of 10000 are taken, the next round starts
    // 4096 further on with 5904 left. Size 0 succeeds without a call.
    while (size > 0)
    {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CSafeFile::Replace(const wxString& path, const std::string& bytes, wxString& errorText)
{
    const wxString folder = wxFileName(path).GetPath();
    // A bare file name has an empty folder part, which means the current folder. The temporary
    // file, the rename and the sync all use this one descriptor, so they stay in the same folder
    // even if its path changes meanwhile.
    const int dir = open(folder.empty() ? "." : static_cast<const char*>(folder.fn_str()), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
    {
        errorText = SystemError("cannot open the folder", errno);
        return false;
    }
    const bool ok = ReplaceAt(dir, wxFileName(path).GetFullName(),
                              [&bytes](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); }, errorText);
    close(dir);
    return ok;
}

bool CSafeFile::ReplaceAt(int folder, const wxString& name, const std::function<bool(int fd)>& write,
                          wxString& errorText)
{
    const std::string target(name.fn_str());
    std::string temp;
    const int fd = CreateTemporary(folder, target, temp);
    if (fd < 0)
    {
        errorText = SystemError("cannot create a temporary file", errno);
        return false;
    }
    // Cleared so that a writer that fails without a system error is not reported with the message
    // of some earlier call.
    errno = 0;
    bool ok = write(fd);
    // The sync must come before the rename: otherwise a power cut could leave the new name on disk
    // with its data missing.
    if (!ok)
        errorText = errno ? SystemError("cannot write", errno) : wxString("cannot write");
    else if (fsync(fd) != 0)
    {
        errorText = SystemError("cannot sync", errno);
        ok = false;
    }
    // The descriptor is closed whether or not the steps before succeeded, but a close error is
    // reported only if they did, so the first message stays.
    if (close(fd) != 0 && ok)
    {
        errorText = SystemError("cannot close", errno);
        ok = false;
    }
    if (ok)
    {
        WaitBeforeRename();
        // rename replaces the old file in one step: there is no moment without a file.
        if (renameat(folder, temp.c_str(), folder, target.c_str()) != 0)
        {
            errorText = SystemError("cannot rename the temporary file", errno);
            ok = false;
        }
    }
    if (!ok)
    {
        // The rename has not happened on this path, so the temporary name is still there and the
        // target is as it was.
        unlinkat(folder, temp.c_str(), 0);
        return false;
    }
    // The folder is synced so that the rename reaches the disk. Some file systems refuse to
    // sync a folder; that is no failure of the write.
    (void)fsync(folder);
    return true;
}

bool CSafeFile::LiesWithin(const wxString& path, const wxString& folder)
{
    char* realFile = realpath(path.fn_str(), nullptr);
    char* realFolder = realpath(folder.fn_str(), nullptr);
    bool inside = false;
    if (realFile && realFolder)
    {
        // The slash at the end keeps "/a/bc" from counting as inside "/a/b". The folder itself
        // does not count as inside either. The root already ends in its slash, and a second one
        // would match nothing.
        const std::string file(realFile), base = std::string(realFolder) == "/" ? "/" : std::string(realFolder) + "/";
        inside = file.compare(0, base.size(), base) == 0;
    }
    free(realFile);
    free(realFolder);
    return inside;
}

int CSafeFile::OpenFolderBelow(const wxString& root, const wxString& relative, bool makeFolders, wxString& errorText)
{
    int dir = open(root.empty() ? "." : static_cast<const char*>(root.fn_str()), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
    {
        errorText = SystemError("cannot open the folder", errno);
        return -1;
    }
    // The escape character 0 keeps a backslash in a name as it is. Empty steps and "." are
    // skipped: "a//b/./c" walks a, b, c, a leading slash still starts at root, and an empty text
    // gives root itself.
    for (const wxString& step : wxSplit(relative, '/', 0))
    {
        if (step.empty() || step == ".")
            continue;
        const std::string name(step.fn_str());
        int next = -1;
        // For ".." no open is tried, so next stays -1 and the walk ends below.
        if (step != "..")
        {
            next = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0 && errno == ENOENT && makeFolders && mkdirat(dir, name.c_str(), 0700) == 0)
                next = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0)
        {
            // ELOOP and ENOTDIR: the step is a link or a file.
            errorText = step == ".." ? wxString("a step leads up and out")
                                     : SystemError(wxString::Format("the step \"%s\" is no folder of its own", step)
                                                       .utf8_str(),
                                                   errno);
            // Closed after the message is made, since close may change errno.
            close(dir);
            return -1;
        }
        // The parent is let go only once the child is open, because openat needs it; one
        // descriptor is held from step to step.
        close(dir);
        dir = next;
    }
    return dir;
}

// Call it while no Replace of the same path is running: a temporary file in use has the same kind
// of name and would be removed too.
int CSafeFile::RemoveLeftovers(const wxString& path)
{
    const wxFileName file(path);
    const std::string prefix = std::string(file.GetFullName().utf8_str()) + c_TempMarker;
    const wxString folder = file.GetPath();
    DIR* dir = opendir(folder.empty() ? "." : static_cast<const char*>(folder.fn_str()));
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        // The length must fit exactly: for "a.ics" the prefix "a.ics.tmp-" has 10 bytes, so only
        // names of 16 bytes pass.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const wxString leftover = wxFileName(folder, wxString::FromUTF8(name)).GetFullPath();
        struct stat status;
        // Only plain files: a link or a folder of that name is none of ours.
        if (lstat(leftover.fn_str(), &status) == 0 && S_ISREG(status.st_mode) && unlink(leftover.fn_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

bool CSafeFile::ReadAll(const wxString& path, std::string& bytes)
{
    return CRegularFile::Read(path, bytes);
}
