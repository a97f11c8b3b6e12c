#pragma once
// A backup archive as the program writes it, holding only the settings file with the text.
#include <string>

#include <wx/string.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

inline void WriteBackup(const wxString& path, const std::string& settings)
{
    wxFFileOutputStream out(path, "wb");
    wxZipOutputStream zip(out);
    zip.PutNextEntry("furmxrccyz1.ini");
    zip.Write(settings.data(), settings.size());
    zip.Close();
}
