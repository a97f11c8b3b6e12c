// Feeds arbitrary bytes to the INI skin converter as a legacy skin and checks its promises: the
// description and the whole conversion (sections, elements, categories) never assert, crash or
// hang; every picture element the skin defines names a file inside the skin's folder; the
// description is whole (the INI, tooltip and tray icon bits, the calendar window first); and the
// converted items keep their coordinates within the range a window can use.
//
// Beside the input the folder holds a small picture, a file that is no picture and a picture
// too large to read, which the input may name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>

#include "Application/Model/CategoryManager.h"
#include "Application/SkinReaders/SkinIni.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/SkinContext.h"
#include "SkinFuzzSupport.h"

namespace
{
CSkinFuzzFolder* g_Skin = nullptr;

// Every coordinate text the converter wrote is a number within the window range, or a text
// the file gave as it is (month and year positions), which the layout evaluates.
void CheckItems(const CItemArray& items)
{
    for (const auto& item : items)
    {
        for (int corner = 0; corner < ItemPosition::COUNT; ++corner)
        {
            long value = 0;
            const wxString text = item->GetCoordinate(corner);
            if (text.ToLong(&value))
                Check(value >= -2 * CSkinIni::c_MaxCoordinate && value <= 2 * CSkinIni::c_MaxCoordinate,
                      "a converted coordinate stays within the window range");
        }
    }
}
}   // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    InitializeFuzzing();
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxImage::AddHandler(new wxPNGHandler);
    g_Skin = new CSkinFuzzFolder;
    g_Skin->Write("a.png", "not really a picture");
    // A PNG header that claims 100000 x 100000 pixels.
    g_Skin->Write("h.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0\0\0\0\0", 33));
    wxImage picture(24, 8);
    if (!picture.SaveFile(g_Skin->Path() + "/p.png", wxBITMAP_TYPE_PNG))
        std::abort();
    g_Skin->Write("categories.ini", "[Old/Work]\nText_color=10,20,30\n");
    g_Skin->ReadCategories();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_Skin->Write("skin.ini", data, size);
    const wxString path = g_Skin->Path() + "/skin.ini";
    {
        CSkinIni skin(path, "Old");
        if (skin.LoadSkin(true))
        {
            std::unique_ptr<SkinInfo> info(skin.GetSkinInfo());
            Check(info != nullptr, "the skin describes itself");
            const int bits = SKIN_SUPPORT_INI | SKIN_SUPPORT_TOOLTIP | SKIN_SUPPORT_TRAYICON;
            Check((info->support & bits) == bits, "an INI skin reports the INI, tooltip and tray icon bits");
            Check(!info->windows.empty() && info->windows[0] == "Calendar", "the calendar window comes first");
        }
    }

    CSkinIni skin(path, "Old");
    (void)skin.LoadSkin(false);
    Check(skin.ReadElements(), "reading the elements succeeds");
    skin.ReadCategories(false);
    for (const CItemArray* items : {&skin.GetCalendarItems(), &skin.GetEventListItems(), &skin.GetTodoListItems(),
                                    &skin.GetAlarmItems(), &skin.GetTooltipItems()})
        CheckItems(*items);
    for (const wxString& id : {"ini.background", "ini.days", "ini.weekends", "ini.month", "ini.year", "ini.today",
                               "ini.event", "ini.eventlist.background", "ini.todo.background", "ini.alarm", "p.png", "h.png"})
    {
        if (!skin.CheckElement(id))
            continue;
        if (auto* bitmap = dynamic_cast<CElementBitmap*>(skin.GetElement(id)))
        {
            const wxString file = bitmap->Get("file");
            Check(file.empty() || file.StartsWith(g_Skin->Location()), "an element's file lies in the skin's folder");
        }
    }
    return 0;
}
