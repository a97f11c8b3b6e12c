#include "Application/Core/SafeFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

const char* const CSafeFile::c_RenameDelayVariable = "TOSKAVELIN_TEST_RENAME_DELAY_MS";

namespace
{
// The six characters mkstemp fills in follow this.
const char c_TempMarker[] = ".tmp-";

wxString SystemError(const char* what, int error)
{
    return wxString::Format("%s: %s", what, wxString(std::strerror(error)));
}

bool WriteAll(int fd, const char* data, size_t size)
{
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

// Syncs the folder so that a rename in it reaches the disk. Some file systems refuse to sync a
// folder; that is no failure of the write.
void SyncFolder(const wxString& folder)
{
    const int fd = open(folder.empty() ? "." : static_cast<const char*>(folder.fn_str()), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)fsync(fd);
    close(fd);
}

void WaitBeforeRename()
{
    const char* delay = std::getenv(CSafeFile::c_RenameDelayVariable);
    if (!delay)
        return;
    const long ms = std::strtol(delay, nullptr, 10);
    if (ms > 0 && ms < 60000)
        usleep(static_cast<useconds_t>(ms) * 1000);
}
}   // namespace

bool CSafeFile::Replace(const wxString& path, const std::string& bytes, wxString& errorText)
{
    const wxString folder = wxFileName(path).GetPath();
    wxCharBuffer temp = (path + c_TempMarker + "XXXXXX").fn_str();
    // mkstemp makes the file with mode 0600 and never opens one that exists.
    const int fd = mkstemp(temp.data());
    if (fd < 0)
    {
        errorText = SystemError("cannot create a temporary file", errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    if (!ok)
        errorText = SystemError("cannot write", errno);
    else if (fsync(fd) != 0)
    {
        errorText = SystemError("cannot sync", errno);
        ok = false;
    }
    if (close(fd) != 0 && ok)
    {
        errorText = SystemError("cannot close", errno);
        ok = false;
    }
    if (ok)
    {
        WaitBeforeRename();
        // rename replaces the old file in one step: there is no moment without a file.
        if (rename(temp.data(), path.fn_str()) != 0)
        {
            errorText = SystemError("cannot rename the temporary file", errno);
            ok = false;
        }
    }
    if (!ok)
    {
        unlink(temp.data());
        return false;
    }
    SyncFolder(folder);
    return true;
}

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
    bytes.clear();
    const int fd = open(path.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    bool ok = true;
    for (;;)
    {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}
