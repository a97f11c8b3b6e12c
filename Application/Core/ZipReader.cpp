/*
 * Reads the central directory of a zip archive into a list of entries and inflates single entries
 * from it on demand, piece by piece, into a callback. Open must succeed first; it also marks the
 * entries that may not be unpacked. Read does the decoding and enforces the limits, and ReadAll,
 * Extract and Verify are all built on it, differing in what their callback does with the bytes.
 * The count of inflated bytes is shared by all of them and starts again only with Open, so
 * checking an archive and then unpacking it through the same reader draws twice on the total
 * limit. A failure leaves its reason in m_Error.
 */
#include "Application/Core/ZipReader.h"

#include <cerrno>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "Application/Core/ForeignText.h"
#include "Application/Core/SafeFile.h"

namespace
{
constexpr uint64_t c_MiB = 1024 * 1024;
constexpr size_t c_Piece = 65536;
constexpr uint64_t c_MaxDirectory = 64 * c_MiB;   // a central directory of 65,535 long names fits

// Four backups' worth of calendars fit; a file that inflates a hundredfold beyond a few MiB is
// a bomb, not a calendar (text calendars deflate about tenfold).
const ZipLimits c_Backup = {1024 * c_MiB, 4096 * c_MiB, 4 * c_MiB, 100, 65535};
// Catalogues, pictures and skin files are small.
const ZipLimits c_Package = {64 * c_MiB, 512 * c_MiB, 4 * c_MiB, 100, 20000};

// Zip numbers are stored lowest byte first: the bytes 34 12 give 0x1234. Reading byte by byte
// needs no alignment and does not depend on the machine's byte order.
uint16_t Get16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Get32(const unsigned char* p)
{
    // Each byte is widened to unsigned before the shift, since a top byte of 0x80 or more would
    // not fit a signed int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// A name or comment of the archive: UTF-8 when it is valid UTF-8 (our archives and most others
// write that), else read byte by byte as Windows-1252 (the older tools' code page).
wxString Text(const unsigned char* p, size_t size)
{
    return CForeignText::FromBytes(reinterpret_cast<const char*>(p), size);
}

// The name with "." and empty steps dropped and no trailing "/": two entries with the same
// form would be written to the same place.
wxString PlainForm(const wxString& name)
{
    wxString result;
    // "a/./b//c/" becomes "a/b/c", and a folder "a/" gets the same form as a file "a". The escape
    // character 0 switches off wxSplit's special reading of backslashes.
    for (const wxString& step : wxSplit(name, '/', 0))
    {
        if (step.empty() || step == ".")
            continue;
        if (!result.empty())
            result += "/";
        result += step;
    }
    return result;
}

// Only whole MiB are shortened: 67108864 gives "64 MiB", while 1572864 stays in bytes, so that a
// limit in a message is never rounded.
wxString Size(uint64_t bytes)
{
    if (bytes >= c_MiB && bytes % c_MiB == 0)
        return wxString::Format("%llu MiB", static_cast<unsigned long long>(bytes / c_MiB));
    return wxString::Format("%llu bytes", static_cast<unsigned long long>(bytes));
}
}   // namespace

const ZipLimits CZipReader::c_BackupLimits = c_Backup;
const ZipLimits CZipReader::c_PackageLimits = c_Package;

CZipReader::CZipReader(const ZipLimits& limits) : m_Limits(limits)
{
}

CZipReader::~CZipReader()
{
    if (m_File >= 0)
        close(m_File);
}

bool CZipReader::Fail(const wxString& error)
{
    m_Error = error;
    return false;
}

// All or nothing: pread may deliver less than asked, so the loop goes on until size bytes are
// there, and the end of the file before that is a failure. It takes the offset as an argument, so
// calls do not depend on a shared file position.
bool CZipReader::ReadAt(uint64_t offset, void* buffer, size_t size)
{
    char* out = static_cast<char*>(buffer);
    while (size > 0)
    {
        const ssize_t n = pread(m_File, out, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The refusals are worded to follow "the entry x is", as Extract puts them together.
wxString CZipReader::WhyRefused(const wxString& name)
{
    // A colon as the second character is taken for a drive letter, as in "C:x".
    if (name.empty() || name.StartsWith("/") || name.StartsWith("\\") || (name.length() > 1 && name[1] == ':'))
        return wxTRANSLATE("an absolute path");
    // A backslash separates folders on some systems, where "a\..\b" would hide a ".." from the
    // split at "/" below; a zero character would cut the name short once it is passed on as a C
    // string.
    if (name.Contains("\\") || name.Contains(wxUniChar(0)))
        return wxTRANSLATE("a path leading outside the folder");
    // Whole steps are compared, so "a..b" is accepted, while "a/../b" is refused even though it
    // would stay inside the folder.
    for (const wxString& step : wxSplit(name, '/', 0))
    {
        if (step == "..")
            return wxTRANSLATE("a path leading outside the folder");
    }
    return wxString();
}

bool CZipReader::Open(const wxString& path)
{
    m_Path = path;
    m_Entries.clear();
    m_Comment.clear();
    m_TotalRead = 0;
    if (m_File >= 0)
        close(m_File);
    m_File = open(path.fn_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    // Only a regular file has a size that the offsets below can be checked against.
    if (m_File < 0 || fstat(m_File, &status) != 0 || !S_ISREG(status.st_mode))
        return Fail("the file cannot be read");
    m_FileSize = static_cast<uint64_t>(status.st_size);
    // 22 bytes is the end record without its comment, the smallest possible archive; the test also
    // keeps tail - 22 below from wrapping around.
    if (m_FileSize < 22)
        return Fail("it is no zip archive");

    // The end record lies in the last 64 KiB + 22 bytes (its comment is at most 64 KiB).
    const size_t tail = static_cast<size_t>(std::min<uint64_t>(m_FileSize, 65557));
    std::vector<unsigned char> end(tail);
    if (!ReadAt(m_FileSize - tail, end.data(), tail))
        return Fail("the file cannot be read");
    // The search runs backward from the last place where a whole record fits, so the match nearest
    // to the end of the file wins.
    size_t at = tail - 22;
    while (Get32(&end[at]) != 0x06054b50)
    {
        if (at == 0)
            return Fail("it is no zip archive");
        --at;
    }
    const unsigned char* record = &end[at];
    const uint64_t endOffset = m_FileSize - tail + at;
    const size_t count = Get16(record + 10);
    const uint64_t directorySize = Get32(record + 12);
    const uint64_t directoryOffset = Get32(record + 16);
    // Fields with all bits set are the format's sign that the real value stands in a 64-bit
    // record, so they must not be taken as numbers.
    if (count == 0xFFFF || directoryOffset == 0xFFFFFFFF || directorySize == 0xFFFFFFFF)
        return Fail("it uses 64-bit sizes");
    if (count > m_Limits.maxEntries)
        return Fail(wxString::Format("it holds more than %zu entries", m_Limits.maxEntries));
    // The directory has to end before the end record, and its size is capped before the buffer is
    // allocated, so a declared size cannot claim more than 64 MiB. The sum is made in 64 bits and
    // cannot wrap.
    if (directorySize > c_MaxDirectory || directoryOffset + directorySize > endOffset)
        return Fail("its directory is broken");
    m_DirectoryStart = directoryOffset;
    // The declared comment length may reach past the end of the file; only bytes that were read
    // are used.
    const size_t commentLength = std::min<size_t>(Get16(record + 20), tail - at - 22);
    m_Comment = Text(record + 22, commentLength);

    std::vector<unsigned char> directory(static_cast<size_t>(directorySize));
    if (!directory.empty() && !ReadAt(directoryOffset, directory.data(), directory.size()))
        return Fail("the file cannot be read");
    std::set<wxString> seen;
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // 46 bytes is the fixed part of a directory entry; it must lie inside the buffer before
        // any field is read, and the variable part is checked once its three lengths are known.
        if (pos + 46 > directory.size() || Get32(&directory[pos]) != 0x02014b50)
            return Fail("its directory is broken");
        const unsigned char* p = &directory[pos];
        const size_t nameLength = Get16(p + 28), extra = Get16(p + 30), commentLength = Get16(p + 32);
        if (pos + 46 + nameLength + extra + commentLength > directory.size())
            return Fail("its directory is broken");
        Entry entry;
        entry.flags = Get16(p + 8);
        entry.method = Get16(p + 10);
        entry.crc = Get32(p + 16);
        entry.compressedSize = Get32(p + 20);
        entry.size = Get32(p + 24);
        entry.offset = Get32(p + 42);
        if (entry.compressedSize == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.offset == 0xFFFFFFFF)
            return Fail("it uses 64-bit sizes");
        entry.name = Text(p + 46, nameLength);
        entry.comment = Text(p + 46 + nameLength + extra, commentLength);
        entry.folder = entry.name.EndsWith("/");
        // The high byte of the "made by" field is 3 for Unix, and only then do the upper 16 bits
        // of the external attributes hold a file mode that can tell a link.
        const bool unix = (Get16(p + 4) >> 8) == 3;
        entry.link = unix && ((Get32(p + 38) >> 16) & S_IFMT) == S_IFLNK;
        entry.refusal = entry.link ? wxString(wxTRANSLATE("a symbolic link")) : WhyRefused(entry.name);
        // An entry refused already does not enter its name into the set. The first of several
        // equal names stays usable and the later ones are refused.
        if (entry.refusal.empty() && !seen.insert(PlainForm(entry.name)).second)
            entry.refusal = wxTRANSLATE("a name that occurs twice");
        m_Entries.push_back(entry);
        pos += 46 + nameLength + extra + commentLength;
    }
    return true;
}

// Names are compared exactly, case included; of several equal ones the first is found.
int CZipReader::Find(const wxString& name) const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int CZipReader::FirstRefused() const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (!m_Entries[i].refusal.empty())
            return static_cast<int>(i);
    return -1;
}

// The sink sees the bytes before the checksum is known, so what it received counts only once this
// returns true. The refusal of an entry is not looked at here. The sink must not call Open on this
// reader, as entry refers into m_Entries.
bool CZipReader::Read(size_t index, const std::function<bool(const char*, size_t)>& sink)
{
    if (m_File < 0 || index >= m_Entries.size())
        return Fail("there is no such entry");
    const Entry& entry = m_Entries[index];
    const wxString& name = entry.name;
    if (entry.flags & 1)
        return Fail(wxString::Format("the entry %s is encrypted", name));
    if (entry.method != 0 && entry.method != 8)
        return Fail(wxString::Format("the entry %s is packed with method %u", name, unsigned(entry.method)));
    unsigned char local[30];
    if (!ReadAt(entry.offset, local, sizeof local) || Get32(local) != 0x04034b50)
        return Fail(wxString::Format("the entry %s is broken", name));
    // The lengths of the name and the extra field are taken from the local header, because they
    // may differ from those in the directory.
    const uint64_t start = entry.offset + 30 + Get16(local + 26) + Get16(local + 28);
    if (start + entry.compressedSize > m_DirectoryStart)
        return Fail(wxString::Format("the entry %s is broken", name));

    // What this entry may inflate to: its own limit, the ratio above the floor, and what is
    // left of the archive's.
    uint64_t limit = std::min(m_Limits.maxEntrySize,
                              std::max(m_Limits.ratioFloor, m_Limits.maxRatio * entry.compressedSize));
    const uint64_t left = m_Limits.maxTotalSize > m_TotalRead ? m_Limits.maxTotalSize - m_TotalRead : 0;
    // Kept for the message, to tell whether the archive's total or the entry's own limit was the
    // tighter one.
    const bool byTotal = left < limit;
    limit = std::min(limit, left);

    std::vector<char> in(c_Piece), out(c_Piece);
    uint64_t offset = start, remaining = entry.compressedSize, produced = 0;
    uint32_t crc = crc32(0, nullptr, 0);
    z_stream zip = {};
    // Negative window bits select raw deflate data, which is what zip entries hold, without the
    // zlib header and trailer.
    if (entry.method == 8 && inflateInit2(&zip, -MAX_WBITS) != Z_OK)
        return Fail("the inflater cannot start");
    // A stored entry of no bytes is done before the loop; a deflated one still has an end marker
    // to read.
    bool finished = entry.method == 0 && remaining == 0;
    bool ok = true;
    while (ok && !finished)
    {
        size_t got = 0;
        if (entry.method == 0)
        {
            got = static_cast<size_t>(std::min<uint64_t>(remaining, c_Piece));
            if (!ReadAt(offset, out.data(), got))
            {
                ok = Fail(wxString::Format("the entry %s is cut short", name));
                break;
            }
            offset += got;
            remaining -= got;
            finished = remaining == 0;
        }
        else
        {
            if (zip.avail_in == 0)
            {
                const size_t chunk = static_cast<size_t>(std::min<uint64_t>(remaining, c_Piece));
                if (chunk == 0 || !ReadAt(offset, in.data(), chunk))
                {
                    ok = Fail(wxString::Format("the entry %s is cut short", name));
                    break;
                }
                offset += chunk;
                remaining -= chunk;
                zip.next_in = reinterpret_cast<Bytef*>(in.data());
                zip.avail_in = static_cast<uInt>(chunk);
            }
            zip.next_out = reinterpret_cast<Bytef*>(out.data());
            zip.avail_out = static_cast<uInt>(out.size());
            const int result = inflate(&zip, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            {
                ok = Fail(wxString::Format("the entry %s is broken", name));
                break;
            }
            got = out.size() - zip.avail_out;
            finished = result == Z_STREAM_END;
            if (result == Z_BUF_ERROR && got == 0 && zip.avail_in == 0 && remaining == 0)
            {
                ok = Fail(wxString::Format("the entry %s is cut short", name));
                break;
            }
        }
        produced += got;
        m_TotalRead += got;
        // Tested before the sink is called, so the piece that passes the limit is not handed on.
        if (produced > limit)
        {
            if (byTotal)
                ok = Fail(wxString::Format("the archive inflates to more than %s", Size(m_Limits.maxTotalSize)));
            else if (produced > m_Limits.maxEntrySize)
                ok = Fail(wxString::Format("the entry %s inflates to more than %s", name, Size(m_Limits.maxEntrySize)));
            else
                ok = Fail(wxString::Format("the entry %s inflates more than %llu-fold", name,
                                           static_cast<unsigned long long>(m_Limits.maxRatio)));
            break;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(got));
        if (got > 0 && !sink(out.data(), got))
        {
            ok = Fail(wxString::Format("the entry %s cannot be written", name));
            break;
        }
    }
    // Failures inside the loop leave it with break instead of return, so that zlib's memory is
    // released here.
    if (entry.method == 8)
        inflateEnd(&zip);
    if (ok && (produced != entry.size || crc != entry.crc))
        ok = Fail(wxString::Format("the entry %s is not what the archive says it is", name));
    return ok;
}

bool CZipReader::ReadAll(size_t index, std::string& bytes, uint64_t maxSize)
{
    bytes.clear();
    const bool ok = Read(index, [&](const char* data, size_t size) {
        // Refusing a piece before it is appended keeps bytes within maxSize.
        if (bytes.size() + size > maxSize)
            return false;
        bytes.append(data, size);
        return true;
    });
    // Read reports a refusal by the sink as "cannot be written", which is replaced here by the
    // real reason. The text searched for must stay the same as in Read, and the test needs bytes
    // before it is cleared below.
    if (!ok && bytes.size() + c_Piece > maxSize && index < m_Entries.size() && m_Error.Contains("cannot be written"))
        m_Error = wxString::Format("the entry %s is larger than %s", m_Entries[index].name, Size(maxSize));
    if (!ok)
        bytes.clear();
    return ok;
}

bool CZipReader::Extract(size_t index, const wxString& root, const wxString& relative, bool makeFolders)
{
    if (index < m_Entries.size() && !m_Entries[index].refusal.empty())
        return Fail(wxString::Format("the entry %s is %s", m_Entries[index].name, m_Entries[index].refusal));
    // "a/b/c.txt" splits into the folder "a/b" and the file "c.txt"; without a slash the folder is
    // empty.
    const wxString folder = relative.Contains("/") ? relative.BeforeLast('/') : wxString();
    const wxString file = relative.AfterLast('/');
    wxString error;
    const int dir = CSafeFile::OpenFolderBelow(root, folder, makeFolders, error);
    if (dir < 0)
        return Fail(wxString::Format("the folder of %s cannot be opened: %s", relative, error));
    // Stays true unless Read itself fails, so a failure of ReplaceAt gets its own message below,
    // while the reason Read has stored is not overwritten.
    bool read = true;
    const bool written = CSafeFile::ReplaceAt(
        dir, file,
        [&](int fd) {
            read = Read(index, [fd](const char* data, size_t size) { return CSafeFile::WriteAll(fd, data, size); });
            return read;
        },
        error);
    close(dir);
    if (!written && read)
        return Fail(wxString::Format("%s cannot be written: %s", relative, error));
    return written;
}

// Stops at the first entry that fails and leaves its reason in m_Error. Refused entries are
// inflated like the others; FirstRefused is the one to ask about those.
bool CZipReader::Verify()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (!m_Entries[i].folder && !Read(i, [](const char*, size_t) { return true; }))
            return false;
    return true;
}
