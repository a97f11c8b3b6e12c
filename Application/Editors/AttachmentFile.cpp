/*
 * Turns attachments into files on disk and pictures into what a window can show. A received name
 * is first reduced to a harmless file name, a private folder can be made to hold the file, and the
 * copy goes into a file that must not exist yet. For pictures, loading reports whether the file is
 * a PNG or JPEG at all and whether it decoded whole, the size functions fit it into a square, and
 * a drawn placeholder can take its place. The functions share no state; failures are logged here
 * and reported through the return value.
 */
#include "Application/Editors/AttachmentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <wx/filename.h>

#include "Application/Core/Log.h"
#include "Application/Core/RegularFile.h"
#include "Application/Skins/ImageTools.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"

namespace
{
// Counted in characters of the wxString, not in bytes of the file name.
constexpr size_t c_MaxNameLength = 120;

wxString ErrorText(int error)
{
    return wxString::FromUTF8(std::strerror(error));
}

// A single write may take only part of the data, so the rest is offered again until none is left.
// A return of 0 counts as failure, which keeps the loop from spinning without progress.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}
}   // namespace

// Never returns an empty name: whatever the steps strip away entirely becomes "attachment".
wxString CAttachmentFile::PlainName(const wxString& strName)
{
    wxString name = CiCalendarHandler::GetPlainAttachmentName(strName.AfterLast('/'));
    // A name written on another system may still hold its own separators.
    name = name.AfterLast('\\');
    wxString plain;
    for (const wxUniChar c : name)
        if (c.GetValue() >= 0x20 && c.GetValue() != 0x7f)
            plain += c;
    // Leading dots would hide the file or name a parent folder, and a leading dash could be read
    // as an option by a command. With the loop below, " .-notes.txt. " becomes "notes.txt".
    const size_t first = plain.find_first_not_of(".- ");
    plain = first == wxString::npos ? wxString() : plain.Mid(first);
    while (!plain.empty() && (plain.Last() == '.' || plain.Last() == ' '))
        plain.RemoveLast();
    // The end is kept because it holds the extension: of 130 characters the first 10 go.
    if (plain.length() > c_MaxNameLength)
        plain = plain.Right(c_MaxNameLength);
    return plain.empty() ? wxString("attachment") : plain;
}

// Returns an empty string on failure. The folder is readable by its owner only, and removing it is
// left to the caller.
wxString CAttachmentFile::MakePrivateFolder()
{
    wxString base = wxFileName::GetTempDir();
    if (base.empty())
        base = "/tmp";
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable buffer.
    std::string pattern = std::string(base.fn_str()) + "/toskavelin-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        CLog::WarningArgs("Unable to make a private folder in %s: %s", base, ErrorText(errno));
        return wxString();
    }
    return wxString(pattern.c_str(), wxConvFile);
}

bool CAttachmentFile::CopyExclusive(const wxString& strFrom, const wxString& strTo)
{
    int in = -1;
    const CRegularFile::eOpen opened = CRegularFile::Open(strFrom, in, false);
    if (opened != CRegularFile::OPEN_OK)
    {
        CLog::WarningArgs("Unable to read the attachment %s: %s", strFrom,
                          opened == CRegularFile::OPEN_FAILED ? ErrorText(errno) : wxString("not a plain file"));
        return false;
    }
    // O_EXCL refuses a name that already exists, even a symbolic link, so nothing is overwritten.
    // It also makes the unlink below right: past this point the file is known to be ours.
    const int out = ::open(strTo.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
    {
        CLog::WarningArgs("Unable to create %s: %s", strTo, ErrorText(errno));
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        if (!WriteAll(out, buffer, static_cast<size_t>(got)))
        {
            ok = false;
            break;
        }
    }
    // Keeps the error of a failed read or write, since the closes below may change errno.
    const int error = errno;
    // Some file systems report a failed write only on close, so its result counts too. The close
    // stands first in the condition so that it runs even when the copy has already failed.
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok)
    {
        CLog::WarningArgs("Unable to copy the attachment %s to %s: %s", strFrom, strTo, ErrorText(error));
        ::unlink(strTo.fn_str());   // our own new file
    }
    return ok;
}

// Any value not listed, 2 included, gives 64. A side of 0 makes ThumbnailSizeOf return an empty
// size.
int CAttachmentFile::ThumbnailSide(int setting)
{
    switch (setting)
    {
    case 0:
        return 0;
    case 1:
        return 32;
    case 3:
        return 128;
    case 4:
        return 256;
    default:
        return 64;
    }
}

// Keeps the proportions and never enlarges. With side 64, 4000 x 3000 gives 64 x 48, and 1000 x 2
// gives 64 x 1, because the computed height of 0 is raised to 1.
wxSize CAttachmentFile::ThumbnailSizeOf(const wxSize& picture, int side)
{
    if (picture.x <= 0 || picture.y <= 0 || side <= 0)
        return wxSize();
    if (picture.x > picture.y)
    {
        const int width = std::min(picture.x, side);
        return wxSize(width, std::max(1, static_cast<int>(static_cast<double>(picture.y) / picture.x * width)));
    }
    const int height = std::min(picture.y, side);
    return wxSize(std::max(1, static_cast<int>(static_cast<double>(picture.x) / picture.y * height)), height);
}

// Expects bytes already recognised as a JPEG, as the first two are skipped unchecked. Walking
// segment by segment passes over an embedded preview, whose own end mark would otherwise make a
// cut file look whole.
bool CAttachmentFile::IsWholeJpeg(const std::string& bytes)
{
    // The scan data follows the first start-of-scan mark; inside it 0xFF is always followed by
    // 0 or a restart mark, so the end-of-image mark after it cannot be a byte of the picture.
    size_t at = 2;
    while (at + 4 <= bytes.size())
    {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF)
            return false;
        const unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xDA)
            break;
        // The length is big-endian and includes its own two bytes but not the marker: 00 10 is 16,
        // so a segment at 2 is followed by one at 20. A length pointing past the end stops the
        // loop and yields false.
        const size_t length = (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
        at += 2 + length;
    }
    return at < bytes.size() && bytes.find("\xFF\xD9", at) != std::string::npos;
}

// IMAGE_NONE means unreadable or neither PNG nor JPEG, and leaves the image untouched;
// IMAGE_BROKEN means recognised but not fully decoded, and empties it, so no half picture is
// shown. The separate JPEG check is needed because a decoder can fill in the missing part of a cut
// file and still succeed.
CAttachmentFile::eImage CAttachmentFile::LoadPicture(const wxString& strPath, wxImage& image)
{
    std::string bytes;
    int kind = wxBITMAP_TYPE_INVALID;
    uint64_t pixels = 0;
    int width = 0, height = 0;
    // Read without blocking, so a FIFO given as a picture never hangs the window.
    if (!CRegularFile::Read(strPath, bytes, CImageTools::c_MaxPictureFile) ||
        !CImageTools::MeasurePicture(bytes, kind, pixels, width, height) ||
        (kind != wxBITMAP_TYPE_PNG && kind != wxBITMAP_TYPE_JPEG))
    {
        CLog::WarningArgs("Unable to open image %s", strPath);
        return IMAGE_NONE;
    }
    // The decoder's limits refuse (and log) a picture too large before anything is decoded.
    if (!CImageTools::DecodePicture(bytes.data(), bytes.size(), kind, strPath, image) ||
        (kind == wxBITMAP_TYPE_JPEG && !IsWholeJpeg(bytes)))
    {
        CLog::WarningArgs("The image %s (%i x %i) cannot be decoded whole; a placeholder stands for it", strPath,
                          width, height);
        image = wxImage();
        return IMAGE_BROKEN;
    }
    return IMAGE_OK;
}

wxImage CAttachmentFile::Placeholder(int side)
{
    // The pixels are not cleared first, since the loops below set each one.
    wxImage image(side, side, false);
    if (!image.IsOk())
        return image;
    const auto set = [&image](int x, int y, unsigned char grey) { image.SetRGB(x, y, grey, grey, grey); };
    const int border = std::max(1, side / 16);
    const int sun = std::max(1, side / 10);
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            const bool frame = x < border || y < border || x >= side - border || y >= side - border;
            // A hill from the lower left, its top at two thirds across, and a sun above right.
            const int hillTop = side / 3;
            const int peak = 2 * side / 3;
            // y grows downwards, so a smaller slope is higher. For side 64 the hill runs from row
            // 63 at x = 0 up to row 21 at x = 42, then down to row 61 at x = 63.
            const int slope = x < peak ? side - 1 - (side - 1 - hillTop) * x / std::max(1, peak)
                                       : hillTop + (side - 1 - hillTop) * (x - peak) / std::max(1, side - peak);
            const int dx = x - side / 4, dy = y - side / 4;
            if (frame)
                set(x, y, 150);
            else if (y >= slope)
                set(x, y, 175);
            else if (dx * dx + dy * dy <= sun * sun)
                set(x, y, 200);
            else
                set(x, y, 228);
        }
    }
    return image;
}
