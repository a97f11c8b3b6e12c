// Menus that scripts make from Lua tables: the entries, their order, flags and submenus as the
// main menu shows them, choosing an entry of the main menu (the script's function gets the
// key), and the pop-up of Toskavelin_ShowMenu in a real menu on the screen, chosen from or
// closed through the toolkit.
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/menu.h>
#include <wx/mstream.h>

#include "Application/Control/ScriptingInterface.h"
#include "Application/Model/ScriptState.h"
#include "ShellCommand.h"
#include "ControlWindowFixture.h"
#include "Application/SkinReaders/SkinManager.h"
#include "LogCapture.h"
#include "ResourcesContext.h"   // the icons of menu entries
#include "TestSkin.h"

namespace
{
class CMenuScriptContext : public CTestAppContext
{
public:
    lua_State* GetLuaState() override { return state ? state->Get() : nullptr; }
    SkinData* GetCurrentSkin() override { return skins.get(); }
    std::unique_ptr<CScriptState> state;
    std::unique_ptr<SkinData> skins;
};

// A skin holding a bitmap element of the name, made from a small PNG picture.
CSkin* SkinWithBitmap(const wxString& skinName, const wxString& element)
{
    wxImage image(6, 4);
    image.SetRGB(wxRect(0, 0, 6, 4), 200, 40, 40);
    wxMemoryOutputStream stream;
    image.SaveFile(stream, wxBITMAP_TYPE_PNG);
    wxMemoryBuffer bytes;
    stream.CopyTo(bytes.GetWriteBuf(stream.GetSize()), stream.GetSize());
    bytes.UngetWriteBuf(stream.GetSize());
    CSkin* skin = new CTestSkin(skinName);
    EXPECT_TRUE(skin->CreateElement(bytes, element + ".png", element));
    return skin;
}

// One line per entry: "key: label" with "[x]"/"[ ]" for checks, "(off)" for a disabled entry
// and "(icon)" for one with an icon; "-" for a separator; "> label" for a submenu, its entries
// indented after it.
void ScriptLines(const wxMenuItemList& items, std::vector<std::string>& lines, const std::string& indent = "")
{
    for (wxMenuItem* item : items)
    {
        std::string line = indent;
        if (item->IsSeparator())
            line += "-";
        else if (item->IsSubMenu())
            line += "> " + item->GetItemLabelText().ToStdString();
        else
        {
            line += item->GetHelp().ToStdString() + ": " + item->GetItemLabelText().ToStdString();
            if (item->IsCheckable())
                line += item->IsChecked() ? " [x]" : " [ ]";
            if (item->GetBitmapBundle().IsOk())
                line += " (icon)";
        }
        if (!item->IsEnabled())
            line += " (off)";
        lines.push_back(line);
        if (item->IsSubMenu())
            ScriptLines(item->GetSubMenu()->GetMenuItems(), lines, indent + "  ");
    }
}

// The entries with a script id anywhere in the menu.
void ScriptEntries(wxMenu* menu, std::vector<wxMenuItem*>& entries)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSubMenu())
            ScriptEntries(item->GetSubMenu(), entries);
        else if (item->GetId() >= 10000)
            entries.push_back(item);
    }
}

class ScriptMenuTest : public ControlWindowFixture
{
protected:
    void SetUp() override
    {
        ControlWindowFixture::SetUp();
        ShareWith(m_Scripts);
        NewState();
        CAppContext::Install(&m_Scripts);
    }
    void TearDown() override
    {
        ControlWindowFixture::TearDown();
        m_Scripts.state.reset();
    }

    // A fresh state as a settings refresh makes one; every function called from a menu entry
    // appends its key to the global "chosen".
    void NewState()
    {
        m_Scripts.state = std::make_unique<CScriptState>();
        RegisterLuaFunctions(L());
        ASSERT_EQ("", Lua("chosen = ''\nfunction pick(key) chosen = chosen .. key .. ';' end"));
    }
    lua_State* L() { return m_Scripts.state->Get(); }

    std::string Lua(const std::string& chunk)
    {
        if (luaL_loadstring(L(), chunk.c_str()) != LUA_OK || CScriptState::ProtectedCall(L(), 0, 0) != LUA_OK)
        {
            std::string message = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "(no message)";
            lua_pop(L(), 1);
            return message;
        }
        return "";
    }
    std::string Global(const char* name)
    {
        lua_getglobal(L(), name);
        std::string value = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "nil";
        lua_pop(L(), 1);
        return value;
    }

    // The main menu of the tray icon, and the lines of its script part: what stands between
    // the separator after the program's own entries (the last of them "Manager...", or "Show
    // debug log" when debugging) and the separator before Exit.
    std::unique_ptr<wxMenu> MainMenu() { return std::unique_ptr<wxMenu>(m_Window->CreateMenu(nullptr, {0, 0}, true)); }
    static std::vector<std::string> ScriptPart(wxMenu* menu)
    {
        wxMenuItemList part;
        bool inside = false;
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            if (item->GetId() == 117)
                break;
            if (item->GetId() == 120)   // "Show debug log" when debugging: the part follows it
            {
                part.Clear();
                continue;
            }
            if (inside)
                part.Append(item);
            inside = inside || item->GetId() == 108;
        }
        if (part.GetCount() < 2)
            return {};
        part.DeleteNode(part.GetFirst());   // the separator before the script part
        part.DeleteNode(part.GetLast());    // the one before Exit
        std::vector<std::string> lines;
        ScriptLines(part, lines);
        return lines;
    }
    // Chooses the entry as a popup does: the menu that holds it sends its command.
    void Choose(wxMenu* menu, int id)
    {
        wxMenu* owner = nullptr;
        ASSERT_NE(nullptr, menu->FindItem(id, &owner)) << id;
        owner->SendEvent(id);
    }

    CMenuScriptContext m_Scripts;
    CResourcesContext m_Resources;
};
}   // namespace

// The entries a table makes in the main menu: sorted by key (numbers by their value), flags cut
// out of the labels and read, separators without ids, submenus at any depth; every entry has
// one of the ids from 10000 on and choosing it calls the function with its own key.
TEST_F(ScriptMenuTest, TablesBecomeSortedEntriesWhoseChoiceCallsTheFunctionWithTheKey)
{
    struct Row
    {
        const char* table;
        std::vector<std::string> lines;
        int warnings;   // "Unknown value in the menu table."
    };
    const Row rows[] = {
        {"{[10]='Ten', [9]='Nine', b='Bee', A='Ay'}", {"9: Nine", "10: Ten", "A: Ay", "b: Bee"}, 0},
        // Keys that read as numbers take the form of their value; number values are texts.
        {"{['007']='Bond', [1.5]='Half', x=12, ['2e1']='Twenty'}", {"1.5: Half", "7: Bond", "20: Twenty", "x: 12"}, 0},
        {"{a='Label|checked:1|ICON:toskavelin.png', b='Grey|DISABLED:1', c='Plain|disabled:0|CHECKED:0', "
         "d='Twice|CHECKED:0|CHECKED:1', e='Iconic|icon:toskavelin.png', f='A & B'}",
         {"a: Label [x]", "b: Grey (off)", "c: Plain [ ]", "d: Twice [ ]", "e: Iconic (icon)", "f: A & B"}, 0},
        {"{m={y='Why', x='Ex'}}", {"> m", "  x: Ex", "  y: Why"}, 0},
        // A submenu that holds only a submenu gives way to it.
        {"{outer={middle={inner={z='Zed'}}}}", {"> inner", "  z: Zed"}, 0},
        {"{a='A', f=print, t=true}", {"a: A"}, 2},
        // An icon the program does not have comes from a bitmap element of the current skins.
        {"{s='Skinned|ICON:red_dot', n='None|ICON:no_such'}", {"n: None", "s: Skinned (icon)"}, 0},
    };
    m_Scripts.skins = std::make_unique<SkinData>();
    m_Scripts.skins->skins["Mine"] = SkinWithBitmap("Mine", "red_dot");
    for (const Row& row : rows)
    {
        m_Window->ClearScriptMenus();
        CLogCapture log;
        ASSERT_EQ("", Lua(std::string("Toskavelin_RegisterMenuItems(") + row.table + ", pick)")) << row.table;
        log.Flush();
        EXPECT_EQ(row.warnings, log.Count("Lua_ShowMenu(): Unknown value in the menu table.")) << row.table;
        auto menu = MainMenu();
        EXPECT_EQ(row.lines, ScriptPart(menu.get())) << row.table;

        std::vector<wxMenuItem*> entries;
        ScriptEntries(menu.get(), entries);
        std::set<int> ids;
        for (wxMenuItem* entry : entries)
            ids.insert(entry->GetId());
        ASSERT_EQ(entries.size(), ids.size()) << row.table;
        EXPECT_EQ(10000, *ids.begin()) << row.table;
        EXPECT_EQ(int(10000 + entries.size() - 1), *ids.rbegin()) << row.table;
        for (wxMenuItem* entry : entries)
        {
            ASSERT_EQ("", Lua("chosen = ''"));
            const wxString key = entry->GetHelp();
            Choose(menu.get(), entry->GetId());
            EXPECT_EQ(key.ToStdString() + ";", Global("chosen")) << row.table;
        }
    }
}

// A separator takes no id; the registrations of two menus number their entries one after the
// other, and each entry calls its own menu's function.
TEST_F(ScriptMenuTest, SeparatorsTakeNoIdAndRegistrationsNumberOnAfterEachOther)
{
    ASSERT_EQ("", Lua("Toskavelin_RegisterMenuItems({[1]='One', [2]='---', [3]='Three'}, pick)\n"
                      "second = ''\n"
                      "Toskavelin_RegisterMenuItems({p='P', q='Q', r='R'}, function(key) second = second .. key end)"));
    const std::vector<MenuData> records = m_Window->GetScriptMenuKeys();
    ASSERT_EQ(5u, records.size());
    auto menu = MainMenu();
    const std::vector<std::string> part = ScriptPart(menu.get());
    EXPECT_EQ(1, std::count(part.begin(), part.end(), "-")) << "the separator stays";
    std::vector<wxMenuItem*> entries;
    ScriptEntries(menu.get(), entries);
    ASSERT_EQ(5u, entries.size());
    for (wxMenuItem* entry : entries)
        EXPECT_EQ(records[size_t(entry->GetId() - 10000)].text, entry->GetHelp());
    const wxString keys = records[0].text + records[1].text;
    EXPECT_TRUE(keys == "13" || keys == "31") << keys;

    Choose(menu.get(), 10003);
    EXPECT_EQ(records[3].text.ToStdString(), Global("second"));
    EXPECT_EQ("", Global("chosen"));
}

namespace
{
// Pops up what Toskavelin_ShowMenu shows and, once the menu is on the screen, chooses the entry
// with the label (through the toolkit, as a click does) or, for an empty label, closes the menu.
// An Escape key ends the menu should the toolkit never tell that it opened.
class CMenuPicker
{
public:
    CMenuPicker(wxWindow* control, const std::string& label) : m_Control(control), m_Label(label)
    {
        m_Control->Bind(wxEVT_MENU_OPEN, &CMenuPicker::OnOpen, this);
    }
    ~CMenuPicker()
    {
        m_Control->Unbind(wxEVT_MENU_OPEN, &CMenuPicker::OnOpen, this);
        m_Done = true;
        if (m_Watchdog.joinable())
            m_Watchdog.join();
    }
    void StartWatchdog()
    {
        m_Watchdog = std::thread([this] {
            for (int waited = 0; waited < 8000 && !m_Done; waited += 50)
                wxMilliSleep(50);
            if (!m_Done)
                Shell("xdotool key Escape");
        });
    }
    std::vector<std::string> shown;   // the popup's entries as it opened

private:
    void OnOpen(wxMenuEvent& event)
    {
        wxMenu* menu = event.GetMenu();
        if (!menu || !shown.empty() || menu->GetParent())
            return;
        ScriptLines(menu->GetMenuItems(), shown);
        m_Control->CallAfter([this, menu] {
            std::vector<wxMenuItem*> entries;
            ScriptEntries(menu, entries);
            for (wxMenuItem* entry : entries)
                if (entry->GetItemLabelText().ToStdString() == m_Label)
                    gtk_menu_item_activate(GTK_MENU_ITEM(entry->GetMenuItem()));
            gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu->m_menu));
            m_Done = true;
        });
    }

    wxWindow* m_Control;
    std::string m_Label;
    std::atomic<bool> m_Done{false};
    std::thread m_Watchdog;
};
}   // namespace

// Toskavelin_ShowMenu pops the table up as a real menu and gives back the key of the entry
// chosen, also from a submenu, or the empty text when the menu closes without a choice; no
// registered function is called.
TEST_F(ScriptMenuTest, ShownMenuReturnsTheChosenKeyOrTheEmptyText)
{
    ASSERT_EQ("", Lua("Toskavelin_RegisterMenuItems({r='Registered'}, pick)"));
    struct Row
    {
        const char* choose;
        const char* key;
    };
    const Row rows[] = {{"Bee", "b"}, {"Deep", "d"}, {"Nine", "9"}, {"", ""}};
    for (const Row& row : rows)
    {
        CMenuPicker picker(m_Window, row.choose);
        picker.StartWatchdog();
        const auto show = [&] {
            ASSERT_EQ("", Lua("result = Toskavelin_ShowMenu(-1, -1, {b='Bee', [9]='Nine', s='---', "
                              "sub={d='Deep', e='Eee'}})"));
        };
        EXPECT_TRUE(PopUpUntilShown(show, [&] { return !picker.shown.empty(); })) << row.choose;
        EXPECT_EQ(row.key, Global("result")) << row.choose;
        // Where the separator and the submenu stand depends on the order Lua walks the table.
        const std::vector<std::string>& shown = picker.shown;
        ASSERT_EQ(6u, shown.size()) << "the menu was on the screen";
        const auto nine = std::find(shown.begin(), shown.end(), "9: Nine");
        EXPECT_LT(nine, std::find(shown.begin(), shown.end(), "b: Bee"));
        EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), "  d: Deep"));
    }
    EXPECT_EQ("", Global("chosen")) << "a shown menu calls no registered function";
}

// The table is read from the top of the stack: with a further argument after it the menu has
// no entries, nothing pops up and the result is the empty text.
TEST_F(ScriptMenuTest, ArgumentAfterTheTableLeavesTheMenuEmpty)
{
    CLogCapture log;
    ASSERT_EQ("", Lua("result = Toskavelin_ShowMenu(-1, -1, {a='A'}, 'more')"));
    EXPECT_EQ("", Global("result"));
    log.Flush();
    EXPECT_TRUE(log.Contains("Lua_ShowMenu(): Unable to create the menu. The top item in the stack is not a table."))
        << log.All();
    EXPECT_NE("", Lua("Toskavelin_ShowMenu(-1, -1, 'menu')")) << "a menu that is no table is an argument error";
    EXPECT_NE("", Lua("Toskavelin_RegisterMenuItems({a='A'}, 'pick')"));
}
