#pragma once
// CSafeFile: replaces a small file of the settings folder so that a crash, a kill or a power
// cut at any moment leaves either the old file or the new one, whole, and never neither.
//
// How: the new bytes go to a temporary file in the same folder ("<name>.tmp-XXXXXX", mode
// 0600), which is synced to disk and then renamed over the old name; the folder is synced last
// so that the rename itself survives. A crash before the rename leaves the temporary file
// behind; RemoveLeftovers takes such files away when the file is next opened.
#include <functional>
#include <string>

#include <wx/string.h>

class CSafeFile
{
public:
    // Writes bytes to path as above. False when any step failed; the old file is then
    // untouched and errorText says what went wrong (the system's message).
    [[nodiscard]] static bool Replace(const wxString& path, const std::string& bytes, wxString& errorText);

    // Writes the file `name` of the open folder the same way, the bytes coming from `write`,
    // which gets the temporary file's descriptor and says whether it wrote everything; so a
    // file of any size is written in pieces. A link of that name is replaced, never followed.
    [[nodiscard]] static bool ReplaceAt(int folder, const wxString& name, const std::function<bool(int fd)>& write,
                                        wxString& errorText);

    // Opens the folder `relative` (steps split at "/") below `root` for ReplaceAt, following no
    // link on the way down (root itself may be one): a step that is a link, no folder or ".."
    // gives -1 and errorText. Missing steps are made (mode 0700) with makeFolders. The caller
    // closes the descriptor.
    static int OpenFolderBelow(const wxString& root, const wxString& relative, bool makeFolders, wxString& errorText);

    // Whether the file's real path (links resolved) lies inside the folder's real path; false
    // when either does not exist.
    static bool LiesWithin(const wxString& path, const wxString& folder);

    // Writes all bytes to the descriptor; false on an error of the system.
    [[nodiscard]] static bool WriteAll(int fd, const char* data, size_t size);

    // Removes the temporary files that an interrupted Replace of path left; the count removed.
    static int RemoveLeftovers(const wxString& path);

    // Reads a whole file, never waiting. False when it does not exist, cannot be read or is no
    // regular file (CRegularFile::Read).
    [[nodiscard]] static bool ReadAll(const wxString& path, std::string& bytes);

    // The environment variable that makes Replace wait this many milliseconds between the
    // synced temporary file and the rename: tests kill the writer in that window.
    static const char* const c_RenameDelayVariable;
};
