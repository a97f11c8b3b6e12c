#pragma once
// What the fuzzing targets of the skin readers share: a fresh folder for the skin's files, its
// location for the virtual file system, and a skin context with a category manager of that
// folder, installed for the whole run.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include <wx/filename.h>
#include <wx/filesys.h>

#include "Application/Model/CategoryManager.h"
#include "Application/Skins/SkinContext.h"
#include "FuzzSupport.h"

class CSkinFuzzFolder : public CSkinContext
{
public:
    // Makes the folder (in memory when it can) and installs the context.
    CSkinFuzzFolder()
    {
        std::string folder = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/tosk-fuzz-XXXXXX");
        if (!mkdtemp(folder.data()))
            std::abort();
        m_Folder = folder;
        m_Location = wxFileSystem::FileNameToURL(wxFileName(Path() + "/x")).BeforeLast('/') + "/";
        CSkinContext::Install(this);
    }
    CCategoryManager* GetCategoryManager() override { return m_Categories.get(); }

    // Loads the custom categories of the folder's "categories.ini" (write it first).
    void ReadCategories()
    {
        m_Categories = std::make_unique<CCategoryManager>(Path());
        m_Categories->ReloadCustomCategories();
    }
    void Write(const std::string& name, const void* data, size_t size) const
    {
        FILE* file = std::fopen((m_Folder + "/" + name).c_str(), "wb");
        Check(file != nullptr, "a file of the skin can be written");
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    void Write(const std::string& name, const std::string& text) const { Write(name, text.data(), text.size()); }
    wxString Path() const { return wxString::FromUTF8(m_Folder); }
    // The folder as a location of the virtual file system, ending with "/".
    const wxString& Location() const { return m_Location; }

private:
    std::string m_Folder;
    wxString m_Location;
    std::unique_ptr<CCategoryManager> m_Categories;
};
