// Feeds arbitrary bytes to the XML skin reader as the "skin.xml" of a folder skin and checks its
// promises: loading, the elements, colours, description, categories and scripts never assert,
// crash or hang (an include of the skin's own file must end as an error); every element the
// skin defines names a file inside the skin's folder or none; the description is whole (the
// XML and tray icon bits, sorted windows, default windows among them); and the scripts leave
// the Lua stack as they found it.
//
// Beside the input the folder holds a few fixed files that the input may name: an include with
// elements, an add-on, a script and a picture.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include <lua.hpp>
#include <wx/filesys.h>
#include <wx/fs_arc.h>

#include "Application/Model/CategoryManager.h"
#include "Application/Model/ScriptState.h"
#include "Application/SkinReaders/SkinXML.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/SkinContext.h"
#include "SkinFuzzSupport.h"

namespace
{
CSkinFuzzFolder* g_Skin = nullptr;
}   // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    InitializeFuzzing();
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    g_Skin = new CSkinFuzzFolder;
    g_Skin->Write("part.xml", "<elements><bitmap id=\"part\" file=\"a.png\"/><font id=\"f\" size=\"%Size%\"/></elements>");
    g_Skin->Write("extra-addon.xml", "<skin version=\"1\"><colors><color id=\"c\" rgba=\"1,2,3\"/></colors></skin>");
    g_Skin->Write("s.lua", "fuzzed = (fuzzed or 0) + 1");
    g_Skin->Write("a.png", "not really a picture");
    g_Skin->Write("categories.ini", "[Fuzz/Work]\nColor=10,20,30\nIcon=[None]\n[Fuzz/Home]\nIcon=a.png\n");
    g_Skin->ReadCategories();
    CScriptState::SetTimeLimitForTests(50);   // the input itself may be named as a script
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_Skin->Write("skin.xml", data, size);
    CSkinXML skin(g_Skin->Path() + "/skin.xml", "Fuzz", false);
    (void)skin.LoadSkin(false);
    Check(skin.ReadElements(), "reading the elements succeeds");
    Check(skin.ReadColors(), "reading the colours succeeds");

    for (const auto& window : skin.GetWindowNodes())
        Check(!window.first.empty() && !window.first.Contains("/"), "window ids are neither empty nor hold a slash");
    for (wxXmlNode* node : skin.GetElementNodes())
    {
        const wxString id = skin.GetPropertyValue(node, "id");
        if (!skin.CheckElement(id) || id.StartsWith("internal."))
            continue;
        if (auto* bitmap = dynamic_cast<CElementBitmap*>(skin.GetElement(id)))
        {
            const wxString file = bitmap->Get("file");
            Check(file.empty() || file.StartsWith(g_Skin->Location()), "an element's file lies in the skin's folder");
        }
    }

    std::unique_ptr<SkinInfo> info(skin.GetSkinInfo());
    Check(info != nullptr, "the skin describes itself");
    Check((info->support & (SKIN_SUPPORT_XML | SKIN_SUPPORT_TRAYICON)) == (SKIN_SUPPORT_XML | SKIN_SUPPORT_TRAYICON),
          "an XML skin reports the XML and tray icon bits");
    Check(info->windows.size() == skin.GetWindowNodes().size(), "the description lists every window");
    for (size_t i = 1; i < info->windows.size(); ++i)
        Check(info->windows[i - 1] < info->windows[i], "the windows are sorted");
    for (const wxString& id : info->defaultWindows)
        Check(skin.GetWindowNodes().count(id) == 1, "a default window is a window");

    skin.ReadCategories(false);
    CScriptState state;   // a fresh one: what one input's scripts define stays with it
    lua_State* L = state.Get();
    Check(L != nullptr, "a Lua state can be made");
    const int top = lua_gettop(L);
    skin.LoadScripts(L);
    Check(lua_gettop(L) == top, "the scripts leave the Lua stack as they found it");
    return 0;
}
