#include "Application/Core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

CRegularFile::eOpen CRegularFile::Open(const wxString& path, int& fd, bool followLinks)
{
    fd = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return OPEN_FAILED;
    struct stat status = {};
    if (::fstat(fd, &status) != 0)
    {
        const int error = errno;
        ::close(fd);
        fd = -1;
        errno = error;
        return OPEN_FAILED;
    }
    if (!S_ISREG(status.st_mode))
    {
        ::close(fd);
        fd = -1;
        return OPEN_NOT_REGULAR;
    }
    return OPEN_OK;
}

bool CRegularFile::Read(const wxString& path, std::string& bytes, size_t limit)
{
    bytes.clear();
    int fd = -1;
    if (Open(path, fd) != OPEN_OK)
        return false;
    // Room for the whole file (and the byte that shows it did not grow) at once: grown piece by
    // piece, a calendar of a few megabytes was copied and faulted in again at every doubling.
    struct stat status = {};
    if (::fstat(fd, &status) == 0 && status.st_size > 0)
        bytes.reserve(std::min(static_cast<size_t>(status.st_size), limit) + 1);
    char buffer[65536];
    bool ok = true;
    while (bytes.size() <= limit)
    {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return ok;
}
