// The auto-completing fields: the completion itself as a table of cases, and the category box
// in a real window, typed into through GTK's handling of key presses.
#include <gdk/gdkkeysyms.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "Application/Dialogs/AutoCompleteComboBox.h"
#include "Application/Dialogs/AutoCompleter.h"
#include "DialogTestSupport.h"

namespace
{
wxArrayString List(std::initializer_list<const char*> items)
{
    wxArrayString list;
    for (const char* item : items)
        list.Add(wxString::FromUTF8(item));
    return list;
}

// The entry's text with its selection marked by [ and ].
std::string Shown(wxTextEntry& entry)
{
    long from = 0;
    long to = 0;
    entry.GetSelection(&from, &to);
    wxString text = entry.GetValue();
    if (from != to)
        text = text.Left(from) + "[" + text.Mid(from, to - from) + "]" + text.Mid(to);
    return text.utf8_str().data();
}

class AutoCompleteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "Completion", wxPoint(100, 100), wxSize(420, 200));
        m_Panel = new wxPanel(m_Frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        m_Sizer = new wxBoxSizer(wxVERTICAL);
        m_Before = new wxTextCtrl(m_Panel, wxID_ANY, "before");
        m_Sizer->Add(m_Before, 0, wxEXPAND | wxALL, 4);
        m_Panel->SetSizer(m_Sizer);
        // What the window holding the fields hears of them.
        m_Panel->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) { m_Heard.push_back(event.GetString()); });
        m_Panel->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) { m_Heard.push_back(event.GetString()); });
    }
    void TearDown() override
    {
        m_Frame->Destroy();
        PumpEvents(20);
    }
    // Adds the field and a text field after it, shows the window and focuses the field.
    void ShowWith(wxWindow* field)
    {
        m_Sizer->Add(field, 0, wxEXPAND | wxALL, 4);
        m_After = new wxTextCtrl(m_Panel, wxID_ANY, "after");
        m_Sizer->Add(m_After, 0, wxEXPAND | wxALL, 4);
        m_Panel->Layout();
        m_Frame->Show();
        for (int i = 0; i < 100 && !gtk_widget_get_mapped(m_Frame->GetHandle()); ++i)
            PumpEvents(10);
        PumpEvents(100);
        field->SetFocus();
        PumpEvents(50);
    }
    void Key(guint keyval, GdkModifierType state = GdkModifierType(0))
    {
        SendKey(m_Frame, keyval, state);
        PumpEvents(30);
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            Key(gdk_unicode_to_keyval(static_cast<guint32>(*c)));
    }
    // The window that has the focus: "field", "before", "after", "field's button" (the arrow
    // of a combo box, a stop of its own for the toolkit's Tab) or "other".
    std::string Focus(wxWindow* field)
    {
        wxWindow* focus = wxWindow::FindFocus();
        GtkWidget* widget = gtk_window_get_focus(GTK_WINDOW(m_Frame->GetHandle()));
        if (focus == nullptr && widget != nullptr && gtk_widget_is_ancestor(widget, field->GetHandle()))
            return "field's button";
        return focus == field ? "field" : focus == m_Before ? "before" : focus == m_After ? "after" : "other";
    }

    wxFrame* m_Frame = nullptr;
    wxPanel* m_Panel = nullptr;
    wxBoxSizer* m_Sizer = nullptr;
    wxTextCtrl* m_Before = nullptr;
    wxTextCtrl* m_After = nullptr;
    std::vector<wxString> m_Heard;
};
}   // namespace

// What typing at the end of a text completes it to: the word after the last ";" (and the
// spaces after it) in a list field, the whole text in a single-value one; the first string
// that starts with the word, case ignored; nothing for a word typed in full or none at all.
TEST(AutoCompleter, CompletesTheWordTypedLast)
{
    const wxArrayString items = List({"Birthday", "Business", "Työmatka", "R&D"});
    const struct
    {
        const char* text;
        bool list;
        const char* completed;
    } cases[] = {
        {"b", true, "Birthday;"},
        {"bu", true, "Business;"},
        {"BIRTH", true, "Birthday;"},
        {"Birthday", true, ""},
        {"birthday", true, ""},
        {"x", true, ""},
        {"", true, ""},
        {"Work; b", true, "Work; Birthday;"},
        {"Work;b", true, "Work;Birthday;"},
        {"Work;  r", true, "Work;  R&D;"},
        {"Work; ", true, ""},
        {"Birthday;", true, ""},
        {"TYÖ", true, "Työmatka;"},
        {"b", false, "Birthday"},
        {"Work; b", false, ""},
        {"Business", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAutoCompleter::Complete(wxString::FromUTF8(c.text), items, c.list).utf8_str(),
                  std::string(c.completed))
            << c.text << (c.list ? " (list)" : " (single)");
    EXPECT_EQ(CAutoCompleter::Complete("b", wxArrayString(), true), "");
}

// Typing into the category box completes from its entries: each typed letter replaces the
// completed part that was selected; a deleting key does not complete again at once; the next
// name after ";" completes alone. Tab and Shift+Tab move the focus on and back. The window
// holding the box hears none of it.
TEST_F(AutoCompleteTest, CategoryBoxCompletesWhatIsTyped)
{
    auto* box = new CAutoCompleteComboBox(m_Panel, 1067);
    for (const char* entry : {"", "Birthday", "Business", "<Hidden>"})
        box->Append(entry);
    ShowWith(box);

    const struct
    {
        const char* keys;   // typed; "\b" is Backspace
        const char* shown;
    } steps[] = {
        {"b", "B[irthday;]"},
        {"u", "Bu[siness;]"},
        {"\b", "Bu"},
        {"s", "Bus[iness;]"},
        {"iness;", "Business;"},
        {" b", "Business; B[irthday;]"},
    };
    for (const auto& step : steps)
    {
        if (std::string(step.keys) == "\b")
            Key(GDK_KEY_BackSpace);
        else
            Type(step.keys);
        EXPECT_EQ(Shown(*box), step.shown) << "after " << step.keys;
    }
    EXPECT_TRUE(m_Heard.empty()) << m_Heard.size() << " events, the first: " << m_Heard.front();

    // Tab keeps the completed text and goes on, through the box's arrow, as in any combo box.
    std::string path;
    for (int i = 0; i < 2; ++i)
    {
        Key(GDK_KEY_Tab);
        path += Focus(box) + " > ";
    }
    for (int i = 0; i < 3; ++i)
    {
        Key(GDK_KEY_Tab, GDK_SHIFT_MASK);
        path += " < " + Focus(box);
    }
    EXPECT_EQ(path, "field's button > after >  < field's button < field < before");
    EXPECT_EQ(box->GetValue(), "Business; Birthday;");
}

// Choosing an entry of the list shows it whole, also when a longer entry that starts with it
// comes first and the caret stands at the end, and the window holding the box hears nothing.
TEST_F(AutoCompleteTest, ChosenCategoryIsShownAsChosen)
{
    auto* box = new CAutoCompleteComboBox(m_Panel, 1067);
    for (const char* entry : {"", "Workshop", "Work"})
        box->Append(entry);
    ShowWith(box);
    box->SetSelection(2);
    box->SetInsertionPointEnd();
    for (wxEventType type : {wxEVT_TEXT, wxEVT_COMBOBOX})
    {
        wxCommandEvent chosen(type, box->GetId());
        chosen.SetEventObject(box);
        chosen.SetInt(2);
        chosen.SetString(box->GetString(2));
        box->GetEventHandler()->ProcessEvent(chosen);
    }
    PumpEvents(30);
    EXPECT_EQ(Shown(*box), "Work");
    EXPECT_TRUE(m_Heard.empty());
}
