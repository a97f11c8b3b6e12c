#pragma once
// The dialogs' layouts: the resource folder's archives ("editors.xrs" holds editors.xrc), each
// read into the toolkit's layout set when the first dialog that uses it is made, not at the
// start (read, the layouts of all dialogs take about 0.8 MiB that a program showing only its
// skin windows never needs). GUI thread only.
#include <wx/string.h>

class wxXmlResource;

class wxTopLevelWindow;
class wxWindow;

class CLayoutResources
{
public:
    // Whether every archive is in `folder` (ending in a separator); each missing one is logged.
    // The archives are read from that folder from now on; those read before are dropped.
    [[nodiscard]] static bool UseFolder(const wxString& folder);
    // The toolkit's layout set with the archive `archive` ("about" for about.xrs) read into it,
    // on the first call for that archive; a failed read is logged once, and the dialog's load
    // from the set then fails as for a missing layout. Without a folder nothing is read.
    static wxXmlResource* With(const char* archive);
    // Whether With() has read the archive.
    [[nodiscard]] static bool IsRead(const char* archive);
    // Makes the window at least as large as what it shows needs, its frame included, so that
    // nothing is cut off (a size it was given may be too small for larger fonts or another
    // page); it never shrinks, and the user may still make it smaller.
    static void GrowToFit(wxTopLevelWindow* window);
    // Gives every one-line field, box, picker and button inside the window, shown or not, at
    // least the height the theme and its font ask for now. The heights the controls measured
    // when they were made can be lower than their text (an entry measures itself before it is
    // placed in its window, and undercounts at large font scales).
    static void GiveControlsTheirHeight(wxWindow* window);
};
