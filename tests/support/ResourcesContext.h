#pragma once
// A skin context that gives the built program's resource folder (its archive of icons and
// images), installed for the life of the object, with the archive and PNG handlers the program
// registers at start-up.
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>

#include "Application/Skins/SkinContext.h"

class CResourcesContext : public CSkinContext
{
public:
    CResourcesContext()
    {
        static const bool registered = [] {
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
            if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
                wxImage::AddHandler(new wxPNGHandler);
            return true;
        }();
        (void)registered;
        CSkinContext::Install(this);
    }
    ~CResourcesContext() override { CSkinContext::Install(nullptr); }
    wxString GetPath(PATH_TYPE type) override
    {
        return type == PATH_RESOURCES ? wxString(TOSKAVELIN_BIN_DIR "/resources/") : wxString();
    }
};
