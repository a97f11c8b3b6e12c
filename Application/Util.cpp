#include "Util.h"

#include <wx/stdpaths.h>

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

wxString CUtil::GetExecutablePath()
{
    return wxStandardPaths::Get().GetExecutablePath();
}
