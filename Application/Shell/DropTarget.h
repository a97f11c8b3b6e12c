#pragma once
// CDropTarget: takes a file the user hands to the running program (dropped on a window, named
// on the command line or sent by a second start) and puts it where it belongs. Calendar files
// are offered to the calendar source types in table order; the first that can read one imports
// its events and tasks into a calendar the user picks. Zipped skins are copied into the user's
// skins folder, skin add-ons merged into the skin they name, language packages unpacked into the
// user's languages folder; plain zip archives are refused with a hint. Package entries must be
// plain relative paths: absolute paths, ".." and links are refused and named. Nothing from a
// package is ever run; patches are applied by Debian's patch program, started without a shell. Static operations on the GUI thread; boxes go through the application's context.
#include <wx/dnd.h>
#include <wx/filename.h>

class CCalendarHandler;
class wxWindow;

class CDropTarget : public wxFileDropTarget
{
public:
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override;

    // Installs or imports the file; true after a final report and when an import took the file,
    // false otherwise (also after a quiet run). fnTarget is normally empty.
    static bool Install(wxFileName fnSource, wxFileName fnTarget, bool bQuiet);
    // Reads the file with the handler and hands its items to a calendar that can store them;
    // false only when the handler could not read the file.
    static bool Import(CCalendarHandler* pHandler, const wxString& strFilePath, wxWindow* pParent, bool bQuiet);
    // Applies the skin add-on fnSource to the zipped skin fnTarget and writes the merged skin to
    // fnDestination (replaced only when the whole merge worked). strVersion: the skin version
    // the add-on was made for, empty for any. True when the destination was written.
    static bool MergeFiles(const wxFileName& fnSource, const wxFileName& fnTarget, const wxFileName& fnDestination,
                           const wxString& strVersion);
};
