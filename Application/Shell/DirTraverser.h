#pragma once
// CDirTraverser: collects the paths of a folder walk, cut to paths relative to the walked
// folder. Collecting files, each file found is put in front (so the last found comes first);
// collecting folders, each folder is appended (so every folder comes after its parent).
#include <wx/arrstr.h>
#include <wx/dir.h>

class CDirTraverser : public wxDirTraverser
{
public:
    // pathLen: the length of the walked folder's path plus one for the separator.
    CDirTraverser(wxArrayString& files, int pathLen, bool dirs) : m_files(files), m_pathLen(pathLen), m_dirs(dirs) {}
    ~CDirTraverser() override = default;

    wxDirTraverseResult OnFile(const wxString& filename) override;
    wxDirTraverseResult OnDir(const wxString& dirname) override;

private:
    wxArrayString& m_files;
    int m_pathLen;
    bool m_dirs;   // collect folders instead of files
};
