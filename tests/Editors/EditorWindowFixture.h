#pragma once
// The editor window in tests: a control window on a store and settings of the test's own, the
// program's layouts and resource archive, local calendar files whose own threads write them,
// and the common message box answered by the test, which records every question it was asked.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/stattext.h>

#include "../Control/LocalFileFixture.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Editors/DialogEvent.h"
#include "EditorTestSupport.h"
#include "../Dialogs/DialogTestSupport.h"

class EditorWindowFixture : public LocalFileFixture
{
protected:
    void SetUp() override
    {
        LocalFileFixture::SetUp();
        ASSERT_TRUE(LoadEditorLayouts());
        m_Context.folders[PATH_RESOURCES] = TOSKAVELIN_BIN_DIR "/resources/";
        m_Config->DefaultEventDuration = 60;
        CDialogMessage::c_TestAnswer = [this](const wxString& title, const wxString& message) {
            m_Asked.push_back(title + "|" + message);
            if (m_Answers.empty())
                return static_cast<int>(MESSAGE_BUTTON_OK);
            const int answer = m_Answers.front();
            m_Answers.erase(m_Answers.begin());
            return answer;
        };
        // Wednesday 10 March 2027, 10:15 in Helsinki (UTC+2 until 28 March).
        m_Clock.SetLocal(2027, 3, 10, 10, 15);
    }
    void TearDown() override
    {
        for (CDialogComponent* editor : CDialogComponent::GetOpenEditors())
            editor->Destroy();
        PumpEvents(20);
        CDialogMessage::c_TestAnswer = nullptr;
        m_Store->Clear("", true);   // stops the calendars' threads; their last reports are pumped below
        LocalFileFixture::TearDown();
    }

    // A calendar file holding the events (each a VEVENT's property lines), read into the store.
    CCalendarHandler* OpenWith(const wxString& name, const std::vector<std::string>& events)
    {
        std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n";
        for (const std::string& lines : events)
            text += "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n";
        text += "END:VCALENDAR\r\n";
        const wxString file = m_Dir.File(name + ".ics");
        EXPECT_TRUE(CTempDir::WriteFile(file, text));
        CCalendarHandler* handler = Open(name, file);
        EXPECT_TRUE(handler->Read());
        return handler;
    }

    // The calendars' threads stage what they read; the stopped tick would flush it.
    void WhileWaiting() override { m_Window->FlushStagedItems(); }

    // The text of the calendar file, and the VEVENT of the UID in it as libical reads it (the
    // caller frees it), or null.
    std::string FileOf(const wxString& calendar) { return CTempDir::ReadFile(m_Dir.File(calendar + ".ics")); }
    icalcomponent* EventIn(const wxString& calendar, const wxString& uid)
    {
        icalcomponent* file = icalparser_parse_string(FileOf(calendar).c_str());
        if (!file)
            return nullptr;
        icalcomponent* found = nullptr;
        for (icalcomponent* event = icalcomponent_get_first_component(file, ICAL_VEVENT_COMPONENT); event && !found;
             event = icalcomponent_get_next_component(file, ICAL_VEVENT_COMPONENT))
            if (uid == icalcomponent_get_uid(event))
                found = icalcomponent_new_clone(event);
        icalcomponent_free(file);
        return found;
    }
    bool Holds(const wxString& calendar, const wxString& text)
    {
        return FileOf(calendar).find(text.ToStdString()) != std::string::npos;
    }
    // Every property of the kind in the component, as libical writes them (folded).
    static std::string PropertyLines(icalcomponent* item, icalproperty_kind kind)
    {
        std::string text;
        for (icalproperty* p = icalcomponent_get_first_property(item, kind); p;
             p = icalcomponent_get_next_property(item, kind))
            text += icalproperty_as_ical_string(p);
        return text;
    }
    // The unfolded lines of the calendar file's component of the kind ("VEVENT", "VTODO") and
    // UID, from BEGIN to END; empty when the file has none.
    std::vector<std::string> LinesOf(const wxString& calendar, const std::string& kind, const wxString& uid)
    {
        const std::string text = FileOf(calendar);
        std::string unfolded;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text.compare(i, 3, "\r\n ") == 0)
                i += 2;
            else
                unfolded += text[i];
        }
        std::vector<std::string> current;
        std::istringstream in(unfolded);
        bool mine = false;
        for (std::string line; std::getline(in, line);)
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == "BEGIN:" + kind)
                current.clear();
            current.push_back(line);
            if (line == "UID:" + uid.ToStdString())
                mine = true;
            if (line == "END:" + kind && mine)
                return current;
            if (line == "END:" + kind)
                mine = false;
        }
        return {};
    }

    // A new event's editor opened as a double click on the day does.
    CDialogComponent* NewEvent(const wxDateTime& day)
    {
        return CControlWindow::OpenEventDialog(wxString(), &day, true, "Vevavo4::Month");
    }
    static bool IsOpen(CDialogComponent* editor)
    {
        for (CDialogComponent* open : CDialogComponent::GetOpenEditors())
            if (open == editor)
                return true;
        return false;
    }

    template <typename T> static T* Ctrl(wxWindow* editor, int id) { return dynamic_cast<T*>(editor->FindWindow(id)); }
    // The copy of a field (id on the General page, id + 1000 on the Additional one) that the
    // arrangement shows.
    template <typename T> static T* Field(wxWindow* editor, int id)
    {
        T* common = Ctrl<T>(editor, id);
        return common && common->IsShown() ? common : Ctrl<T>(editor, id + 1000);
    }
    // What the user does: a command of the window (a button or menu id) or a changed control.
    static void Command(wxWindow* target, wxEventType type, int id, int integer = 0)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(target);
        event.SetInt(integer);
        target->GetEventHandler()->ProcessEvent(event);
    }
    static void Press(CDialogComponent* editor, int id) { Command(editor, wxEVT_BUTTON, id); }
    // The text of the general (1072) or the recurrence (1069) information bar, read as one
    // line; empty while the bar is hidden.
    static wxString InfoText(wxWindow* editor, int id = 1072)
    {
        auto* text = Ctrl<wxStaticText>(editor, id);
        wxString label = text && text->GetParent()->IsShown() ? text->GetLabel() : wxString();
        label.Replace("\n", " ");
        return label;
    }

    CDialogTestContext m_Resources;
    std::vector<int> m_Answers;       // given in order to the boxes; OK when none is left
    std::vector<wxString> m_Asked;    // "title|message" of each box
};
