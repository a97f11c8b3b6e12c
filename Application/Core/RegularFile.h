#pragma once
// CRegularFile: opens and reads a file that must be a plain file (a calendar, a picture, a file
// a backup copies) without ever waiting. A blocking open of a FIFO waits for a writer that may
// never come, and of some devices for the device; whatever thread made it (the window, a
// calendar's thread, the backup that the quit waits for) would hang with it. So the file is
// opened without blocking and refused unless it is a regular file.
#include <cstddef>
#include <string>

#include <wx/string.h>

class CRegularFile
{
public:
    enum eOpen
    {
        OPEN_OK,
        OPEN_FAILED,        // the system refused the open; errno says why
        OPEN_NOT_REGULAR,   // a FIFO, a device, a folder or a socket: left alone
    };

    // Opens path for reading, never waiting; fd is the descriptor (close on exec, the caller
    // closes it) with OPEN_OK and -1 otherwise. With followLinks false a link is refused
    // (OPEN_FAILED, errno ELOOP) instead of followed.
    [[nodiscard]] static eOpen Open(const wxString& path, int& fd, bool followLinks = true);

    // Reads the regular file whole into bytes, or stops once it holds more than limit bytes (the
    // caller sees the size past the limit). False when it cannot be opened or read, or is no
    // regular file.
    [[nodiscard]] static bool Read(const wxString& path, std::string& bytes, size_t limit = static_cast<size_t>(-1));
};
