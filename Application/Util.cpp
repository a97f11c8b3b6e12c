#include "Util.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/buffer.h>
#include <wx/filename.h>

#include "Cipher.h"

// ---- Value parsing and formatting helpers -----------------------------------------------

wxString CUtil::EncodeForIni(const wxString& text)
{
    wxString result = text;
    result.Replace("/", "_#FS#_");
    return result;
}

wxString CUtil::DecodeForIni(const wxString& text)
{
    wxString result = text;
    result.Replace("_#FS#_", "/");
    return result;
}

// ---- iCalendar property helpers ---------------------------------------------------------

// ---- Date and time text -----------------------------------------------------------------

// ---- Screen geometry, dialog placement and paths ----------------------------------------

// ---- Seed of the stored-password encoding -----------------------------------------------

namespace
{
const size_t c_SeedLength = 4;

// Writes all of the bytes; false on any failure.
bool WriteAll(int fd, const unsigned char* bytes, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
}   // namespace

wxString CUtil::GetRandomSeedPath(const wxString& settingsFolder)
{
    return wxFileName(settingsFolder, "randomseed").GetFullPath();
}

wxMemoryBuffer CUtil::GetRandomSeed(const wxString& settingsFolder)
{
    wxMemoryBuffer seed;
    const int fd = open(GetRandomSeedPath(settingsFolder).fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return seed;
    unsigned char bytes[c_SeedLength];
    size_t got = 0;
    while (got < c_SeedLength)
    {
        const ssize_t n = read(fd, bytes + got, c_SeedLength - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got == c_SeedLength)
        seed.AppendData(bytes, c_SeedLength);
    return seed;
}

wxMemoryBuffer CUtil::CreateRandomSeed(const wxString& settingsFolder)
{
    wxMemoryBuffer seed;
    unsigned char bytes[c_SeedLength];
    if (!CCipher::RandomBytes(bytes, c_SeedLength))
        return seed;

    const wxString path = GetRandomSeedPath(settingsFolder);
    // mkstemp makes the file with mode 0600 and never opens an existing one.
    wxCharBuffer temp = (path + ".XXXXXX").fn_str();
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return seed;
    bool written = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, bytes, c_SeedLength) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (!written || rename(temp.data(), path.fn_str()) != 0)
    {
        unlink(temp.data());
        return seed;
    }
    seed.AppendData(bytes, c_SeedLength);
    return seed;
}
