#pragma once
// What the benchmarks of a window's items share: a skin holding only solid images made in the
// benchmark, a calendar context that hands the items a store, a store filled from iCalendar
// texts, the layout an item goes through before it is drawn, and the program's start.
#include <benchmark/benchmark.h>
#include <libical/ical.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Skins/Skin.h"

namespace bench
{
// A skin that holds only the elements made here.
class CBenchSkin : public CSkin
{
public:
    CBenchSkin() : CSkin("Bench") {}
    bool LoadSkin(bool) override { return true; }
    void ReadCategories(bool) override {}
    CWindowContainer* CreateWindow(const wxString&) override { return nullptr; }
    CWindowTooltip* CreateTooltip() override { return nullptr; }
    void InitializeTrayIcon(CTrayIcon&) override {}
    CWindowAlarm* CreateAlarm() override { return nullptr; }
    SkinInfo* GetSkinInfo() override { return nullptr; }
    void LoadScripts(lua_State*) override {}

    // An element "id" of one colour, w by h pixels.
    void AddSolid(const wxString& id, int w, int h, unsigned char r, unsigned char g, unsigned char b)
    {
        wxImage image(w, h);
        image.SetRGB(wxRect(0, 0, w, h), r, g, b);
        image.InitAlpha();
        wxMemoryOutputStream out;
        image.SaveFile(out, wxBITMAP_TYPE_PNG);
        wxMemoryBuffer bytes;
        bytes.AppendData(out.GetOutputStreamBuffer()->GetBufferStart(), out.GetSize());
        (void)CreateElement(bytes, id + ".png", id);
    }
};

class CBenchContext : public CCalendarContext
{
public:
    CCalendarManager* GetCalendarManager() override { return store; }
    CCalendarManager* store = nullptr;
};

// A store the benchmark fills with Add and then Finish, which files the items and hands the
// store to the items through the calendar context.
struct CBenchItemStore
{
    CBenchItemStore()
    {
        CTimeConverter::Initialize();
        table.RescanPlugins();
    }
    ~CBenchItemStore()
    {
        CCalendarContext::Install(nullptr);
        store.Clear("", true);
        CTimeConverter::Clear();
    }
    void Add(const char* text) { (void)store.AddComponent(icalparser_parse_string(text), CHandlerArray(), ADD_OVERWRITE); }
    void Finish()
    {
        bool success = false;
        (void)store.FlushComponents(success);
        context.store = &store;
        CCalendarContext::Install(&context);
    }

    CPluginManager table;
    CCalendarManager store{&table};
    CBenchContext context;
};

// The layout a window runs before it draws an item of this size.
template <typename T> void LayOut(T& item, const wxSize& size)
{
    item.Create(false);
    item.CalculateWidth();
    item.CalculateHeight();
    item.CalculateX(size.x, nullptr);
    item.CalculateY(size.y, nullptr);
    item.Initialize(size);
}

// main() of an item benchmark: the toolkit without a display, with PNG images.
inline int RunItemBenchmarks(int argc, char** argv)
{
    CTimeConverter::SettleSystemZone();
    benchmark::Initialize(&argc, argv);
    wxInitializer init(argc, argv);
    wxImage::AddHandler(new wxPNGHandler);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
} // namespace bench
