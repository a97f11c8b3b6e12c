/*
 * Makes a uniquely named folder with mkdtemp and deletes it recursively in the destructor. When
 * mkdtemp fails the path stays empty, and the destructor then deletes nothing.
 */
#include "TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

CTempDir::CTempDir()
{
    std::string templ = (wxFileName::GetTempDir() + "/toskavelin-test-XXXXXX").ToStdString();
    if (char* made = mkdtemp(templ.data()))
        m_Path = wxString::FromUTF8(made);
}

CTempDir::~CTempDir()
{
    if (!m_Path.empty())
        wxFileName::Rmdir(m_Path, wxPATH_RMDIR_RECURSIVE);
}

wxString CTempDir::File(const wxString& name) const
{
    return m_Path + "/" + name;
}

bool CTempDir::WriteFile(const wxString& path, const std::string& bytes)
{
    // Binary mode with truncation: the bytes land exactly as given and replace whatever the file
    // held before.
    std::ofstream out(path.utf8_str().data(), std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

std::string CTempDir::ReadFile(const wxString& path)
{
    std::ifstream in(path.utf8_str().data(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
