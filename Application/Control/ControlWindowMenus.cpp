// The control window's menus: the menu of a desktop window or of the tray icon, with the
// Windows, Calendars, Choose day and Choose month submenus. Several ids are positions in the
// lists the menu walks (the skin's windows, their boolean variables, the configured calendars);
// the commands (ControlWindowCommands.cpp) walk the same lists through the same helpers.

#include <algorithm>

#include <wx/intl.h>
#include <wx/utils.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ContextMenu.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"
#include "Application/Items/Item.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/Skin.h"
#include "Application/Skins/SkinRecords.h"
#include "Application/Windows/WindowContainer.h"

// Builds a fresh popup menu for each request and routes the choices made in it. CreateMenu first
// asks the items under the pointer for a menu, then returns that menu alone, a full main menu with
// its submenus, or null. The submenu builders read the current skin, the configuration and the
// calendar manager while building, so check marks and greyed entries show the state at that
// moment. ConnectMenu runs last, on the finished tree, and passes choices to OnCommand by id. The
// returned menu belongs to the caller, and DeleteMenu frees it with its submenus.
std::function<bool()> CControlWindow::c_IsShiftDown;

namespace
{
bool IsOn(const wxString& value)
{
    // The match is exact and case-sensitive: "True" or "yes" counts as off.
    return value == "true" || value == "1";
}

// A variable's name as a menu shows it: blanks for underscores, translated.
wxString VariableLabel(const wxString& name)
{
    wxString label = name;
    // The blanks go in before the lookup, so a translation must be keyed by the spaced form:
    // "show_seconds" is looked up as "show seconds".
    label.Replace("_", " ");
    return wxGetTranslation(label);
}

bool ShiftIsDown()
{
    // A function set in c_IsShiftDown replaces the real keyboard state; while it is empty, the
    // toolkit is asked.
    if (CControlWindow::c_IsShiftDown)
        return CControlWindow::c_IsShiftDown();
    return wxGetKeyState(WXK_SHIFT);
}
}   // namespace

// Lists the variables a menu can offer as check entries for one window id; an empty id gives the
// skin's global ones. A null skin or an unknown id yields an empty list. Menu ids are counted
// along this list, so a change to the filter or the sort order changes which variable an id means.
std::vector<const Variable*> CControlWindow::BooleanVariables(CSkin* pSkin, const wxString& strWindowId)
{
    std::vector<const Variable*> result;
    if (!pSkin)
        return result;
    const CVariableMapMap& all = pSkin->GetVariables();
    const auto found = all.find(strWindowId);
    if (found == all.end())
        return result;
    for (const auto& entry : found->second)
        if (!entry.second.hidden && entry.second.type == "boolean")
            result.push_back(&entry.second);
    // The skin keeps its variables unordered: the menu and the command count them by name.
    std::sort(result.begin(), result.end(), [](const Variable* a, const Variable* b) { return a->name < b->name; });
    return result;
}

CSkin* CControlWindow::GlobalVariablesSkin(const SkinData* pSkin)
{
    if (!pSkin)
        return nullptr;
    // Null slots are passed over, and the first real window supplies the skin. With no window at
    // all the result is null, which BooleanVariables turns into an empty list.
    for (CWindowContainer* window : pSkin->windows)
        if (window)
            return window->GetSkin();
    return nullptr;
}

// Flattens the boolean variables of all windows into one list, in window order and by name within
// a window. CreateWindowsMenu numbers its entries from 900 in the same order, so id minus 900 is
// the index here: if the first window has two variables and the second three, id 903 is index 3,
// the second window's second variable.
std::vector<CControlWindow::WindowVariable> CControlWindow::WindowVariables(const SkinData* pSkin)
{
    std::vector<WindowVariable> result;
    if (!pSkin)
        return result;
    for (CWindowContainer* window : pSkin->windows)
        if (window)
            for (const Variable* variable : BooleanVariables(window->GetSkin(), window->GetID()))
                result.push_back({window, variable});
    return result;
}

// ---- The main menu ----------------------------------------------------------------------------

wxMenu* CControlWindow::CreateMenu(CWindowContainer* pWindow, const wxPoint& pos, bool bForTray)
{
    auto* mainMenu = new CContextMenu;
    // The date and the task are reset before any item is asked for its menu, so nothing set for an
    // earlier popup carries over into this one.
    SetMenuDate(wxDateTime());
    wxVariant none{wxDateTime()};
    none.SetName(wxString());
    SetMenuTodoVariant(TODOLIST_SORT_LAST, none);

    wxString title = _("Events");
    wxMenu* itemMenu = nullptr;
    if (pWindow)
    {
        // The hit test and the item's own menu both use the converted point, not the raw position.
        const wxPoint point = CUtil::GetScaledPosition(pos, pWindow, true);
        for (const auto& item : pWindow->GetItems())
        {
            if (!item || !item->GetItemRect().Contains(point))
                continue;
            // An item that contains the point but has no menu doesn't end the search; the next
            // item under the point gets its turn, and the first menu found wins.
            itemMenu = item->GetContextMenu(point, title);
            if (itemMenu)
                break;
        }
    }

    CConfig* config = CAppContext::Get().GetConfig();
    const int fullMenus = config ? config->ShowFullMenus.GetValue() : FULL_MENUS_DEFAULT;
    // The item's menu stands alone unless full menus are set to always or Shift is held; in those
    // cases it becomes a submenu of the main menu further down.
    if (itemMenu && fullMenus != FULL_MENUS_ALWAYS && !ShiftIsDown())
    {
        delete mainMenu;
        ConnectMenu(itemMenu);
        return itemMenu;
    }
    // Reached with no item menu, or with Shift held over one. Under the never setting a desktop
    // window then gets no menu, so callers must expect null; the tray icon still gets the full
    // menu. Both menus are still unattached here and have to be deleted by hand.
    if (fullMenus == FULL_MENUS_NEVER && !bForTray)
    {
        delete mainMenu;
        delete itemMenu;
        return nullptr;
    }

    CContextMenu::AppendMenuItem(mainMenu, 104, _("About"), "information.png", wxString(), false, nullptr);
    CContextMenu::AppendMenuItem(mainMenu, 116, _("Help"), "help.png", wxString(), false, nullptr);
    mainMenu->AppendSeparator();
    CContextMenu::AppendMenuItem(mainMenu, 102, _("New event"), "add.png", wxString(), false, nullptr);
    CContextMenu::AppendMenuItem(mainMenu, 105, _("New task"), "add.png", wxString(), false, nullptr);
    mainMenu->AppendSeparator();
    CContextMenu::AppendSubMenu(mainMenu, _("Windows"), "application.png", CreateWindowsMenu());
    CContextMenu::AppendSubMenu(mainMenu, _("Calendars"), "date.png", CreateCalendarsMenu());
    // The tray passes no window and so gets the months, as does a window that shows no schedule
    // days.
    if (pWindow && pWindow->GetScheduleDayCount() > 0)
        CContextMenu::AppendSubMenu(mainMenu, _("Choose day"), "calendar_view_month.png", CreateScheduleMenu(pWindow));
    else
        CContextMenu::AppendSubMenu(mainMenu, _("Choose month"), "calendar_view_month.png", CreateMonthsMenu());
    mainMenu->AppendSeparator();
    CContextMenu::AppendMenuItem(mainMenu, 103, _("Refresh"), "arrow_refresh.png", wxString(), false, nullptr);
    CContextMenu::AppendMenuItem(mainMenu, 100, _("Options..."), "options.png", wxString(), false, nullptr);
    CContextMenu::AppendMenuItem(mainMenu, 108, _("Manager..."), "table.png", wxString(), false, nullptr);
    if (itemMenu)
    {
        mainMenu->AppendSeparator();
        // From here on the main menu owns the item's menu, so it must not be deleted separately.
        CContextMenu::AppendSubMenu(mainMenu, title, wxString(), itemMenu);
    }
    // Bit 16 of the log mask decides whether the entry appears: a mask of 24 shows it, a mask of 8
    // doesn't.
    if (CLog::GetMask() & 16)
    {
        mainMenu->AppendSeparator();
        CContextMenu::AppendMenuItem(mainMenu, 120, _("Show debug log"), "script.png", wxString(), false, nullptr);
    }
    mainMenu->SetMainMenu();

    // The script menus' entries, numbered over all registered menus. The main menu shows copies
    // of them: an entry of the toolkit belongs to one menu, and the script menus keep theirs for
    // the next menu.
    if (!m_ScriptMenus.empty())
    {
        mainMenu->AppendSeparator();
        for (CContextMenu* scriptMenu : m_ScriptMenus)
            CopyScriptEntries(scriptMenu, mainMenu);
    }
    mainMenu->AppendSeparator();
    CContextMenu::AppendMenuItem(mainMenu, 117, _("Exit"), "cross.png", wxString(), false, nullptr);
    ConnectMenu(mainMenu);
    return mainMenu;
}

// Copies the entries in order into pTo, which takes ownership of the copies, and calls itself for
// submenus at any depth. The source menu is only read.
void CControlWindow::CopyScriptEntries(const wxMenu* pFrom, wxMenu* pTo)
{
    for (const wxMenuItem* item : pFrom->GetMenuItems())
    {
        if (item->IsSeparator())
        {
            pTo->AppendSeparator();
            continue;
        }
        wxMenu* sub = nullptr;
        if (const wxMenu* from = item->GetSubMenu())
        {
            // A choice in a submenu names the submenu as its menu: it too counts as the main
            // menu, so the entry's function is called.
            auto* copy = new CContextMenu;
            copy->SetMainMenu();
            CopyScriptEntries(from, copy);
            sub = copy;
        }
        // An entry that opens a submenu gets a neutral id and the normal kind, as it is never a
        // choice itself. The others keep their id and kind, so a choice in the copy carries the
        // same id as the script's entry.
        auto* copy = new wxMenuItem(pTo, sub ? wxID_ANY : item->GetId(), item->GetItemLabel(), item->GetHelp(),
                                    sub ? wxITEM_NORMAL : item->GetKind(), sub);
        // The picture is set before the entry is appended, because some ports of the toolkit take
        // it over only at that point. The check mark and the disabled state come after, since they
        // need an entry that already sits in a menu.
        if (item->GetBitmapBundle().IsOk())
            copy->SetBitmap(item->GetBitmapBundle());
        pTo->Append(copy);
        if (copy->IsCheckable())
            copy->Check(item->IsChecked());
        if (!item->IsEnabled())
            copy->Enable(false);
    }
}

void CControlWindow::ConnectMenu(wxMenu* pMenu)
{
    // A popup's choice goes to the menu first (and from a submenu up to its parents), then to
    // the window it was popped up from: the menu hands its commands to the dispatcher here.
    // Every submenu is connected too: the toolkit sends a choice to the menu that holds it.
    for (wxMenuItem* item : pMenu->GetMenuItems())
        if (wxMenu* sub = item->GetSubMenu())
            ConnectMenu(sub);
    // The handler holds a pointer to this control window, which must therefore outlive the menu.
    pMenu->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        const int id = event.GetId();
        // Both ends of each range count: 1999 goes to OnCommand, 2000 is skipped and travels on to
        // the parent menus and the window. A new command needs an id inside one of these ranges to
        // be dispatched from here.
        if ((id >= 100 && id <= 1999) || (id >= 5000 && id <= 6000) || (id >= 10000 && id <= 20000))
            OnCommand(event);
        else
            event.Skip();
    });
}

void CControlWindow::DeleteMenu(wxMenu* pMenu)
{
    // Null, which CreateMenu can return, is harmless to delete. Attached submenus are destroyed
    // with their parent.
    delete pMenu;   // the script entries it shows are its own copies
}

// ---- Windows ----------------------------------------------------------------------------------

CContextMenu* CControlWindow::CreateWindowsMenu()
{
    auto* menu = new CContextMenu;
    CAppContext& app = CAppContext::Get();
    const SkinData* skin = app.GetCurrentSkin();
    CConfig* config = app.GetConfig();
    // Without a skin or a configuration the submenu is still returned, only empty, so the caller
    // can append it unchecked.
    if (!skin || !config)
        return menu;

    if (skin->today)
    {
        auto* today = new CContextMenu;
        wxMenuItem* visible =
            CContextMenu::AppendMenuItem(today, 547, _("Visible"), wxString(), wxString(), true, nullptr);
        visible->Check(skin->today->IsShown());
        CContextMenu::AppendMenuItem(today, 599, _("More settings..."), "options.png", wxString(), false, nullptr);
        CContextMenu::AppendSubMenu(menu, _("Today"), "date.png", today);
        menu->AppendSeparator();
    }

    // This counter runs on across all windows and isn't reset for each one; WindowVariables counts
    // the same way.
    int variableId = 900;
    int visibleCount = 0;
    for (size_t i = 0; i < skin->windows.size(); i++)
    {
        CWindowContainer* window = skin->windows[i];
        // A null slot is skipped but still uses up its index, so 500 + i and 550 + i remain
        // positions in the skin's window list.
        if (!window)
            continue;
        wxString base;
        int number = 0;
        CUtil::SplitWindowID(window->GetID(), base, &number);
        wxString label = wxGetTranslation(base);
        // Only a nonzero number is shown: base "Clock" with number 2 reads "Clock.2", with number
        // 0 just "Clock".
        if (number != 0)
            label += wxString::Format(".%i", number);

        auto* sub = new CContextMenu;
        // The first ten windows get a shortcut: index 0 gives Alt-1, index 8 Alt-9, index 9 Alt-0,
        // and from index 10 on there is none.
        const wxString shortcut = i <= 9 ? wxString::Format(_("Alt-%i"), int((i + 1) % 10)) : wxString();
        // The mark reflects the setting stored for this skin and window id, whereas the Today
        // entry above asks its window directly.
        const bool shown = config->WindowVisible.Get(window->GetSkinName(), window->GetID());
        if (shown)
            visibleCount++;
        wxMenuItem* visible =
            CContextMenu::AppendMenuItem(sub, int(500 + i), _("Visible"), wxString(), shortcut, true, nullptr);
        visible->Check(shown);
        for (const Variable* variable : BooleanVariables(window->GetSkin(), window->GetID()))
        {
            wxMenuItem* entry = CContextMenu::AppendMenuItem(sub, variableId++, VariableLabel(variable->name),
                                                             wxString(), wxString(), true, nullptr);
            entry->Check(IsOn(variable->value));
        }
        sub->AppendSeparator();
        CContextMenu::AppendMenuItem(sub, int(550 + i), _("More settings..."), "options.png", wxString(), false,
                                     nullptr);
        CContextMenu::AppendSubMenu(menu, label, "application.png", sub);
    }

    // Global variables are numbered from 951 in name order, apart from the per-window ones. The
    // separator is added with the first of them, so a skin without globals leaves no stray line.
    int globalId = 951;
    for (const Variable* variable : BooleanVariables(GlobalVariablesSkin(skin), wxString()))
    {
        if (globalId == 951)
            menu->AppendSeparator();
        wxMenuItem* entry = CContextMenu::AppendMenuItem(menu, globalId++, VariableLabel(variable->name), wxString(),
                                                         wxString(), true, nullptr);
        entry->Check(IsOn(variable->value));
    }

    if (config->ShowTrayIcon.GetValue())
    {
        menu->AppendSeparator();
        wxMenuItem* showAll = CContextMenu::AppendMenuItem(menu, 548, _("Show all windows"), "application_add.png",
                                                           wxString(), false, nullptr);
        wxMenuItem* hideAll = CContextMenu::AppendMenuItem(menu, 549, _("Hide all windows"),
                                                           "application_delete.png", wxString(), false, nullptr);
        hideAll->Enable(visibleCount > 0);
        showAll->Enable(visibleCount != int(skin->windows.size()));
    }
    return menu;
}

// ---- Calendars --------------------------------------------------------------------------------

CContextMenu* CControlWindow::CreateCalendarsMenu()
{
    auto* menu = new CContextMenu;
    CAppContext& app = CAppContext::Get();
    CConfig* config = app.GetConfig();
    CCalendarManager* store = app.GetCalendarManager();
    int enabled = 0;
    size_t configured = 0;
    if (config && store)
    {
        const wxArrayString& names = config->GetCalendars();
        configured = names.size();
        for (size_t i = 0; i < names.size(); i++)
        {
            // A configured name without a handler gets no entry, but the index still advances: if
            // the second of three names has none, the entries are 400 and 402, still positions in
            // the configured list.
            CCalendarHandler* handler = store->FindHandler(names[i]);
            if (!handler)
                continue;
            const wxString shortcut = i <= 9 ? wxString::Format(_("Ctrl-%i"), int((i + 1) % 10)) : wxString();
            wxMenuItem* entry =
                CContextMenu::AppendMenuItem(menu, int(400 + i), names[i], wxString(), shortcut, true, nullptr);
            entry->Check(handler->IsEnabled());
            if (handler->IsEnabled())
                enabled++;
        }
    }
    menu->AppendSeparator();
    wxMenuItem* enableAll = CContextMenu::AppendMenuItem(menu, 498, _("Enable all calendars"), "calendar_add.png",
                                                         wxString(), false, nullptr);
    wxMenuItem* disableAll = CContextMenu::AppendMenuItem(menu, 499, _("Disable all calendars"),
                                                          "calendar_delete.png", wxString(), false, nullptr);
    // With two of three calendars enabled both commands are available; with none configured both
    // counts are zero and both commands are greyed.
    disableAll->Enable(enabled > 0);
    enableAll->Enable(size_t(enabled) != configured);
    return menu;
}

// ---- Days and months --------------------------------------------------------------------------

CContextMenu* CControlWindow::CreateScheduleMenu(CWindowContainer* pWindow)
{
    auto* menu = new CContextMenu;
    // Steps of a single day are offered only when the window shows exactly one day; longer
    // schedules move by week or month.
    const bool oneDay = pWindow && pWindow->GetScheduleDayCount() == 1;
    // Unlike the month entries, each entry here is given the window, so the choice applies to that
    // schedule.
    CContextMenu::AppendMenuItem(menu, 147, _("Current Day"), "house.png", wxString(), false, pWindow);
    if (oneDay)
    {
        CContextMenu::AppendMenuItem(menu, 148, _("Next Day"), "date_next_month.png", wxString(), false, pWindow);
        CContextMenu::AppendMenuItem(menu, 149, _("Previous Day"), "date_prev_month.png", wxString(), false, pWindow);
    }
    CContextMenu::AppendMenuItem(menu, 150, _("Next Week"), "date_next_year.png", wxString(), false, pWindow);
    CContextMenu::AppendMenuItem(menu, 151, _("Previous Week"), "date_prev_year.png", wxString(), false, pWindow);
    CContextMenu::AppendMenuItem(menu, 152, _("Next Month"), "date_next_year.png", wxString(), false, pWindow);
    CContextMenu::AppendMenuItem(menu, 153, _("Previous Month"), "date_prev_year.png", wxString(), false, pWindow);
    return menu;
}

CContextMenu* CControlWindow::CreateMonthsMenu()
{
    auto* menu = new CContextMenu;
    CContextMenu::AppendMenuItem(menu, 130, _("Current Month"), "house.png", _("Home"), false, nullptr);
    CContextMenu::AppendMenuItem(menu, 131, _("Next Month"), "date_next_month.png", _("Right"), false, nullptr);
    CContextMenu::AppendMenuItem(menu, 132, _("Previous Month"), "date_prev_month.png", _("Left"), false, nullptr);
    CContextMenu::AppendMenuItem(menu, 133, _("Next Year"), "date_next_year.png", _("Up"), false, nullptr);
    CContextMenu::AppendMenuItem(menu, 134, _("Previous Year"), "date_prev_year.png", _("Down"), false, nullptr);
    menu->AppendSeparator();
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    // Before a current date has been set, the year in the labels comes from today.
    const wxDateTime day = m_CurrentDate.IsValid() ? m_CurrentDate : wxDateTime::Now();
    const wxString year = day.Format("%Y");
    for (int m = 0; m < 12; m++)
        CContextMenu::AppendMenuItem(menu, 135 + m, wxGetTranslation(months[m]) + " " + year,
                                     wxString::Format("date_%i.png", m + 1), wxString::Format(_("Ctrl-F%i"), m + 1),
                                     false, nullptr);
    return menu;
}
