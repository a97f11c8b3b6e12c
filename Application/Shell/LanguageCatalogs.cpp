/*
 * Finds the languages near the user's own that have a catalog on disk. The constructor reduces the
 * wanted languages to bare codes; GetAvailableTranslations then walks the search folders and keeps
 * the subfolders whose code matches and which hold the domain's file. The added folders are one
 * list shared by all objects, so a folder counts only in searches made after it was added.
 */
#include "Application/Shell/LanguageCatalogs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include <wx/stdpaths.h>
#include <wx/uilocale.h>
#include <wx/utils.h>

namespace
{
// The folders added by the program, in their order (the toolkit's copy is not reachable).
wxArrayString& AddedFolders()
{
    static wxArrayString folders;
    return folders;
}

// Compares the exact text: "/a" and "/a/" count as two folders.
void AddOnce(wxArrayString& folders, const wxString& folder)
{
    if (folders.Index(folder) == wxNOT_FOUND)
        folders.Add(folder);
}

bool IsFile(const std::string& path)
{
    // stat follows links, so a linked catalog counts as a file.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}   // namespace

CLanguageCatalogs::CLanguageCatalogs(const wxString& language)
{
    const auto add = [this](const wxString& name) {
        const std::string part = LanguagePart(name);
        // An empty code is left out, as it would match every folder name that starts with a
        // separator, such as "_old".
        if (!part.empty() && std::find(m_Languages.begin(), m_Languages.end(), part) == m_Languages.end())
            m_Languages.push_back(part);
    };
    add(language);
    for (const wxString& preferred : wxUILocale::GetPreferredUILanguages())
        add(preferred);
}

void CLanguageCatalogs::AddSearchFolder(const wxString& folder)
{
    AddOnce(AddedFolders(), folder);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(folder);
}

wxArrayString CLanguageCatalogs::SearchFolders()
{
    // As the toolkit lists them: the program's, the program's resources, the program's and the
    // toolkit's installation, the standard variable's.
    wxArrayString folders = AddedFolders();
    const wxStandardPaths& paths = wxStandardPaths::Get();
    AddOnce(folders, paths.GetResourcesDir());
    AddOnce(folders, paths.GetInstallPrefix() + "/share/locale");
    wxString variable;
    if (wxGetEnv("LC_PATH", &variable) && !variable.empty())
        AddOnce(folders, variable);
    const wxString installed = wxGetInstallPrefix();
    if (!installed.empty())
        AddOnce(folders, installed + "/share/locale");
    return folders;
}

std::string CLanguageCatalogs::LanguagePart(const wxString& name)
{
    std::string part;
    for (const wxUniChar c : name)
    {
        // "pt_BR.UTF-8" and "pt-PT" both end here as "pt".
        if (c == '_' || c == '-' || c == '.' || c == '@')
            break;
        // A character outside ASCII becomes '?', which keeps the argument within the range tolower
        // accepts.
        part += static_cast<char>(std::tolower(c.IsAscii() ? static_cast<unsigned char>(c.GetValue()) : '?'));
    }
    return part;
}

wxArrayString CLanguageCatalogs::GetAvailableTranslations(const wxString& domain) const
{
    // Holds folder names as found, such as "de_AT", not bare codes; a name present in two search
    // folders is listed twice.
    wxArrayString languages;
    const std::string file = std::string(domain.fn_str()) + ".mo";
    for (const wxString& folder : SearchFolders())
    {
        if (folder.empty())
            continue;
        const std::string base(folder.fn_str());
        DIR* dir = ::opendir(base.c_str());
        if (!dir)
            continue;
        while (const dirent* entry = ::readdir(dir))
        {
            const char* name = entry->d_name;
            if (name[0] == '.')
                continue;   // neither "." nor ".." nor a hidden folder is a language
            // Only the codes are compared, so a user of "de_AT" is also offered "de" and "de_CH".
            if (std::find(m_Languages.begin(), m_Languages.end(), LanguagePart(name)) == m_Languages.end())
                continue;
            const std::string path = base + "/" + name;
            // Both layouts count: the catalog directly in the language's folder or in its
            // LC_MESSAGES subfolder.
            if (IsFolder(path) && (IsFile(path + "/" + file) || IsFile(path + "/LC_MESSAGES/" + file)))
                languages.Add(wxString(name, *wxConvFileName));
        }
        ::closedir(dir);
    }
    return languages;
}
