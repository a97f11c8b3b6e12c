#pragma once
// The application object started in this process with the month window of the dark default
// skin on a calendar of the test's own, and its options dialog driven as a user drives it: the
// real pointer and keyboard (xdotool) on the dialogs' controls, and the month's day cells read
// back from the screen. Tests of this kind run alone: they move the display's pointer and need
// its keyboard focus.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include "Application/Calendar/ItemCalendar.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Dialogs/DialogOptions.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Shell/Toskavelin.h"
#include "Application/Windows/WindowContainer.h"
#include "DialogTestSupport.h"
#include "ScreenPixels.h"
#include "ShellCommand.h"
#include "StartedApplication.h"
#include "TempDir.h"
#include "TestMain.h"

class OptionsProgramTest : public ::testing::Test
{
protected:
    // A day of the month the window shows: long past, so none of its days is today; the 12th
    // and the 19th are Wednesdays.
    static wxDateTime Day(int day)
    {
        return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Mar, 2025);
    }

    // One event on that day of the month, as a calendar file holds it.
    static std::string Event(const std::string& uid, int day, const std::string& extra = std::string())
    {
        const std::string date = Day(day).Format("%Y%m%d").ToStdString();
        return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:" + uid + "\r\nDTSTART:" + date +
               "T100000\r\nDTEND:" + date + "T110000\r\n" + extra + "END:VEVENT\r\n";
    }
    static std::string Calendar(const std::string& events)
    {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events + "END:VCALENDAR\r\n";
    }

    void SetUp() override
    {
        Shell("xdotool mousemove 1 1");
    }
    void TearDown() override
    {
        m_App.Stop();
        Shell("xdotool mousemove 1 1");
    }

    // Starts with the local calendar "Home" holding the events, and the month window showing
    // their month once they are in the store.
    bool Start(const std::string& homeEvents, const std::vector<std::string>& uids)
    {
        const std::string settings = "[GlobalSettings]\nFirstRun=0\nStartupDelaySecs=0\n"
                                     "[Calendars]\nCount=1\n"
                                     "[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                                     "[iCalendar Format/Home]\nFilename=" +
                                     m_Config.File("home.ics").ToStdString() +
                                     "\n"
                                     "[DefaultSettings]\nFadeDuration=0\n"
                                     "[ActiveSkins]\nCount=1\n[ActiveSkins/Window1]\nSkin=Zorerararid\nName=Calendar\n";
        if (!CTempDir::WriteFile(m_Config.File("home.ics"), Calendar(homeEvents)) ||
            !CTempDir::WriteFile(m_Config.File("furmxrccyz1.ini"), settings) || !m_App.Start(m_Config.Path()))
            return false;
        m_App->SetDisplayMonth(Day(1));
        m_App->RedrawAll(false, true);
        return InStore(uids) && PumpUntil([this] {
                   CWindowContainer* window = MonthWindow();
                   return window && window->IsShown() && Month();
               }, 20000);
    }

    // Whether the store holds every one of the UIDs, waiting for the sync threads.
    bool InStore(const std::vector<std::string>& uids)
    {
        return PumpUntil([&] {
            for (const std::string& uid : uids)
                if (!m_App->GetCalendarManager()->GetComponent(uid))
                    return false;
            return true;
        }, 20000);
    }

    CWindowContainer* MonthWindow() const
    {
        const std::vector<CWindowContainer*> found = m_App->FindWindows("Calendar");
        return found.size() == 1 ? found[0] : nullptr;
    }
    CItemCalendar* Month() const
    {
        CWindowContainer* window = MonthWindow();
        return window ? dynamic_cast<CItemCalendar*>(window->FindItem("month")) : nullptr;
    }

    // What the screen shows of the day's cell in the month window; an empty image when the
    // window does not show the day.
    wxImage ScreenCell(const wxDateTime& day) const
    {
        CWindowContainer* window = MonthWindow();
        CItemCalendar* month = Month();
        if (!window || !month)
            return wxImage();
        const wxRect area = month->GetItemRect();
        // Hit tests are slow: each cell is found once for a layout of the month.
        wxRect& cell = m_Cells[std::make_tuple(day.GetJDN(), area.x, area.y, area.width, area.height)];
        if (cell.IsEmpty())
            for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
                for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
                {
                    const wxDateTime hit = month->HitTest(wxPoint(x, y));
                    if (hit.IsValid() && hit.IsSameDate(day))
                        cell = cell.IsEmpty() ? wxRect(x, y, 1, 1) : cell.Union(wxRect(x, y, 1, 1));
                }
        if (cell.IsEmpty())
            return wxImage();
        const wxPoint origin = window->GetPosition() + cell.GetPosition();
        return ScreenPixels(wxRect(origin, cell.GetSize()));
    }

    // The day's cell once the screen has stopped changing there: the same on two looks a fifth
    // of a second apart, and more than one colour (drawn, not just mapped); invalid otherwise.
    wxImage SteadyCell(const wxDateTime& day) const
    {
        const wxImage first = ScreenCell(day);
        PumpEvents(200);
        const wxImage second = ScreenCell(day);
        if (!SamePixels(first, second))
            return wxImage();
        const unsigned char* data = second.GetData();
        const size_t size = 3u * static_cast<size_t>(second.GetWidth() * second.GetHeight());
        for (size_t i = 3; i < size; i += 3)
            if (!std::equal(data, data + 3, data + i))
                return second;
        return wxImage();
    }
    static bool SamePixels(const wxImage& a, const wxImage& b)
    {
        return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
    }

    // Opens the options dialog as its menu entry does.
    CDialogOptions* OpenOptions()
    {
        wxCommandEvent menu(wxEVT_MENU, 100);
        m_App->GetControlWindow()->GetEventHandler()->ProcessEvent(menu);
        auto* options = dynamic_cast<CDialogOptions*>(wxWindow::FindWindowByName("Options"));
        for (int i = 0; options && i < 200 && !(gtk_widget_get_mapped(options->GetHandle()) && options->IsActive());
             ++i)
            PumpEvents(10);
        PumpEvents(100);
        return options;
    }

    static void Shell(const std::string& command)
    {
        // Not through the toolkit's process handling: it would run a loop of its own here.
        EXPECT_TRUE(ShellSucceeds(command, 30));
    }
    // Clicks the real pointer at the point of the screen, then lets the program take it.
    static void ClickAt(const wxPoint& point)
    {
        Shell("xdotool mousemove " + std::to_string(point.x) + " " + std::to_string(point.y) + " click 1");
        PumpEvents(150);
    }
    // Clicks the middle of the control.
    static void Click(wxWindow* control)
    {
        ASSERT_NE(nullptr, control);
        ASSERT_TRUE(control->IsShownOnScreen()) << control->GetLabel();
        const wxRect rect = control->GetScreenRect();
        ClickAt(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    }
    // Clicks the GTK button labelled so inside the control (a radio box's entry).
    static void ClickLabel(wxWindow* control, const wxString& label)
    {
        ASSERT_NE(nullptr, control);
        GtkWidget* button = FindButton(control->GetHandle(), label);
        ASSERT_NE(nullptr, button) << label;
        GtkAllocation place;
        gtk_widget_get_allocation(button, &place);
        gint x = 0, y = 0;
        gdk_window_get_origin(gtk_widget_get_window(button), &x, &y);
        ClickAt(wxPoint(x + place.x + std::min(place.width / 2, 12), y + place.y + place.height / 2));
    }
    // Clicks into the text field and types the text on the keyboard.
    static void TypeInto(wxTextCtrl* field, const wxString& text)
    {
        ASSERT_NE(nullptr, field);
        Click(field);
        Shell("xdotool type --delay 5 '" + text.ToStdString() + "'");
        EXPECT_TRUE(PumpUntil([&] { return field->GetValue() == text; }))
            << field->GetValue() << " is not " << text;
    }

    // The whole screen as <TOSKAVELIN_SHOT_DIR>/<name>.png when that variable is set.
    static void ScreenShot(const wxString& name)
    {
        const char* folder = std::getenv("TOSKAVELIN_SHOT_DIR");
        if (folder && *folder)
            Shell(("import -window root " + wxString(folder) + "/" + name + ".png").ToStdString());
    }

    CTestHome m_Home;
    CTempDir m_Config;
    CStartedApplication m_App;
    CShownBoxes m_Shown;

private:
    mutable std::map<std::tuple<double, int, int, int, int>, wxRect> m_Cells;   // by day and the month's area

    static GtkWidget* FindButton(GtkWidget* widget, const wxString& label)
    {
        if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) &&
            wxString::FromUTF8(gtk_button_get_label(GTK_BUTTON(widget))) == label)
            return widget;
        GtkWidget* found = nullptr;
        if (GTK_IS_CONTAINER(widget))
        {
            GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
            for (GList* child = children; child && !found; child = child->next)
                found = FindButton(GTK_WIDGET(child->data), label);
            g_list_free(children);
        }
        return found;
    }
};
