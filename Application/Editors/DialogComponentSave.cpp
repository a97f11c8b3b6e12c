// How an edit ends or is made permanent: OK, the common end of every save, the question when
// the window closes with changes, deleting, saving to a file, waiting for the calendars' write
// reports, the location history, and what becomes of an open editor when its item is removed
// by a sync or the application quits.
//
// A save that reaches no calendar (none chosen or none found, the store refuses the item, a
// calendar reports a failed write while the editor waits) never closes the editor: it keeps
// the user's text and its modified state and says which calendars failed.
#include <algorithm>
#include <cstdlib>
#include <string>

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/BitmapPanel.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Dialogs/DialogPrint.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/WindowContainer.h"

namespace
{
// One entry of the location history. It is stored as two fields, name then count, so an entry
// "Office" used three times becomes "Office;3".
struct Location
{
    wxString name;
    long count = 0;
};

// Calendar names for a message: "Home, Work".
wxString JoinNames(const wxArrayString& names)
{
    wxString text;
    for (const wxString& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The names are copied into an array and sorted, so the message lists them alphabetically whatever
// order the set yields.
wxString JoinNames(const CStringSet& names)
{
    wxArrayString sorted;
    for (const wxString& name : names)
        sorted.Add(name);
    sorted.Sort();
    return JoinNames(sorted);
}
}   // namespace

// ---- Location history ------------------------------------------------------------------------

void CDialogComponent::UpdateLocationHistory(CConfig& config, const wxString& strLocation)
{
    wxString location = strLocation;
    // The semicolon separates the fields of the stored history. A name that kept one would split
    // into two fields and shift the name and count pairs after it, so "Room 1; Floor 2" is kept as
    // "Room 1, Floor 2".
    location.Replace(";", ",");
    if (location.empty())
        return;

    std::vector<Location> history;
    const wxArrayString counted = CUtil::ParseStrings(config.PreviousLocationsWithCount.GetValue(), ";", false);
    // The counted list is usable only as complete pairs. If it is empty or has an odd number of
    // fields, the plain list of names is read instead and each name starts with count 0.
    if (counted.empty() || counted.size() % 2 != 0)
    {
        for (const wxString& name : CUtil::ParseStrings(config.PreviousLocations.GetValue(), ";", false))
            history.push_back({name, 0});
    }
    else
    {
        for (size_t i = 0; i < counted.size(); i += 2)
        {
            Location entry{counted[i], 0};
            // A count that is not a number becomes 0, so the name itself is not lost.
            if (!counted[i + 1].ToLong(&entry.count))
                entry.count = 0;
            history.push_back(entry);
        }
    }

    // The comparison is exact, so names that differ only in case are separate entries.
    const auto found = std::find_if(history.begin(), history.end(), [&](const Location& entry) { return entry.name == location; });
    if (found == history.end())
    {
        // A negative setting is raised to 0 before the cast; as a size_t it would turn into a huge
        // limit and nothing would ever be dropped. Entries are dropped from the end of the list.
        const size_t limit = static_cast<size_t>(std::max(0, config.PreviousLocationCount.GetValue()));
        while (!history.empty() && history.size() > limit)
            history.pop_back();
        if (config.PreviousLocationMode == 0)
        {
            // In mode 0 a new location goes to the front and takes the highest count found, so the
            // counts still run from high to low. With counts 5 and 3 the list becomes 5 (new), 5,
            // 3.
            long highest = 0;
            for (const Location& entry : history)
                highest = std::max(highest, entry.count);
            history.insert(history.begin(), {location, highest});
        }
        else
            history.push_back({location, 0});
    }
    else
    {
        // A known location gains one use and moves up past entries with a smaller count. Counts 4,
        // 3, 3 with the last one used become 4, 3, 4 and after one swap 4, 4, 3; it stops below an
        // equal count.
        found->count++;
        for (size_t i = static_cast<size_t>(found - history.begin()); i > 0 && history[i - 1].count < history[i].count; --i)
            std::swap(history[i - 1], history[i]);
    }

    wxString text;
    for (const Location& entry : history)
    {
        if (!text.empty())
            text += ";";
        text += entry.name + ";" + wxString::Format("%ld", entry.count);
    }
    // The plain list is emptied because its names are now in the counted list, which is the one
    // read first next time.
    config.PreviousLocations = wxString();
    config.PreviousLocationsWithCount = text;
}

// ---- Saving ----------------------------------------------------------------------------------

void CDialogComponent::OnOK(wxCommandEvent& event)
{
    if (m_OK)
        m_OK->Disable();
    if (GetSelectedCalendars().empty())
    {
        // The loop only picks the wording: whether the user merely has to choose a calendar, or
        // has none that could take this kind of item. Nothing is saved in either case.
        bool anyValid = false;
        CAppContext& app = CAppContext::Get();
        if (CConfig* config = app.GetConfig(); config && app.GetCalendarManager())
        {
            for (const wxString& name : config->GetCalendars())
            {
                CCalendarHandler* handler = app.GetCalendarManager()->FindHandler(name);
                if (handler && handler->IsEnabled() &&
                    handler->IsValidCalendar(CUtil::GetHandlerFlags(handler, m_Todo), m_HandlerCheckFlags))
                    anyValid = true;
            }
        }
        CDialogMessage::Warning(
            this, _("Unable to save the item."),
            anyValid ? _("There is no calendar selected for the item. Please choose the calendar where you want to store the item.")
                     : _("There are no valid calendars where the item can be saved. You need to go to the options and create a new calendar for the item. Note that some calendars do not support both events and tasks."));
        return;
    }
    // OnSave returns nothing, so the result travels through this flag, which SaveFailed sets. It
    // must be cleared first, or an earlier failure would count against this attempt.
    m_SaveFailed = false;
    OnSave(event);
    if (m_SaveFailed)
        return;
    const CConfig* config = CAppContext::Get().GetConfig();
    // Either the editor stays open until SetEventWritten has heard from the calendars, or it
    // closes at once. OnCancel asks nothing here, because OnSave has set m_Modified to 0 and
    // SaveChanges then answers without showing its box.
    if (config && config->KeepEditorOpenDuringUpdate)
        WaitForWrite();
    else
        OnCancel(event);
}

void CDialogComponent::OnSave(wxCommandEvent& event)
{
    // Remembered for SetEventWritten, which leaves the editor open after a successful write if the
    // save came from the menu.
    m_SavedFromMenu = event.GetId() == ID_MENU_SAVE || event.GetId() == ID_MENU_SAVE_AS_NEW;
    m_IsSaving = true;
    CAppContext& app = CAppContext::Get();
    if (CConfig* config = app.GetConfig())
    {
        // While m_DeleteEnabled is false the item counts as new, and its categories and calendars
        // are remembered in the settings. The test has to run before the flag is set further down,
        // otherwise this block would never be entered.
        if (!m_DeleteEnabled)
        {
            config->SelectedCategories = m_CategoriesCombo ? m_CategoriesCombo->GetValue() : wxString();
            config->SelectedCalendars = GetSelectedCalendars();
            config->Save(false);
        }
        // Each save with a location counts as one use of it, for new and existing items alike.
        if (m_Location && !m_Location->GetValue().empty())
        {
            UpdateLocationHistory(*config, m_Location->GetValue());
            config->Save(false);
        }
    }
    m_DeleteEnabled = true;
    // From here the editor counts as unmodified and shows no message. A failure has to be reported
    // after this point, because these lines would wipe the modified state and the text that
    // SaveFailed sets.
    m_Modified = 0;
    m_FailedCalendars.clear();
    ShowInfoText(wxString(), false, false);
    EnableMenuItems();
    // The redraw is queued, so it runs from the event loop after this method has returned. The
    // queue takes over the event object, which is why it is not deleted here.
    if (CControlWindow* control = app.GetControlWindow())
        wxQueueEvent(control, new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_REDRAW));
    m_IsSaving = false;
}

// Turns a failed attempt back into an unsaved edit. The flag tells OnOK, OnClose and CloseForQuit
// to stop, and the modified bit makes the next close ask again. The bit is added with OR, so other
// bits in m_Modified survive.
void CDialogComponent::SaveFailed(const wxString& strWhy)
{
    CLog::WarningArgs("The item %s was not saved: %s", m_ID, strWhy);
    m_SaveFailed = true;
    m_Modified |= MODIFIED_FIELDS;
    ShowInfoText(strWhy, false, false);
    EnableMenuItems();
}

// Works out the target calendars, hands the item to the store and flushes it. It returns true only
// if all of that worked; each failure goes through SaveFailed first. The component is given away
// by the call, so the caller must not use it afterwards.
bool CDialogComponent::AddComponent(icalcomponent* pIcalComponent)
{
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    const wxString choice = GetSelectedCalendars();
    wxArrayString names = CUtil::ParseStrings(choice, ";", false);
    // An item that lives in several calendars stays in all of them; a changed choice replaces
    // only the calendar that was chosen before.
    if (!m_ItemCalendars.empty())
    {
        // An example: the item is in Home and Work, Home was chosen before and Club is chosen now.
        // Home is replaced by Club and Work stays, which gives Club, Work. The Index tests keep a
        // calendar from being listed twice.
        wxArrayString kept;
        const wxArrayString before = CUtil::ParseStrings(m_ItemCalendarChoice, ";", false);
        for (const wxString& name : m_ItemCalendars)
        {
            if (before.Index(name) != wxNOT_FOUND)
            {
                for (const wxString& chosen : names)
                    if (kept.Index(chosen) == wxNOT_FOUND)
                        kept.Add(chosen);
            }
            else if (kept.Index(name) == wxNOT_FOUND)
                kept.Add(name);
        }
        // Adds the chosen calendars if the loop above did not, which happens when none of the
        // formerly chosen ones still holds the item.
        for (const wxString& chosen : names)
            if (kept.Index(chosen) == wxNOT_FOUND)
                kept.Add(chosen);
        names = kept;
    }
    CHandlerArray handlers;
    wxArrayString found;
    // Rebuilt on each save with the writable calendars that were found. WaitForWrite uses this
    // list to know whose reports to expect.
    m_StagedCalendars.clear();
    if (store != nullptr)
    {
        for (const wxString& name : names)
        {
            if (CCalendarHandler* handler = store->FindHandler(name))
            {
                handlers.push_back(handler);
                found.Add(name);
                if (CUtil::GetHandlerFlags(handler, m_Todo) & SUPPORT_WRITE)
                    m_StagedCalendars.Add(name);
            }
        }
    }
    // A missing store ends here too, since no handler can be found without one. Below this block
    // the store pointer is therefore not null.
    if (handlers.empty())
    {
        CDialogMessage::Warning(nullptr, "Toskavelin",
                                _("Unable to find any calendar handlers for the event. The event was not saved."));
        // On this path the component never reaches the store, so it has to be freed here.
        icalcomponent_free(pIcalComponent);
        SaveFailed(_("No calendar could be found for the item; it was not saved."));
        return false;
    }
    // Write, and the staged version wins with exactly these calendars.
    if (!store->AddComponent(pIcalComponent, handlers, ADD_WRITE | ADD_OVERWRITE))
    {
        SaveFailed(_("The item could not be stored; it was not saved."));
        return false;
    }
    // The outcome is read from this flag, which the flush receives as an argument; the return
    // value is ignored on purpose.
    bool success = true;
    (void)store->FlushComponents(success);
    if (!success)
    {
        SaveFailed(wxString::Format(_("The item could not be written to %s."), JoinNames(found)));
        return false;
    }
    // Updated only after a successful flush. After a failure the next attempt still compares with
    // the calendars and the choice of the last good state, so the replacement above works out the
    // same.
    m_ItemCalendars = found;
    m_ItemCalendarChoice = choice;
    return true;
}

// ---- Closing ---------------------------------------------------------------------------------

int CDialogComponent::SaveChanges()
{
    // With nothing changed the answer is the same as for Discard, so callers go on to close
    // without a question.
    if (m_Modified == 0)
        return MESSAGE_BUTTON_NO;
    CDialogMessage box(this, wxID_ANY, wxString());
    box.AddButton(MESSAGE_BUTTON_YES, _("&Save"), CanSave());
    box.AddButton(MESSAGE_BUTTON_NO, _("&Discard"));
    box.AddButton(MESSAGE_BUTTON_CANCEL, _("&Cancel"));
    box.AddMessage(MESSAGE_KIND_QUESTION, _("Do you want to save the changes?"),
                   _("You have made some changes to the fields."));
    return box.ShowModal();
}

// Sends the button down the same path as closing the window. The event is marked as one that can
// be vetoed because OnClose keeps the editor open after a failed save only in that case.
void CDialogComponent::OnCancel(wxCommandEvent&)
{
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, GetId());
    close.SetEventObject(this);
    close.SetCanVeto(true);
    OnClose(close);
}

void CDialogComponent::OnClose(wxCloseEvent& event)
{
    // Destroy deletes a top-level window later, not at once, so another close event can still
    // arrive in between. It must not ask or save a second time.
    if (IsBeingDeleted())
        return;
    const int answer = SaveChanges();
    if (answer == MESSAGE_BUTTON_CANCEL)
    {
        // OnOK disables the button before it gets here through OnCancel, so staying open means
        // enabling it again.
        if (m_OK)
            m_OK->Enable();
        EnableMenuItems();
        if (event.CanVeto())
            event.Veto();
        return;
    }
    if (answer == MESSAGE_BUTTON_YES)
    {
        wxCommandEvent save(wxEVT_MENU, 0);
        m_SaveFailed = false;
        OnSave(save);
        // Only a close that can be vetoed is held back by a failed save. A forced close goes on to
        // CloseWindow.
        if (m_SaveFailed && event.CanVeto())
        {
            event.Veto();
            return;
        }
    }
    CloseWindow();
}

// The shared last step of closing. It asks nothing and saves no item, so callers must have settled
// unsaved changes before.
void CDialogComponent::CloseWindow()
{
    FindAndSetFocus(m_CommonPanel);
    if (m_Description)
    {
        // The description control goes before the rest of the window, and its pointer is cleared
        // so that later tests of m_Description do not reach a deleted control.
        m_Description->Destroy();
        m_Description = nullptr;
    }
    CAppContext& app = CAppContext::Get();
    const CConfig* config = app.GetConfig();
    if (config && config->WindowPosition.Get(wxString(), wxString()) == POSITION_NORMAL)
    {
        if (SkinData* skin = app.GetCurrentSkin(); skin && !skin->windows.empty() && skin->windows.front())
            skin->windows.front()->Activate();
    }
    // The position has to be read while the window still exists, and the timer is stopped before
    // Destroy so that no tick arrives for a window on its way out.
    CUtil::SaveWindowPosition("Dialog", m_DialogName, this);
    m_AnimTimer.Stop();
    Destroy();
}

// Closes an unmodified editor, since there is nothing left to show. An editor with changes stays
// open, and its next save is treated as that of a new item.
void CDialogComponent::ItemRemoved()
{
    if (IsBeingDeleted())
        return;
    CLog::DebugArgs("The item %s of an open editor was removed from its calendars", m_ID);
    m_DeleteEnabled = false;
    // With this list empty, AddComponent uses just the chosen calendars and does not put the item
    // back into the others it was in.
    m_ItemCalendars.clear();
    // Reports that still arrive for the removed item then find no pending entry, and
    // SetEventWritten ignores them.
    m_PendingCalendars.clear();
    if (m_Modified == 0)
    {
        m_Modified = 0;
        CloseWindow();
        return;
    }
    ShowInfoText(_("This item was removed from its calendar. Save it to keep your changes as a new item."), false, false);
    EnableMenuItems();
}

// Returns true if quitting may go on. Cancel and a failed save both return false and leave the
// editor open.
bool CDialogComponent::CloseForQuit()
{
    if (IsBeingDeleted())
        return true;
    if (m_Modified != 0)
    {
        // The editor may be hidden or behind other windows, and the question makes sense only if
        // the user can see which item it is about.
        Show();
        Raise();
        const int answer = SaveChanges();
        if (answer == MESSAGE_BUTTON_CANCEL)
            return false;
        if (answer == MESSAGE_BUTTON_YES)
        {
            wxCommandEvent save(wxEVT_MENU, 0);
            m_SaveFailed = false;
            OnSave(save);
            if (m_SaveFailed)
                return false;
        }
    }
    // Discarded changes are still marked at this point. Clearing the mark keeps them from being
    // asked about again or written out by KeepDraft.
    m_Modified = 0;
    CloseWindow();
    return true;
}

bool CDialogComponent::CloseAllForQuit()
{
    // Stops at the first refusal. If the second of three editors is cancelled, the first is
    // already closed and the third has not been asked.
    for (CDialogComponent* editor : GetOpenEditors())
    {
        if (!editor->CloseForQuit())
        {
            CLog::Message("Quitting was cancelled in an editor with unsaved changes.");
            return false;
        }
    }
    return true;
}

// Writes the unsaved state to an iCalendar file without asking, and returns its path. An empty
// result means that there was nothing to keep or that it could not be written; in the second case
// m_Modified stays set.
wxString CDialogComponent::KeepDraft()
{
    if (m_Modified == 0)
        return wxString();
    const wxString folder = CAppContext::Get().GetPath(PATH_CONFIG);
    icalcomponent* item = BuildToShow();
    if (folder.empty() || item == nullptr)
    {
        if (item)
            icalcomponent_free(item);
        CLog::WarningArgs("The unsaved changes of the editor of %s could not be kept: there is no settings folder.", m_ID);
        return wxString();
    }
    // BuildToShow gives a bare event or task, so it is wrapped in a VCALENDAR to make a file that
    // can be imported. The calendar owns the item once it is added, so freeing the calendar frees
    // both.
    icalcomponent* calendar = icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                                  icalproperty_new_prodid("-//Toskavelin//Draft//EN"), nullptr);
    icalcomponent_add_component(calendar, item);
    char* text = icalcomponent_as_ical_string_r(calendar);
    // Copied because the text is released next. The memory stream below reads straight from this
    // string and does not copy it, so the string must outlive the stream.
    const std::string data = text ? text : "";
    free(text);
    icalcomponent_free(calendar);

    // The folder is expected to end with a separator, as "drafts/" is appended directly. The name
    // comes from the item's id, so one item always maps to the same draft path.
    const wxString path = folder + "drafts/" + m_ID + ".ics";
    wxMemoryInputStream in(data.data(), data.size());
    if (!wxFileName::Mkdir(folder + "drafts", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) || !CUtil::WriteStreamToFile(in, path))
    {
        CLog::WarningArgs("The unsaved changes of the editor of %s could not be kept in %s.", m_ID, path);
        return wxString();
    }
    CLog::MessageArgs("The unsaved changes of the editor of %s were kept in %s; import the file to get them back.", m_ID,
                      path);
    m_Modified = 0;
    return path;
}

// ---- Deleting, files and printing ----------------------------------------------------------------

void CDialogComponent::OnDelete(wxCommandEvent&)
{
    CAppContext& app = CAppContext::Get();
    CConfig* config = app.GetConfig();
    const wxString heading =
        m_Todo ? _("Are you sure you want to delete the task?") : _("Are you sure you want to delete the event?");
    const wxString text = m_Repeat && m_Repeat->IsChecked() ? _("Note that all the recurring instances will be deleted.")
                                                             : wxString();
    // Without settings the question is asked, so a missing configuration does not lead to a silent
    // delete.
    if (!config || config->ShowDeleteConfirmations)
    {
        CDialogMessage box(this, wxID_ANY, wxString());
        box.AddButton(MESSAGE_BUTTON_YES, _("&Yes"));
        box.AddButton(MESSAGE_BUTTON_NO, _("&No"));
        box.AddMessage(MESSAGE_KIND_QUESTION, heading, text);
        // Anything but Yes keeps the item, including closing the box without choosing a button.
        if (box.ShowModal() != MESSAGE_BUTTON_YES)
            return;
    }
    if (CCalendarManager* store = app.GetCalendarManager())
    {
        if (m_Todo)
        {
            // The subtasks are looked up and deleted while the parent is still in the store; the
            // parent follows after the loop.
            for (const wxString& sub : store->GetSubTaskGuids(m_ID, true))
                (void)store->DeleteComponent(sub, nullptr, true, false);
        }
        (void)store->DeleteComponent(m_ID, nullptr, true, false);
    }
    app.RedrawAll(false, false);
    if (wxWindow* manager = wxWindow::FindWindowByName("NewManager"))
        wxQueueEvent(manager, new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_STORE_CHANGED));
    CUtil::SaveWindowPosition("Dialog", m_DialogName, this);
    if (config && config->KeepEditorOpenDuringUpdate)
    {
        WaitForWrite();
        return;
    }
    // Destroys the window directly and does not go through OnClose, which would ask about saving
    // changes to an item that was just deleted.
    m_AnimTimer.Stop();
    Destroy();
}

// Takes over the component and frees it at the end, also when the user chooses no file or the
// export fails.
void CDialogComponent::SaveToFile(icalcomponent* pIcalComponent)
{
    if (pIcalComponent == nullptr)
        return;
    wxString name = CUtil::GetBriefText(pIcalComponent, true, true);
    if (name.empty())
        name = _("Event");
    const wxString path = CAppContext::Get().ChooseFile(_("Choose a file"), wxString(), name + ".ics",
                                                        _("iCalendar files (*.ics)|*.ics"),
                                                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    CPluginManager* table = CAppContext::Get().GetPluginManager();
    if (!path.empty() && table && table->FindPlugin("iCalendar Format"))
    {
        // This handler exists only for the one export and belongs to this method, which deletes it
        // again.
        if (CCalendarHandler* handler = table->CreateCalendarHandler("iCalendar Format", wxString()))
        {
            CIcalComponentArray components{pIcalComponent};
            if (!handler->Export(components, path))
                CLog::WarningArgs("The item could not be saved to the file %s", path);
            delete handler;
        }
    }
    icalcomponent_free(pIcalComponent);
}

// Builds an item from the current fields without storing it. The flag is set just for the duration
// of the call, so code reached from CreateComponent can tell this from a real save. The result can
// be null; otherwise the caller owns it, and OnPrint and KeepDraft each release it.
icalcomponent* CDialogComponent::BuildToShow()
{
    m_BuildingToShow = true;
    icalcomponent* built = CreateComponent(m_Todo ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT, FindCalendarTimezone());
    m_BuildingToShow = false;
    return built;
}

void CDialogComponent::OnPrint(wxCommandEvent&)
{
    // The item as the fields show it now, changes not yet saved included; nothing is stored.
    icalcomponent* built = BuildToShow();
    if (built == nullptr)
        return;
    CalendarComponent item;
    item.component = built;
    if (CCalendarManager* store = CAppContext::Get().GetCalendarManager())
        for (const wxString& name : CUtil::ParseStrings(GetSelectedCalendars(), ";", false))
            if (CCalendarHandler* handler = store->FindHandler(name))
                item.handlers.push_back(handler);
    CDialogPrint::PrintComponent(&item, this);
    // The item only borrowed the component for printing. Taking the pointer out first leaves the
    // next line as the one place that frees it.
    item.component = nullptr;
    icalcomponent_free(built);
}

// ---- Waiting for the calendars -------------------------------------------------------------------

void CDialogComponent::WaitForWrite()
{
    // Expects reports from the calendars of the last save. If that list is empty, for instance
    // when an item is deleted without having been saved in this editor, the selected calendars are
    // used.
    const wxArrayString calendars =
        m_StagedCalendars.empty() ? CUtil::ParseStrings(GetSelectedCalendars(), ";", false) : m_StagedCalendars;
    m_FailedCalendars.clear();
    for (const wxString& name : calendars)
    {
        m_PendingCalendars.insert(name);
        CLog::DebugArgs("Added calendar %s to the pending queue", name);
    }
    m_AnimTimer.Start(300, wxTIMER_CONTINUOUS);
    // The fields are locked while waiting. SetEventWritten marks the editor unmodified and may
    // close it when the last report arrives, so anything typed meanwhile would be lost.
    for (wxWindow* part : {static_cast<wxWindow*>(m_CommonPanel), static_cast<wxWindow*>(m_AdditionalPanel),
                           static_cast<wxWindow*>(m_RecurrencePanel), static_cast<wxWindow*>(m_ButtonPanel)})
        if (part)
            part->Disable();
    if (m_ProgressText)
        m_ProgressText->SetLabel(_("Updating"));
    if (m_OK)
        m_OK->Disable();
    if (m_Delete)
        m_Delete->Disable();
}

void CDialogComponent::OnTimer(wxTimerEvent&)
{
    if (m_ProgressText == nullptr)
        return;
    wxString label = m_ProgressText->GetLabel();
    // The label runs through "Updating", "Updating.", "Updating.." and "Updating..." and then
    // starts again, which takes four ticks of 300 ms, or 1.2 seconds.
    if (label.EndsWith("..."))
        label.RemoveLast(3);
    else
        label += ".";
    m_ProgressText->SetLabel(label);
    // The width of the label changes with each tick, so its sizer has to place it again.
    if (m_ProgressText->GetContainingSizer())
        m_ProgressText->GetContainingSizer()->Layout();
}

// Collects one report per calendar and acts when the last one is in. With Home and Work pending, a
// failure from Home is only noted; when Work then succeeds, the editor is unlocked and stays open
// with a message naming Home.
void CDialogComponent::SetEventWritten(bool bSuccess, const wxString& strCalendar)
{
    CLog::DebugArgs("Event was written to calendar %s (status %i).", strCalendar, bSuccess ? 1 : 0);
    const auto pending = m_PendingCalendars.find(strCalendar);
    if (pending == m_PendingCalendars.end())
    {
        // A report the editor did not wait for (a save from the menu, a write it did not start)
        // changes nothing: the user may have typed since.
        CLog::WarningArgs("Calendar %s is not in the pending list.", strCalendar);
        return;
    }
    m_PendingCalendars.erase(pending);
    if (!bSuccess)
        m_FailedCalendars.insert(strCalendar);
    if (!m_PendingCalendars.empty())
        return;
    m_AnimTimer.Stop();
    if (m_ProgressText)
        m_ProgressText->SetLabel(wxString());
    for (wxWindow* part : {static_cast<wxWindow*>(m_CommonPanel), static_cast<wxWindow*>(m_AdditionalPanel),
                           static_cast<wxWindow*>(m_RecurrencePanel), static_cast<wxWindow*>(m_ButtonPanel)})
        if (part)
            part->Enable();
    EnableMenuItems();
    // Copied and reset before the editor may close, so that the menu origin applies to this one
    // save only.
    const bool fromMenu = m_SavedFromMenu;
    m_SavedFromMenu = false;
    if (m_FailedCalendars.empty())
    {
        // Everything is written, so OnClose below finds no changes and closes without a question.
        m_Modified = 0;
        if (!fromMenu)
        {
            wxCloseEvent close(wxEVT_CLOSE_WINDOW, GetId());
            close.SetCanVeto(true);
            OnClose(close);
        }
        return;
    }
    // Any calendar that failed keeps the editor open with the user's text, whatever the last
    // report said.
    m_Modified = MODIFIED_FIELDS;
    // The names are joined before the set is emptied, as the log line and the message both still
    // need them.
    const wxString failed = JoinNames(m_FailedCalendars);
    m_FailedCalendars.clear();
    CLog::WarningArgs("The item %s could not be written to %s", m_ID, failed);
    ShowInfoText(wxString::Format(_("The item could not be written to %s. Your changes are kept."), failed), false,
                 false);
}
