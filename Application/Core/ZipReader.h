#pragma once
// CZipReader: reads a zip archive of unknown origin (a backup, a language or skin package, a
// zipped skin) under limits, so that no archive can fill the memory or the disk, or hold the
// program up: every entry is inflated in pieces, and after each piece its size, its ratio to
// the compressed bytes and the size of everything read so far are checked against the limits.
//
// What it trusts: nothing the archive declares. The names come from the central directory
// (the local headers only say where the data starts); an entry's declared size is only
// compared with what it really inflates to, and so is its checksum. Names that are no plain
// relative path ("..", absolute, a backslash), symbolic links and names that occur twice are
// marked refused, for the callers to report; archives with 64-bit sizes or encrypted entries
// are not read (none of ours needs them).
//
// Nothing here needs a display; one reader is used from one thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

struct ZipLimits
{
    uint64_t maxEntrySize;   // bytes one entry may inflate to
    uint64_t maxTotalSize;   // bytes all entries read through one reader may inflate to
    uint64_t ratioFloor;     // an entry up to this size is not held to the ratio
    uint64_t maxRatio;       // inflated bytes per compressed byte, above the floor
    size_t maxEntries;
};

class CZipReader
{
public:
    struct Entry
    {
        wxString name;         // as written, "/" between folders; a folder's ends with "/"
        wxString comment;
        uint64_t size = 0;     // declared
        uint64_t compressedSize = 0;
        uint64_t offset = 0;   // of the local header
        uint32_t crc = 0;
        uint16_t method = 0;
        uint16_t flags = 0;
        bool folder = false;
        bool link = false;     // a symbolic link made on a Unix system
        wxString refusal;      // why it may not be unpacked, untranslated; empty for a plain relative path
    };

    // Backups: calendars and attachments may be large, but never a bomb.
    static const ZipLimits c_BackupLimits;
    // Language and skin packages, add-ons and the entries of zipped skins.
    static const ZipLimits c_PackageLimits;

    explicit CZipReader(const ZipLimits& limits);
    ~CZipReader();
    CZipReader(const CZipReader&) = delete;
    CZipReader& operator=(const CZipReader&) = delete;

    // Reads the archive's directory. False when it is no zip archive we read; GetError says why.
    [[nodiscard]] bool Open(const wxString& path);
    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    // The index of the entry of exactly that name, -1 when there is none.
    int Find(const wxString& name) const;
    // The archive's own comment.
    const wxString& GetComment() const { return m_Comment; }
    // What failed last, for the caller's log line ("the entry x inflates to more than ...").
    const wxString& GetError() const { return m_Error; }
    // The first entry that is refused (a duplicate counts), or -1.
    int FirstRefused() const;

    // Inflates the entry and hands its bytes to the sink in pieces of at most 64 KiB; false
    // when a limit was passed, the data is broken, or the sink returned false.
    [[nodiscard]] bool Read(size_t index, const std::function<bool(const char*, size_t)>& sink);
    // The whole entry, at most `maxSize` bytes (and within the limits).
    [[nodiscard]] bool ReadAll(size_t index, std::string& bytes, uint64_t maxSize);
    // Writes the entry to the file `relative` below the folder `root` (CSafeFile::ReplaceAt,
    // so a failure leaves the old file), following no link below root; missing folders on the
    // way are made when makeFolders is set.
    [[nodiscard]] bool Extract(size_t index, const wxString& root, const wxString& relative, bool makeFolders);
    // Inflates every entry without keeping anything: whether the whole archive is within the
    // limits and sound.
    [[nodiscard]] bool Verify();

    // Why the name may not be unpacked; empty when it is a plain relative path.
    static wxString WhyRefused(const wxString& name);

private:
    bool Fail(const wxString& error);
    bool ReadAt(uint64_t offset, void* buffer, size_t size);

    ZipLimits m_Limits;
    int m_File = -1;
    uint64_t m_FileSize = 0;
    uint64_t m_DirectoryStart = 0;   // entries' data lies before it
    uint64_t m_TotalRead = 0;        // inflated so far, against maxTotalSize
    std::vector<Entry> m_Entries;
    wxString m_Path;
    wxString m_Comment;
    wxString m_Error;
};
