// The editor's fields on the page the user chose: two real pages with a copy of each field,
// the member pointing at the copy in use, captions and containers following their field, the
// Additional page button, and the page grids closed up.
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/frame.h>
#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Application/Control/AppContext.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Settings/Config.h"
#include "EditorTestSupport.h"
#include "TestMain.h"

namespace
{
// Both pages as the layout gives them: each field a row of caption (column 0) and control
// (column 1) in a grid-bag sizer inside a sizer inside the page's sizer; the description
// lies in a container panel of its own.
class CArrangedFields : public CDialogComponent
{
public:
    CArrangedFields(wxWindow* parent, bool todo)
    {
        m_Todo = todo;
        m_CommonPanel = new wxPanel(parent);
        m_AdditionalPanel = new wxPanel(parent);
        for (int copy = 0; copy < 2; ++copy)
        {
            wxPanel* page = copy == 0 ? m_CommonPanel : m_AdditionalPanel;
            const int offset = copy * 1000;
            auto* grid = new wxGridBagSizer();
            int row = 0;
            // A field with a caption takes column 1 after it; one without takes column 0.
            const auto add = [&](int id, bool caption, const std::function<wxWindow*()>& make) {
                if (caption)
                    grid->Add(new wxStaticText(page, wxID_ANY, wxString::Format("caption %i", id + offset)),
                              wxGBPosition(row, 0));
                wxWindow* control = make();
                control->SetId(id + offset);
                grid->Add(control, wxGBPosition(row, caption ? 1 : 0));
                ++row;
            };
            add(1000, true, [&] { return new wxTextCtrl(page, wxID_ANY); });
            add(1001, true, [&] { return new wxComboBox(page, wxID_ANY); });
            add(1059, true, [&] { return new wxTextCtrl(page, wxID_ANY); });
            add(1002, true, [&] { return new wxChoice(page, wxID_ANY); });
            add(1003, false, [&] { return new wxDatePickerCtrl(page, wxID_ANY); });
            add(1045, true, [&] { return new wxComboBox(page, wxID_ANY); });
            add(1042, true, [&] { return new wxCheckBox(page, wxID_ANY, "Start"); });
            add(1058, false, [&] { return new wxCheckBox(page, wxID_ANY, "Busy"); });
            auto* container = new wxPanel(page);
            new wxTextCtrl(container, 1012 + offset);
            grid->Add(container, wxGBPosition(row, 0), wxGBSpan(1, 2));
            auto* inner = new wxBoxSizer(wxVERTICAL);
            inner->Add(grid);
            auto* outer = new wxBoxSizer(wxVERTICAL);
            outer->Add(inner);
            page->SetSizer(outer);
        }
    }
    wxWindow* Copy(int id) const { return FindField(id); }
    wxGridBagSizer* Grid(int copy) const
    {
        wxPanel* page = copy == 0 ? m_CommonPanel : m_AdditionalPanel;
        return dynamic_cast<wxGridBagSizer*>(page->GetSizer()->GetItem(size_t(0))->GetSizer()->GetItem(size_t(0))->GetSizer());
    }
    using CDialogComponent::m_Busy;
    using CDialogComponent::m_Description;
    using CDialogComponent::m_Location;
    using CDialogComponent::m_StartCheck;
    using CDialogComponent::m_StartDate;
    using CDialogComponent::m_Status;
    using CDialogComponent::m_Summary;
};

// Which copies of a field are shown: "common", "additional" or "none".
std::string Where(const CArrangedFields& fields, int id)
{
    const bool common = fields.Copy(id)->IsShown();
    const bool additional = fields.Copy(id + 1000)->IsShown();
    return common && additional ? "both" : common ? "common" : additional ? "additional" : "none";
}
std::string CaptionWhere(const CArrangedFields& fields, int id)
{
    const bool common = fields.Copy(id)->GetPrevSibling()->IsShown();
    const bool additional = fields.Copy(id + 1000)->GetPrevSibling()->IsShown();
    return common && additional ? "both" : common ? "common" : additional ? "additional" : "none";
}
}

class DialogComponentArrange : public ::testing::Test
{
protected:
    DialogComponentArrange()
    {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Pages", wxPoint(100, 100), wxSize(500, 500));
        m_Button = new wxButton(m_Frame, wxID_ANY, "Additional");
    }
    ~DialogComponentArrange() override
    {
        m_Frame->Destroy();
        PumpEvents(20);
    }
    CEditorSettingsContext m_Context;
    wxFrame* m_Frame = nullptr;
    wxButton* m_Button = nullptr;
};

TEST_F(DialogComponentArrange, FieldsGoWhereTheUserPutThem)
{
    struct Case
    {
        bool todo;
        const char* setting;
        const char* summary;      // where the summary and its caption are shown
        const char* location;
        const char* description;  // the description's container
        const char* status;       // the status field and its caption
        const char* startCaption; // the caption before the task's start box
        const char* busy;
        bool button;              // the Additional page button stays shown
    } cases[] = {
        {false, "", "common", "additional", "common", "none", "common", "common", true},
        {true, "", "common", "additional", "common", "additional", "common", "none", true},
        {false, "Summary;-1;Location;0;Url;0;Sensitivity;0;Attachment;0;Alarms;0;Status;1;", "common", "common",
         "common", "none", "common", "common", false},
        {true, "Location;0;Url;0;Sensitivity;0;Attachment;0;Alarms;0;Status;0;Priority;0;Progress;0;", "common",
         "common", "common", "common", "common", "none", false},
        {false, "Summary;2;StartEnd;1;Description;1;", "none", "additional", "additional", "none", "additional",
         "additional", true},
    };
    for (const Case& c : cases)
    {
        m_Context.m_Config.CustomizedEvent = c.todo ? "Summary;1;" : c.setting;
        m_Context.m_Config.CustomizedTodo = c.todo ? c.setting : "Summary;1;";
        m_Button->Show();
        CArrangedFields fields(m_Frame, c.todo);
        (void)fields.ArrangeWidgets(m_Button);
        const std::string what = std::string(c.todo ? "task " : "event ") + c.setting;
        EXPECT_EQ(Where(fields, 1000), c.summary) << what;
        EXPECT_EQ(CaptionWhere(fields, 1000), c.summary) << what;
        EXPECT_EQ(Where(fields, 1001), c.location) << what;
        EXPECT_EQ(Where(fields, 1003), c.startCaption) << what;
        EXPECT_EQ(fields.Copy(1012)->GetParent()->IsShown() ? "common"
                  : fields.Copy(2012)->GetParent()->IsShown() ? "additional" : "none",
                  std::string(c.description)) << what;
        EXPECT_EQ(Where(fields, 1045), c.status) << what;
        EXPECT_EQ(CaptionWhere(fields, 1045), c.status) << what;
        EXPECT_EQ(CaptionWhere(fields, 1042), c.startCaption) << what;
        EXPECT_EQ(Where(fields, 1042), c.todo ? c.startCaption : "none") << what;
        EXPECT_EQ(Where(fields, 1058), c.busy) << what;
        EXPECT_EQ(m_Button->IsShown(), c.button) << what;
        // The members point at the copies in use; a field shown nowhere at its additional copy,
        // a field of the other kind at its common copy.
        EXPECT_EQ(fields.m_Summary, fields.Copy(std::string(c.summary) == "common" ? 1000 : 2000)) << what;
        EXPECT_EQ(fields.m_Location, fields.Copy(std::string(c.location) == "common" ? 1001 : 2001)) << what;
        EXPECT_EQ(fields.m_StartDate, fields.Copy(std::string(c.startCaption) == "common" ? 1003 : 2003)) << what;
        EXPECT_EQ(fields.m_Description, fields.Copy(std::string(c.description) == "common" ? 1012 : 2012)) << what;
        EXPECT_EQ(fields.m_Status, fields.Copy(c.todo && std::string(c.status) != "common" ? 2045 : 1045)) << what;
        EXPECT_EQ(fields.m_Busy, fields.Copy(!c.todo && std::string(c.busy) != "common" ? 2058 : 1058)) << what;
    }
}

TEST_F(DialogComponentArrange, PageGridsCloseUp)
{
    m_Context.m_Config.CustomizedEvent = "";
    CArrangedFields fields(m_Frame, false);
    (void)fields.ArrangeWidgets(m_Button);
    for (int copy = 0; copy < 2; ++copy)
    {
        std::map<int, int> shownPerRow;   // row -> shown items
        int nextRow = 0;
        for (wxSizerItem* item : fields.Grid(copy)->GetChildren())
        {
            const wxGBPosition pos = static_cast<wxGBSizerItem*>(item)->GetPos();
            if (!item->IsShown())
            {
                EXPECT_GE(pos.GetRow(), 100) << copy;
                continue;
            }
            // In item order, each column-0 item opens the next row.
            if (pos.GetCol() == 0)
                EXPECT_EQ(pos.GetRow(), nextRow++) << copy;
            else
                EXPECT_EQ(pos.GetRow(), nextRow - 1) << copy;
            ++shownPerRow[pos.GetRow()];
        }
        // General page: summary, start, the task captions before start and due (here only the
        // start's), busy and the description; Additional page: location, URL and class.
        EXPECT_EQ(static_cast<int>(shownPerRow.size()), copy == 0 ? 5 : 3) << copy;
    }
}
