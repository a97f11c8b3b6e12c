// The auto-completing fields: the completion itself as a table of cases, and the category box
// and the text field in a real window, typed into through GTK's handling of key presses; the
// text field also as a layout resource makes it.
#include <gdk/gdkkeysyms.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/sstream.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "Application/Dialogs/AutoCompleteComboBox.h"
#include "Application/Dialogs/AutoCompleteTextCtrl.h"
#include "Application/Dialogs/AutoCompleter.h"
#include "CompletionSupport.h"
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
    // Adds the field (or the window that holds it) and a text field after it, shows the window
    // and focuses the field.
    void ShowWith(wxWindow* field, wxWindow* holder = nullptr)
    {
        m_Sizer->Add(holder ? holder : field, 0, wxEXPAND | wxALL, 4);
        m_After = new wxTextCtrl(m_Panel, wxID_ANY, "after");
        m_Sizer->Add(m_After, 0, wxEXPAND | wxALL, 4);
        m_Panel->Layout();
        EXPECT_TRUE(ShowActive(m_Frame));
        field->SetFocus();
        PumpEvents(50);
    }
    // A text field completing from Birthday, Business, shown as ShowWith does.
    CAutoCompleteTextCtrl* ShowTextField(CAutoCompleteTextCtrl* field = nullptr, wxWindow* holder = nullptr)
    {
        if (field == nullptr)
            field = new CAutoCompleteTextCtrl(m_Panel, wxID_ANY);
        field->m_ArrayItems.Add("Birthday");
        field->m_ArrayItems.Add("Business");
        ShowWith(field, holder);
        return field;
    }
    void Key(guint keyval, GdkModifierType state = GdkModifierType(0))
    {
        SendKey(m_Frame, keyval, state);
        PumpEvents(30);
    }
    // Types the keys: letters as themselves, "\b" Backspace, "\t" Tab, "^" the idle time that
    // follows typing (none comes between the other keys, so a deleting key's pause lasts).
    void Type(const char* keys)
    {
        for (const char* c = keys; *c; ++c)
        {
            if (*c == '^')
            {
                wxTheApp->ProcessIdle();
                continue;
            }
            const guint keyval = *c == '\b'   ? GDK_KEY_BackSpace
                                 : *c == '\t' ? GDK_KEY_Tab
                                               : gdk_unicode_to_keyval(static_cast<guint32>(*c));
            SendKey(m_Frame, keyval);
            for (int i = 0; i < 5; ++i)
                wxTheApp->ProcessPendingEvents();
        }
    }
    // The text field's text ([ ] the selection, | the caret) and where the focus is.
    std::string Shown(wxTextCtrl* field)
    {
        std::string text = ShownWithSelection(*field);
        wxWindow* focus = wxWindow::FindFocus();
        if (text.find('[') == std::string::npos && focus == field)
            text = (field->GetValue().Left(field->GetInsertionPoint()) + "|" +
                    field->GetValue().Mid(field->GetInsertionPoint()))
                       .utf8_str()
                       .data();
        return text + (focus == field      ? ""
                       : focus == m_Before ? " (focus before)"
                       : focus == m_After  ? " (focus after)"
                                           : " (focus elsewhere)");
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
        // Each key with the idle time after it, as a user types.
        for (const char* c = step.keys; *c; ++c)
            Key(*c == '\b' ? GDK_KEY_BackSpace : gdk_unicode_to_keyval(static_cast<guint32>(*c)));
        EXPECT_EQ(ShownWithSelection(*box), step.shown) << "after " << step.keys;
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
    EXPECT_EQ(ShownWithSelection(*box), "Work");
    EXPECT_TRUE(m_Heard.empty());
}

// Each row starts with `start` in the field and the caret at its end, types the keys and shows
// the text ([ ] the selection, | the caret) and where the focus went.
TEST_F(AutoCompleteTest, CompletesTheLastWordAsItIsTyped)
{
    const struct
    {
        const char* start;
        const char* keys;
        const char* shown;
    } cases[] = {
        {"", "b", "B[irthday;]"},
        {"", "bu", "Bu[siness;]"},
        // Typed in full: no ";" is added.
        {"", "birthday", "Birthday|"},
        {"Work; ", "b", "Work; B[irthday;]"},
        {"Work;", "bu", "Work;Bu[siness;]"},
        // Backspace takes the completion away and does not complete again until the idle time.
        {"", "b\b", "B|"},
        {"", "b\b\b", "|"},
        {"", "b\b^u", "Bu[siness;]"},
        {"", "x", "x|"},
    };
    CAutoCompleteTextCtrl* field = ShowTextField();
    for (const auto& c : cases)
    {
        field->SetFocus();
        PumpEvents(20);
        field->ChangeValue(c.start);
        field->SetInsertionPointEnd();
        Type(c.keys);
        EXPECT_EQ(Shown(field), c.shown) << "\"" << c.start << "\" + keys \"" << c.keys << "\"";
        EXPECT_FALSE(field->GetValue().Contains("\t")) << c.keys;
        wxTheApp->ProcessIdle();
    }
}

// Typing in the middle of the text never completes; the window holding the field hears every
// change, a completion as the completed text.
TEST_F(AutoCompleteTest, TypingInTheMiddleDoesNotCompleteAndEveryChangeIsHeard)
{
    CAutoCompleteTextCtrl* field = ShowTextField();
    m_Heard.clear();
    field->ChangeValue("Work;");
    field->SetInsertionPoint(0);
    Type("b");
    EXPECT_EQ(Shown(field), "b|Work;");
    field->SetInsertionPointEnd();
    Type("bu");
    EXPECT_EQ(Shown(field), "bWork;Bu[siness;]");
    ASSERT_FALSE(m_Heard.empty());
    EXPECT_EQ(m_Heard.front(), "bWork;");
    EXPECT_EQ(m_Heard.back(), "bWork;Business;");
}

// A layout resource that names the class makes the field; Tab leaves it with the completed
// text.
TEST_F(AutoCompleteTest, LayoutResourceMakesTheField)
{
    const char* layout = R"(<?xml version="1.0"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="CompletionPanel">
    <object class="wxBoxSizer"><orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="wxTextCtrl" name="field" subclass="CAutoCompleteTextCtrl"/></object>
    </object>
  </object>
</resource>)";
    wxStringInputStream in(layout);
    auto* document = new wxXmlDocument(in);
    ASSERT_TRUE(document->IsOk());
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_TRUE(wxXmlResource::Get()->LoadDocument(document, "completion-test"));
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(m_Panel, "CompletionPanel");
    ASSERT_NE(panel, nullptr);
    auto* field = dynamic_cast<CAutoCompleteTextCtrl*>(panel->FindWindow("field"));
    ASSERT_NE(field, nullptr);
    (void)ShowTextField(field, panel);
    field->ChangeValue("");
    Type("b\t\t");
    EXPECT_EQ(Shown(field), "Birthday; (focus after)");
    (void)wxXmlResource::Get()->Unload("completion-test");
}
