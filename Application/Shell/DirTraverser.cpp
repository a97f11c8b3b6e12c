/*
 * Both callbacks continue the walk, storing paths only in their own mode.
 */
#include "Application/Shell/DirTraverser.h"

wxDirTraverseResult CDirTraverser::OnFile(const wxString& filename)
{
    if (!m_dirs)
        m_files.Insert(filename.Mid(m_pathLen), 0);
    return wxDIR_CONTINUE;
}

wxDirTraverseResult CDirTraverser::OnDir(const wxString& dirname)
{
    // For "/a", m_pathLen is 3, so "/a/b" becomes "b".
    if (m_dirs)
        m_files.Add(dirname.Mid(m_pathLen));
    return wxDIR_CONTINUE;
}
