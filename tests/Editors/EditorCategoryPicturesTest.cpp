// The category pictures of the editors, drawn by the month calendar of the program's own
// default skin: the application object started in this process on a settings folder of the
// test's own, its editors opened as a double click on a day opens them.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/image.h>

#include "../Dialogs/DialogTestSupport.h"
#include "../Shell/StartedApplication.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Dialogs/AutoCompleteComboBox.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Windows/WindowBase.h"
#include "Plugins/Common/API.h"

namespace
{
// The pixels of a picture as text, alpha included; "none" for no picture.
std::string Pixels(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return "none";
    const wxImage image = bitmap.ConvertToImage();
    std::string text = std::to_string(image.GetWidth()) + "x" + std::to_string(image.GetHeight()) + ":";
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            text += std::to_string(image.GetRed(x, y)) + "," + std::to_string(image.GetGreen(x, y)) + "," +
                    std::to_string(image.GetBlue(x, y)) + "," +
                    std::to_string(image.HasAlpha() ? image.GetAlpha(x, y) : 255) + ";";
    return text;
}

bool IsBlank(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.HasAlpha() && image.GetAlpha(x, y) != 0)
                return false;
    return image.HasAlpha();
}

wxString DefaultSkin()
{
    return CWindowBase::DoesDesktopSupportNativeTransparency() ? "Vevavo4" : "Zorerararid";
}
}   // namespace

class EditorCategoryPictures : public ::testing::Test
{
protected:
    // Starts the program with the default skin's windows of the list.
    bool Start(const std::vector<std::string>& windows)
    {
        std::string settings = "[GlobalSettings]\nFirstRun=0\nStartupDelaySecs=0\n[ActiveSkins]\nCount=" +
                               std::to_string(windows.size()) + "\n";
        for (size_t i = 0; i < windows.size(); ++i)
            settings += "[ActiveSkins/Window" + std::to_string(i + 1) + "]\nSkin=" + DefaultSkin().ToStdString() +
                        "\nName=" + windows[i] + "\n";
        return CTempDir::WriteFile(m_Config.File("furmxrccyz1.ini"), settings) && m_App.Start(m_Config.Path());
    }
    CDialogComponent* NewEvent()
    {
        const wxDateTime day = wxDateTime::Today();
        return CControlWindow::OpenEventDialog(wxString(), &day, true, DefaultSkin() + "::Calendar");
    }
    static wxArrayString Categories()
    {
        CStringMap all;
        Toskavelin_GetAllCategories(all);
        wxArrayString names;
        for (const auto& [shown, english] : all)
            names.Add(shown);
        return names;
    }

    CTestHome m_Home;
    CTempDir m_Config;
    CStartedApplication m_App;
};

// Each category shows how a day with an item of it looks in the skin's month: the skin's own
// categories each in their colour, the others as a plain event day (the empty entry's picture).
// The editor's box carries those pictures, in the box's order.
TEST_F(EditorCategoryPictures, EachCategoryShowsTheMonthsLookOfItsDay)
{
    ASSERT_TRUE(Start({"Calendar"}));
    const wxArrayString names = Categories();
    ASSERT_GT(names.size(), 8u);

    const std::string plain = Pixels(CDialogComponent::GetCategoryBitmap(wxString()));
    ASSERT_EQ(plain.substr(0, 6), "18x16:");
    EXPECT_FALSE(IsBlank(CDialogComponent::GetCategoryBitmap(wxString()))) << "the day number at least";
    const std::string business = Pixels(CDialogComponent::GetCategoryBitmap("Business"));
    const std::string meeting = Pixels(CDialogComponent::GetCategoryBitmap("Meeting"));
    EXPECT_NE(business, plain);
    EXPECT_NE(meeting, plain);
    EXPECT_NE(business, meeting);
    EXPECT_EQ(Pixels(CDialogComponent::GetCategoryBitmap("Work")), plain) << "no look of its own in the skin";
    EXPECT_EQ(Pixels(CDialogComponent::GetCategoryBitmap("Nowhere")), plain) << "an unknown name";

    CDialogComponent* editor = NewEvent();
    ASSERT_NE(editor, nullptr);
    auto* box = dynamic_cast<CAutoCompleteComboBox*>(editor->FindWindow(1067));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetCount(), names.size() + 2);
    EXPECT_EQ(Pixels(box->GetItemBitmap(0)), plain);
    for (unsigned i = 1; i + 1 < box->GetCount(); ++i)
        EXPECT_EQ(Pixels(box->GetItemBitmap(i)), Pixels(CDialogComponent::GetCategoryBitmap(box->GetString(i))))
            << box->GetString(i);
    EXPECT_EQ(box->GetString(box->GetCount() - 1), "<Hidden>");
    EXPECT_FALSE(box->GetItemBitmap(box->GetCount() - 1).IsOk());

    box->SetStringSelection("Business");
    const wxString shot = CWindowBase::IsDarkMode() ? "editor-categories-dark" : "editor-categories-light";
    SaveShot(editor, shot);
    if (const char* folder = std::getenv("TOSKAVELIN_SHOT_DIR"))
    {
        // The open list, which reaches past the window: the whole screen.
        box->Popup();
        PumpEvents(500);
        Shell("import -window root " + std::string(folder) + "/" + shot.ToStdString() + "-list.png", 30);
        box->Dismiss();
        PumpEvents(50);
    }
    editor->Destroy();
}

// A skin set without a month calendar has nothing to draw the pictures with: every entry shows
// the same blank picture.
TEST_F(EditorCategoryPictures, WithoutAMonthCalendarEveryPictureIsBlank)
{
    ASSERT_TRUE(Start({"Event List"}));
    for (const wxString& name : {wxString(), wxString("Business"), wxString("Work")})
    {
        const wxBitmap picture = CDialogComponent::GetCategoryBitmap(name);
        EXPECT_EQ(picture.GetWidth(), 16) << name;
        EXPECT_EQ(picture.GetHeight(), 16) << name;
        EXPECT_TRUE(IsBlank(picture)) << name;
    }
    CDialogComponent* editor = NewEvent();
    ASSERT_NE(editor, nullptr);
    auto* box = dynamic_cast<wxBitmapComboBox*>(editor->FindWindow(1067));
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->GetCount(), 2u);
    EXPECT_TRUE(IsBlank(box->GetItemBitmap(1)));
    editor->Destroy();
    PumpEvents(20);
}
