// The settings dialog of a running skin window, opened from the control window's menu: it
// offers the list options of the lists the running window holds (also inside a group), and its
// OK writes the window's settings and variables, saves them and refreshes the windows at once.
#include <memory>

#include <gtest/gtest.h>

#include <wx/propgrid/propgrid.h>

#include "Application/Calendar/ItemListEvent.h"
#include "Application/Calendar/ItemListTodo.h"
#include "Application/Dialogs/DialogOptions.h"
#include "Application/Dialogs/DialogSkinSettings.h"
#include "Application/Dialogs/PropertyGrid.h"
#include "Application/Items/ItemGroup.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/WindowContainer.h"
#include "ControlWindowFixture.h"
#include "TestSkin.h"

namespace
{
// A skin that describes one window variable.
class CDescribedSkin : public CTestSkin
{
public:
    using CTestSkin::CTestSkin;
    // Builds a new description on each call. Columns belongs to the window Agenda, while Margin is
    // filed under no window and so belongs to the whole skin. The dialog therefore names them
    // "Columns" and "Glass::Margin", and the second is read back from the configuration with an
    // empty window name.
    SkinInfo* GetSkinInfo() override
    {
        auto* info = new SkinInfo;
        Variable& columns = info->variables["Agenda"]["Columns"];
        columns.name = "Columns";
        columns.value = "7";
        Variable& margin = info->variables[wxString()]["Margin"];
        margin.name = "Margin";
        margin.value = "4";
        return info;
    }
};

class CRunningAppContext : public CTestAppContext
{
public:
    SkinData* GetCurrentSkin() override { return skins; }
    // Matches the full name, skin and window joined by "::", as in "Glass::Agenda". Each name
    // asked for is recorded, found or not, and without skin data the result is empty.
    std::vector<CWindowContainer*> FindWindows(const wxString& name) override
    {
        asked.push_back(name);
        std::vector<CWindowContainer*> found;
        if (skins)
            for (CWindowContainer* window : skins->windows)
                if (name == window->GetSkinName() + "::" + window->GetID())
                    found.push_back(window);
        return found;
    }
    // Not owned: points to the fixture's m_Skins from SetUp until TearDown clears it.
    SkinData* skins = nullptr;
    std::vector<wxString> asked;
};

class WindowSettingsTest : public ControlWindowFixture
{
protected:
    void SetUp() override
    {
        ControlWindowFixture::SetUp();
        ShareWith(m_App);
        m_App.skins = &m_Skins;
        CAppContext::Install(&m_App);
        m_Skin = new CDescribedSkin("Glass");
        m_Skins.skins["Glass"] = m_Skin;
        // An event list inside a group, and a window without lists.
        m_Agenda = new CWindowContainer("Agenda", m_Skin);
        auto* group = new CItemGroup(m_Skin, m_Agenda);
        group->AddItem(new CItemListEvent(m_Skin, m_Agenda));
        m_Agenda->AddItem(group);
        m_Empty = new CWindowContainer("Empty", m_Skin);
        m_Skins.windows = {m_Agenda, m_Empty};
    }
    // Takes things down from the user to the used. Dialogs go while the windows and the skin still
    // exist, the context loses its skin data before the base fixture closes the control window,
    // and the lists are emptied before the objects they point to are deleted. The skin goes last
    // because both windows were built with it.
    void TearDown() override
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<CDialogSkinSettings*>(window))
                window->Destroy();
        // wxWidgets puts off deleting a top-level window until the event loop is idle, so the
        // dialogs are really gone only after this.
        PumpEvents(20);
        m_App.skins = nullptr;
        ControlWindowFixture::TearDown();
        m_Skins.windows.clear();
        delete m_Agenda;
        delete m_Empty;
        m_Skins.skins.clear();
        delete m_Skin;
    }
    // Sends the menu command as if the user had chosen it, then looks for the dialog among the
    // top-level windows. A dialog that is already closing is skipped; null means that none is
    // open.
    CDialogSkinSettings* OpenDialog(int command)
    {
        wxCommandEvent menu(wxEVT_MENU, command);
        m_Window->GetEventHandler()->ProcessEvent(menu);
        PumpEvents(20);
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<CDialogSkinSettings*>(window); dialog && !dialog->IsBeingDeleted())
                return dialog;
        return nullptr;
    }

    CRunningAppContext m_App;
    SkinData m_Skins;
    CDescribedSkin* m_Skin = nullptr;
    CWindowContainer* m_Agenda = nullptr;
    CWindowContainer* m_Empty = nullptr;
};
}   // namespace

TEST_F(WindowSettingsTest, ListsAreFoundInTheRunningWindow)
{
    // The last argument selects the kind of list: true for events, false for tasks.
    EXPECT_TRUE(CDialogOptions::HasItem("Glass", "Agenda", true)) << "an event list inside a group";
    EXPECT_FALSE(CDialogOptions::HasItem("Glass", "Agenda", false)) << "no task list";
    EXPECT_FALSE(CDialogOptions::HasItem("Glass", "Empty", true));
    EXPECT_FALSE(CDialogOptions::HasItem("Glass", "Missing", true)) << "not running";
    EXPECT_EQ("Glass::Agenda", m_App.asked.front());
    // The list is added after the window was first asked about, so the answer must come from the
    // window as it is now.
    m_Empty->AddItem(new CItemListTodo(m_Skin, m_Empty));
    EXPECT_TRUE(CDialogOptions::HasItem("Glass", "Empty", false));
}

TEST_F(WindowSettingsTest, OkWritesTheWindowAndRefreshesAtOnce)
{
    // Starting from true makes the false expected after OK a real change.
    m_Config->WindowVisible.Set("Glass", "Agenda", true);
    CDialogSkinSettings* dialog = OpenDialog(550);
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(dialog->GetTitle().StartsWith("Glass - Agenda .:. "));
    wxPropertyGrid* grid = dialog->GetWindowGrid();
    EXPECT_NE(nullptr, grid->GetPropertyByName("Hide past events")) << "the running window holds an event list";
    EXPECT_EQ(nullptr, grid->GetPropertyByName("Empty at top"));
    EXPECT_EQ(dialog, OpenDialog(550)) << "the open dialog is raised";
    int open = 0;
    // OpenDialog returns the first match, so getting the same pointer would not by itself rule out
    // a second dialog.
    for (wxWindow* window : wxTopLevelWindows)
        open += dynamic_cast<CDialogSkinSettings*>(window) != nullptr;
    EXPECT_EQ(1, open) << "not doubled";
    grid->SetPropertyValue("Visible", false);
    grid->SetPropertyValue("Window position", 1);   // on top
    grid->SetPropertyValue("Click through", 1);
    grid->SetPropertyValue("Hide past events", true);
    dialog->GetVariableGrid()->SetPropertyValue("Columns", wxString("5"));
    dialog->GetVariableGrid()->SetPropertyValue("Glass::Margin", wxString("9"));
    // Drops refreshes from opening the dialog, so the list compared at the end holds those of OK
    // alone.
    m_App.refreshes.clear();
    wxWindow* ok = dialog->FindWindow(wxID_OK);
    ASSERT_NE(nullptr, ok);
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(ok);
    // The click is a command event, which travels from the button up to the dialog, so the handler
    // is reached wherever it is bound along that way.
    ok->ProcessWindowEvent(click);
    PumpEvents(50);
    EXPECT_FALSE(m_Config->WindowVisible.Get("Glass", "Agenda"));
    // Adding 0 turns the enumerator into an int for the comparison.
    EXPECT_EQ(POSITION_ONTOP + 0, m_Config->WindowPosition.Get("Glass", "Agenda"));
    // Checks that the window has a value of its own, not which one.
    EXPECT_TRUE(m_Config->ClickThrough.HasValue("Glass", "Agenda"));
    EXPECT_TRUE(m_Config->EventListHidePastEvents.Get("Glass", "Agenda"));
    EXPECT_EQ("5", m_Config->ReadVariable("Glass", "Agenda", "Columns"));
    EXPECT_EQ("9", m_Config->ReadVariable("Glass", wxString(), "Margin"));
    EXPECT_EQ(0, m_Config->GetSavePendingCount()) << "saved at once";
    EXPECT_EQ(std::vector<bool>{true}, m_App.refreshes) << "the windows take the settings at once";
}
