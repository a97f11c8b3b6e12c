#pragma once
// A legacy INI skin written into a fresh folder, converted by CSkinIni, with the settings of the
// test's own that skin and windows share.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "Application/SkinReaders/SkinIni.h"
#include "SkinXMLFixture.h"

class SkinIniTest : public SkinXMLWindowFixture
{
protected:
    // Writes the INI text as "skin.ini" and converts it (fully, or only for the description).
    CSkinIni& Convert(const std::string& ini, bool bForSkinInfo = false)
    {
        Write("skin.ini", ini);
        m_Ini = std::make_unique<CSkinIni>(Folder() + "/skin.ini", "Old");
        m_Loaded = m_Ini->LoadSkin(bForSkinInfo);
        return *m_Ini;
    }
    // A picture of the size in the skin's folder, opaque in the colour.
    void Picture(const wxString& name, int w, int h, unsigned char red = 200)
    {
        wxImage image(w, h);
        image.SetRGB(wxRect(0, 0, w, h), red, 40, 40);
        ASSERT_TRUE(image.SaveFile(Folder() + "/" + name, wxBITMAP_TYPE_PNG)) << name;
    }
    // The field of the converted item of the list with the id (the first one), or "(none)".
    static wxString Field(const CItemArray& items, const wxString& id, const wxString& field)
    {
        for (const auto& item : items)
            if (item->GetID() == id)
                return item->Get(field);
        return "(none)";
    }

    std::unique_ptr<CSkinIni> m_Ini;
    bool m_Loaded = false;
};
