#pragma once
// Zip archives made by the tests, hostile ones included, and the resident memory they cost.
//
// A large entry costs only its compressed size to make: its bytes are one piece repeated, and
// the piece is deflated once into blocks that do not look back (a full flush), which are then
// written as often as the piece repeats. So a 1.5 MB archive that inflates to 1.5 GiB is made
// in a moment.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

struct ZipFixtureEntry
{
    ZipFixtureEntry(std::string entryName, std::string bytes, uint64_t times = 1, std::string text = std::string(),
                    bool isLink = false, bool isStored = false, int64_t claimedSize = -1)
        : name(std::move(entryName)), data(std::move(bytes)), repeat(times), comment(std::move(text)), link(isLink),
          stored(isStored), declaredSize(claimedSize)
    {
    }
    std::string name;
    std::string data;            // the bytes, or a link's target
    uint64_t repeat = 1;         // the entry holds data this many times
    std::string comment;
    bool link = false;           // a symbolic link made on a Unix system
    bool stored = false;         // not deflated (only with repeat 1)
    int64_t declaredSize = -1;   // the size the archive claims; -1: the real one
};

// Writes the archive; false when the file cannot be written.
bool WriteZipFixture(const wxString& path, const std::vector<ZipFixtureEntry>& entries);

// The bytes of a piece that deflates about `ratio`-fold: a random block repeated.
std::string CompressiblePiece(size_t size, size_t ratio);

// The peak resident memory of this process (VmHWM) in bytes, and a reset of that peak to what
// the process holds now, so that a test measures only what it does itself.
uint64_t PeakResidentBytes();
void ResetPeakResident();

// A real PNG file of black RGB pixels, made in a moment whatever its size: its one row is
// deflated once as above and repeated (20,000 x 20,000 pixels take 1.4 MB).
std::string BlackPng(uint32_t width, uint32_t height);
