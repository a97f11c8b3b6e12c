// Category changes made in the categories dialog of the started application reach the month
// window as soon as the options dialog is confirmed, without a restart: a category added with
// one of the skin's marks, given another mark, and removed again changes the dot drawn on the
// screen under its event's day each time.
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include "Application/Dialogs/DialogCategories.h"
#include "Application/Dialogs/PropertyGrid.h"
#include "OptionsProgramFixture.h"

namespace
{
class CategoryRedrawTest : public OptionsProgramTest
{
protected:
    // The colour in the middle of the skin's picture (an opaque pixel of the dot).
    static wxColour MarkColour(const wxString& picture)
    {
        wxImage image(TOSKAVELIN_SOURCE_DIR "/resources/skins/Zorerararid/images/" + picture + ".png",
                      wxBITMAP_TYPE_PNG);
        EXPECT_TRUE(image.IsOk()) << picture;
        if (!image.IsOk())
            return wxColour();
        const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
        EXPECT_TRUE(!image.HasAlpha() || image.GetAlpha(x, y) == 255) << picture;
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
    // Whether the day's cell on the screen shows the colour somewhere.
    bool Shows(const wxDateTime& day, const wxColour& colour) const
    {
        const wxImage cell = ScreenCell(day);
        for (int y = 0; y < cell.GetHeight(); ++y)
            for (int x = 0; x < cell.GetWidth(); ++x)
                if (std::abs(cell.GetRed(x, y) - colour.Red()) <= 2 &&
                    std::abs(cell.GetGreen(x, y) - colour.Green()) <= 2 &&
                    std::abs(cell.GetBlue(x, y) - colour.Blue()) <= 2)
                    return true;
        return false;
    }
    bool ShowsOnly(const wxDateTime& day, const wxString& picture) const
    {
        for (const char* other : {"event", "dot-travel", "dot-important"})
            if (Shows(day, MarkColour(other)) != (picture == other))
                return false;
        return true;
    }

    // Opens the options dialog and, from its Skins page, the categories of the shown skin;
    // the edit works on them, then OK in both dialogs.
    void EditCategories(const std::function<void(CDialogCategories*)>& edit)
    {
        CDialogOptions* options = OpenOptions();
        ASSERT_NE(nullptr, options);
        Click(options->FindWindow(CDialogOptions::ID_PAGE_SKINS));
        EXPECT_EQ("Zorerararid", options->GetSelectedSkinName());
        Click(options->FindWindow(CDialogOptions::ID_SKINS_CATEGORIES));
        auto* dialog = dynamic_cast<CDialogCategories*>(wxWindow::FindWindowByName("Categories"));
        ASSERT_NE(nullptr, dialog);
        EXPECT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(dialog->GetHandle()) && dialog->IsActive(); }));
        edit(dialog);
        Click(dialog->FindWindow(wxID_OK));
        Click(options->FindWindow(CDialogOptions::ID_OK));
    }
    void SelectCategory(CDialogCategories* dialog, const wxString& name)
    {
        const long row = dialog->GetList()->FindItem(-1, name);
        ASSERT_NE(-1, row) << name;
        dialog->SelectItem(static_cast<int>(row));
    }
    // Picks the skin's mark for the selected category, as the grid's editor does.
    void ChooseMark(CDialogCategories* dialog, const wxString& mark)
    {
        CPropertyGrid* grid = dialog->GetGrid();
        wxPGProperty* row = grid->GetPropertyByName("Mark");
        ASSERT_NE(nullptr, row);
        const int index = row->GetChoices().Index(mark);
        ASSERT_NE(wxNOT_FOUND, index) << mark;
        row->SetValue(static_cast<long>(index));
        wxPropertyGridEvent changed(wxEVT_PG_CHANGED, CDialogCategories::ID_VALUES);
        changed.SetPropertyGrid(grid);
        changed.SetProperty(row);
        grid->GetEventHandler()->ProcessEvent(changed);
    }
};
}   // namespace

TEST_F(CategoryRedrawTest, AddedRecolouredAndRemovedCategoryRedrawsTheMonth)
{
    ASSERT_TRUE(Start(Event("choir", 12, "CATEGORIES:Choir\r\n") + Event("trip", 19, "CATEGORIES:Travel\r\n"),
                      {"choir", "trip"}));
    ASSERT_TRUE(PumpUntil([&] { return ShowsOnly(Day(19), "dot-travel"); }, 20000))
        << "the skin's own category has its mark";
    EXPECT_TRUE(ShowsOnly(Day(12), "event")) << "a category the skin does not know: the plain mark";

    // Added, with the typed name, and given the travel mark.
    EditCategories([this](CDialogCategories* dialog) {
        CModalActor prompt([](wxDialog* asking) {
            Shell("xdotool type --delay 5 Choir");
            wxTextCtrl* field = nullptr;
            for (wxWindow* child : asking->GetChildren())
                field = field ? field : dynamic_cast<wxTextCtrl*>(child);
            ASSERT_NE(nullptr, field);
            EXPECT_TRUE(PumpUntil([&] { return field->GetValue() == "Choir"; }));
            Click(asking->FindWindow(wxID_OK));
        });
        Click(dialog->FindWindow(CDialogCategories::ID_ADD));
        EXPECT_EQ(1, prompt.Opened());
        SelectCategory(dialog, "Choir");
        ChooseMark(dialog, "travel");
        SaveShot(dialog, "categories-choir-travel");
    });
    EXPECT_TRUE(PumpUntil([&] { return ShowsOnly(Day(12), "dot-travel"); }, 20000)) << "the new category's mark at once";
    ScreenShot("categories-added");

    // Another mark.
    EditCategories([this](CDialogCategories* dialog) {
        SelectCategory(dialog, "Choir");
        ChooseMark(dialog, "important");
    });
    EXPECT_TRUE(PumpUntil([&] { return ShowsOnly(Day(12), "dot-important"); }, 20000)) << "the category's new mark at once";
    ScreenShot("categories-recoloured");

    // Removed: the plain mark again; the skin's own category keeps its mark.
    EditCategories([this](CDialogCategories* dialog) {
        SelectCategory(dialog, "Choir");
        Click(dialog->FindWindow(CDialogCategories::ID_REMOVE));
    });
    EXPECT_TRUE(PumpUntil([&] { return ShowsOnly(Day(12), "event"); }, 20000)) << "the removed category's mark goes at once";
    EXPECT_TRUE(ShowsOnly(Day(19), "dot-travel"));
    EXPECT_TRUE(m_Shown.texts.empty()) << m_Shown.texts[0];
}
