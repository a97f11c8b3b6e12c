#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.
#include <string>

#include <wx/string.h>

class CTempDir
{
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const wxString& Path() const { return m_Path; }
    // Path() + "/" + name
    wxString File(const wxString& name) const;

    // Small file helpers for fixtures.
    static bool WriteFile(const wxString& path, const std::string& bytes);
    static std::string ReadFile(const wxString& path);

private:
    wxString m_Path;
};
