#pragma once
// CSafeFile: replaces a small file of the settings folder so that a crash, a kill or a power
// cut at any moment leaves either the old file or the new one, whole, and never neither.
//
// How: the new bytes go to a temporary file in the same folder ("<name>.tmp-XXXXXX", mode
// 0600), which is synced to disk and then renamed over the old name; the folder is synced last
// so that the rename itself survives. A crash before the rename leaves the temporary file
// behind; RemoveLeftovers takes such files away when the file is next opened.
#include <string>

#include <wx/string.h>

class CSafeFile
{
public:
    // Writes bytes to path as above. False when any step failed; the old file is then
    // untouched and errorText says what went wrong (the system's message).
    [[nodiscard]] static bool Replace(const wxString& path, const std::string& bytes, wxString& errorText);

    // Removes the temporary files that an interrupted Replace of path left; the count removed.
    static int RemoveLeftovers(const wxString& path);

    // Reads a whole file. False when it does not exist or cannot be read.
    [[nodiscard]] static bool ReadAll(const wxString& path, std::string& bytes);

    // The environment variable that makes Replace wait this many milliseconds between the
    // synced temporary file and the rename: tests kill the writer in that window.
    static const char* const c_RenameDelayVariable;
};
