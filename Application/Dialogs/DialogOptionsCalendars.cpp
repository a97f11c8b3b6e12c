// The options dialog's Calendars page: the working list of calendars with add, remove,
// duplicate and move, the chosen calendar's settings grid, deleting its offline copy and
// authorising it with its service. Everything but those two acts on the working list, which OK
// stores.
#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>
#include <wx/xrc/xmlres.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/CalendarListBox.h"
#include "Application/Dialogs/CalendarSettingsGrid.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Dialogs/DialogOptions.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Dialogs/PropertyGrid.h"
#include "Application/Dialogs/WizardCalendar.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/CategoryManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// Puts the window in place of the placeholder with the id (when it sits in a sizer).
void ReplacePlaceholder(wxWindow* page, int id, wxWindow* replacement, int border)
{
    wxWindow* placeholder = page->FindWindow(id);
    wxSizer* sizer = placeholder ? placeholder->GetContainingSizer() : nullptr;
    if (!sizer)
        return;
    sizer->Detach(placeholder);
    placeholder->Destroy();
    sizer->Insert(0, replacement, 1, wxEXPAND | wxALL, border);
}

std::unique_ptr<CalendarItem> ItemFromHandler(CCalendarHandler* handler)
{
    auto item = std::make_unique<CalendarItem>();
    item->name = handler->GetName();
    item->handler = handler;
    item->enabled = handler->IsEnabled();
    item->readonly = handler->IsReadOnly();
    item->suppressAlarms = handler->GetSuppressAlarms();
    item->defaultAlarm = handler->GetDefaultAlarm();
    item->visualCategory = handler->GetVisualCategory();
    item->timeOffset = handler->GetTimeOffset();
    item->timeZone = handler->GetTimeZone();
    return item;
}
}   // namespace

wxPanel* CDialogOptions::CreateCalendarsPanel()
{
    wxPanel* page = CLayoutResources::With("options")->LoadPanel(this, "CalendarsPanel");
    if (!page)
    {
        CLog::Error("The dialog layout \"CalendarsPanel\" is missing");
        return nullptr;
    }
    m_CalendarsAdd = dynamic_cast<wxButton*>(page->FindWindow(1202));
    m_CalendarsRemove = dynamic_cast<wxButton*>(page->FindWindow(1203));
    m_CalendarsDuplicate = dynamic_cast<wxButton*>(page->FindWindow(1205));
    m_CalendarsUp = dynamic_cast<wxButton*>(page->FindWindow(1206));
    m_CalendarsDown = dynamic_cast<wxButton*>(page->FindWindow(1207));

    if (wxWindow* placeholder = page->FindWindow(1201))
    {
        m_CalendarsList = new CCalendarListBox(&m_CalendarArray, placeholder->GetParent(), 1201);
        ReplacePlaceholder(page, 1201, m_CalendarsList, 1);
    }
    for (auto [button, name, image, disabled] :
         {std::make_tuple(m_CalendarsUp, "arrow-up.png", &m_CalendarsUpImage, &m_CalendarsUpDisabledImage),
          std::make_tuple(m_CalendarsDown, "arrow-down.png", &m_CalendarsDownImage, &m_CalendarsDownDisabledImage)})
    {
        *image = CImageTools::LoadImageFromResources(name, false, false);
        if (!button || !image->IsOk())
            continue;   // the button keeps its caption alone
        *disabled = CImageTools::CopyImage(*image);
        CImageTools::ChangeImage(*disabled, 0, 0, 0, 0.5, 0);
        button->SetBitmap(wxBitmap(*image));
        button->SetBitmapDisabled(wxBitmap(*disabled));
    }
    if (wxWindow* placeholder = page->FindWindow(1204))
    {
        m_CalendarsPropertyGrid = new CPropertyGrid(placeholder->GetParent(), ID_CALENDAR_GRID, wxDefaultPosition,
                                                    wxDefaultSize, wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER | wxTAB_TRAVERSAL);
        ReplacePlaceholder(page, 1204, m_CalendarsPropertyGrid, 5);
        m_CalendarsPropertyGrid->Bind(wxEVT_PG_CHANGED, &CDialogOptions::OnCalendarsChangeProperty, this);
        m_CalendarsPropertyGrid->Bind(wxEVT_PG_CHANGING, [this](wxPropertyGridEvent& event) {
            wxString reason;
            if (event.GetPropertyName() == _("Default alarm (minutes)") &&
                !CCalendarSettingsGrid::ValidateDefaultAlarm(event.GetValue().GetString(), reason))
            {
                event.Veto();
                static_cast<CPropertyGrid*>(m_CalendarsPropertyGrid)->ShowValueError(reason);
            }
        });
    }

    CConfig* config = CAppContext::Get().GetConfig();
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    if (config)
    {
        for (const wxString& name : config->GetCalendars())
        {
            CCalendarHandler* handler = store ? store->FindHandler(name) : nullptr;
            if (!handler)
                continue;
            std::unique_ptr<CalendarItem> item = ItemFromHandler(handler);
            item->settings = handler->GetSettings(false);
            m_CalendarArray.push_back(std::move(item));
        }
        // A calendar whose source type is missing keeps its place, greyed and untouched.
        for (const UnloadedCalendar& unloaded : config->GetUnloadedCalendars())
        {
            auto item = std::make_unique<CalendarItem>();
            const CalendarEntry& entry = unloaded.entry;
            item->name = entry.name;
            item->plugin = entry.plugin;
            item->enabled = entry.enabled;
            item->readonly = entry.readonly;
            item->suppressAlarms = entry.suppressAlarms;
            item->defaultAlarm = entry.defaultAlarm;
            item->visualCategory = entry.visualCategory;
            item->timeOffset = entry.timeOffset;
            item->timeZone = entry.timeZone;
            item->inert = true;
            const size_t at = std::min(unloaded.position, m_CalendarArray.size());
            m_CalendarArray.insert(m_CalendarArray.begin() + static_cast<long>(at), std::move(item));
        }
        if (CCategoryManager* categories = CAppContext::Get().GetCategoryManager())
            m_CategoryTranslations = categories->GetAllCategories(*config, {});
    }
    if (m_CalendarsList)
    {
        m_CalendarsList->Update();
        m_CalendarsList->Bind(wxEVT_LISTBOX, &CDialogOptions::UpdateCalendarControlsHandler, this);
    }
    page->Bind(wxEVT_BUTTON, &CDialogOptions::OnCalendarsAdd, this, 1202);
    page->Bind(wxEVT_BUTTON, &CDialogOptions::OnCalendarsRemove, this, 1203);
    page->Bind(wxEVT_BUTTON, &CDialogOptions::OnCalendarsDuplicate, this, 1205);
    page->Bind(wxEVT_BUTTON, &CDialogOptions::OnCalendarsUp, this, 1206);
    page->Bind(wxEVT_BUTTON, &CDialogOptions::OnCalendarsDown, this, 1207);
    Bind(wxEVT_BUTTON, &CDialogOptions::OnCalendarsResetOffline, this, ID_RESET_OFFLINE);
    Bind(wxEVT_BUTTON, &CDialogOptions::OnCalendarsAuthenticate, this, ID_AUTHENTICATE);
    Bind(wxEVT_CUSTOM_EVENT, &CDialogOptions::OnCalendarsAuthCode, this, 2020);
    return page;
}

CalendarItem* CDialogOptions::GetSelectedCalendar() const
{
    if (!m_CalendarsList)
        return nullptr;
    const int selection = m_CalendarsList->GetSelection();
    if (selection < 0 || selection >= static_cast<int>(m_CalendarArray.size()))
        return nullptr;
    return m_CalendarArray[static_cast<size_t>(selection)].get();
}

void CDialogOptions::SelectCalendar(int index)
{
    if (!m_CalendarsList)
        return;
    m_CalendarsList->Update();
    m_CalendarsList->SetSelection(index);
}

bool CDialogOptions::HasCalendar(const CalendarItem* item) const
{
    for (const auto& entry : m_CalendarArray)
        if (entry.get() == item)
            return true;
    return false;
}

void CDialogOptions::DeleteCalendarItem(size_t index)
{
    CalendarItem* item = m_CalendarArray[index].get();
    if (item == m_AuthItem)
        m_AuthItem = nullptr;
    if (item->tempHandler)
        delete item->handler;
    m_CalendarArray.erase(m_CalendarArray.begin() + static_cast<long>(index));
}

void CDialogOptions::UpdateCalendarControlsHandler(wxCommandEvent&)
{
    UpdateCalendarControls();
}

void CDialogOptions::UpdateCalendarControls()
{
    if (!m_CalendarsList)
        return;
    if (m_CalendarArray.size() == 1)
        m_CalendarsList->SetSelection(0);
    CalendarItem* item = GetSelectedCalendar();
    const int selection = m_CalendarsList->GetSelection();
    const int count = static_cast<int>(m_CalendarArray.size());
    if (m_CalendarsAdd)
        m_CalendarsAdd->Enable();
    if (!item)
    {
        for (wxButton* button : {m_CalendarsRemove, m_CalendarsDuplicate, m_CalendarsUp, m_CalendarsDown})
            if (button)
                button->Disable();
        if (m_CalendarsPropertyGrid)
        {
            m_CalendarsPropertyGrid->Clear();
            m_CalendarsPropertyGrid->Disable();
        }
        m_ResetOfflineButton->Hide();
        m_AuthenticateButton->Hide();
        Layout();
        return;
    }
    // A calendar without its source type can be moved, never changed or removed.
    if (m_CalendarsRemove)
        m_CalendarsRemove->Enable(!item->inert);
    if (m_CalendarsDuplicate)
        m_CalendarsDuplicate->Enable(!item->inert && item->handler);
    if (m_CalendarsPropertyGrid)
    {
        m_CalendarsPropertyGrid->Enable(!item->inert);
        if (item->inert)
        {
            m_CalendarsPropertyGrid->Clear();
            m_CalendarsPropertyGrid->Append(new wxPropertyCategory(
                wxString::Format(_("The source type \"%s\" of this calendar is not available"), item->plugin)));
        }
        else
            CCalendarSettingsGrid::Fill(m_CalendarsPropertyGrid, *item, m_CategoryTranslations,
                                        (CUtil::GetHandlerEventFlags(item->handler) | CUtil::GetHandlerTaskFlags(item->handler)) &
                                            SUPPORT_TIMEZONE);
    }
    if (m_CalendarsUp)
        m_CalendarsUp->Enable(count > 1 && selection > 0);
    if (m_CalendarsDown)
        m_CalendarsDown->Enable(count > 1 && selection < count - 1);

    const wxString offline = item->handler && !item->inert ? item->handler->GetOfflineCopy() : wxString();
    m_ResetOfflineButton->Show(!offline.empty());
    m_ResetOfflineButton->Enable(!offline.empty() && wxFileExists(offline));
    const int flags = item->handler ? (CUtil::GetHandlerEventFlags(item->handler) | CUtil::GetHandlerTaskFlags(item->handler)) : 0;
    m_AuthenticateButton->Show(!item->inert && (flags & SUPPORT_AUTHORIZE));
    Layout();
}

void CDialogOptions::OnCalendarsChangeProperty(wxPropertyGridEvent& event)
{
    CalendarItem* item = GetSelectedCalendar();
    if (!item || item->inert || !event.GetProperty())
        return;
    m_CalendarsChanged = true;
    const bool rebuild =
        CCalendarSettingsGrid::Change(*item, event.GetPropertyName(), event.GetProperty()->GetValue(), m_CategoryTranslations);
    if (m_CalendarsList)
        m_CalendarsList->Refresh();   // the name greys when the calendar is switched off
    if (rebuild)
        CallAfter([this] { UpdateCalendarControls(); });
}

wxArrayString CDialogOptions::RemoveDeletedCalendars(const wxArrayString& names) const
{
    wxArrayString kept;
    for (const auto& item : m_CalendarArray)
        for (const wxString& name : names)
            if (item->name.IsSameAs(name, false))
            {
                kept.Add(name);
                break;
            }
    return kept;
}

namespace
{
// Asks for a calendar name until it is new and allowed; empty when the user gives up.
wxString AskCalendarName(wxWindow* parent, const CCalendarArray& calendars, wxString proposal)
{
    for (;;)
    {
        wxTextEntryDialog dialog(parent, _("Please enter a name for the calendar."),
                                 CWindowContext::TitleOf(_("Enter text")), proposal);
        dialog.Centre();
        if (dialog.ShowModal() != wxID_OK)
            return wxString();
        const wxString name = dialog.GetValue().Strip(wxString::both);
        proposal = name;
        if (name.empty())
            return wxString();
        if (name.Contains("/") || name.Contains(";"))
        {
            CDialogMessage::Error(parent, _("Illegal character!"),
                                  _("It's not allowed to use the '/' or ';' characters in the name."));
            return wxString();
        }
        bool used = false;
        for (const auto& item : calendars)
            used = used || item->name.IsSameAs(name, false);
        if (!used)
            return name;
        if (CDialogMessage::Information2(parent, _("Choose another name."),
                                         wxString::Format(_("A calendar called \"%s\" already exists."), name)) !=
            MESSAGE_BUTTON_OK)
            return wxString();
    }
}
}   // namespace

void CDialogOptions::OnCalendarsAdd(wxCommandEvent&)
{
    if (m_Wizard)
    {
        m_Wizard->Raise();
        return;
    }
    m_Wizard = new CWizardCalendar(this);
    m_Wizard->SetCalendars(m_CalendarArray);
    // The pages grow with the dialog's font.
    const double factor = std::max(1.0, GetFont().GetPixelSize().y / 13.0);
    const wxSize size = m_Wizard->GetPageSize();
    m_Wizard->SetPageSize(wxSize(static_cast<int>(size.x * factor), static_cast<int>(size.y * factor)));
    m_Wizard->Initialize();
    m_Wizard->Bind(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, &CDialogOptions::OnCalendarsWizardClose, this);
    m_Wizard->ShowWindowModal();
}

void CDialogOptions::OnCalendarsWizardClose(wxWindowModalDialogEvent& event)
{
    CWizardCalendar* wizard = m_Wizard;
    m_Wizard = nullptr;
    if (!wizard || m_Destroyed)
        return;
    wizard->AbandonAction();
    if (CCalendarHandler* handler = wizard->GetCalendarHandler())
    {
        if (event.GetReturnCode() == wxID_OK)
        {
            std::unique_ptr<CalendarItem> item = ItemFromHandler(handler);
            item->enabled = true;
            item->readonly = false;
            item->suppressAlarms = false;
            item->defaultAlarm.clear();
            item->visualCategory.clear();
            item->timeOffset = 0;
            item->timeZone.clear();
            item->tempHandler = true;
            item->settings = handler->GetSettings(true);
            m_CalendarArray.push_back(std::move(item));
            m_CalendarsChanged = true;
            SelectCalendar(static_cast<int>(m_CalendarArray.size()) - 1);
            UpdateCalendarControls();
        }
        else
            delete handler;
    }
    wizard->Destroy();
}

void CDialogOptions::OnCalendarsRemove(wxCommandEvent&)
{
    CalendarItem* item = GetSelectedCalendar();
    if (item && !item->inert)
    {
        if (m_CalendarsPropertyGrid)
            m_CalendarsPropertyGrid->Clear();
        DeleteCalendarItem(static_cast<size_t>(m_CalendarsList->GetSelection()));
        m_CalendarsChanged = true;
        m_CalendarsList->SetSelection(wxNOT_FOUND);
        m_CalendarsList->Update();
    }
    UpdateCalendarControls();
}

void CDialogOptions::OnCalendarsDuplicate(wxCommandEvent&)
{
    CalendarItem* item = GetSelectedCalendar();
    if (!item || item->inert || !item->handler)
        return;
    const wxString name =
        AskCalendarName(this, m_CalendarArray, wxString::Format(_("Copy of %s"), item->name));
    if (!name.empty())
    {
        CCalendarHandler* copy = item->handler->Duplicate();
        if (copy)
        {
            copy->SetName(name);
            auto duplicate = std::make_unique<CalendarItem>(*item);
            duplicate->name = name;
            duplicate->handler = copy;
            duplicate->tempHandler = true;
            duplicate->settings = copy->GetSettings(false);
            // The unsaved edits of the original carry over.
            if (duplicate->settings && item->settings)
                for (int i = 0; duplicate->settings[i] && item->settings[i]; ++i)
                    *duplicate->settings[i] = *item->settings[i];
            m_CalendarArray.push_back(std::move(duplicate));
            m_CalendarsChanged = true;
            SelectCalendar(static_cast<int>(m_CalendarArray.size()) - 1);
        }
    }
    UpdateCalendarControls();
}

void CDialogOptions::MoveCalendar(int by)
{
    if (!m_CalendarsList)
        return;
    const int from = m_CalendarsList->GetSelection();
    const int to = from + by;
    if (from >= 0 && to >= 0 && to < static_cast<int>(m_CalendarArray.size()))
    {
        std::swap(m_CalendarArray[static_cast<size_t>(from)], m_CalendarArray[static_cast<size_t>(to)]);
        SelectCalendar(to);
    }
    UpdateCalendarControls();
}

void CDialogOptions::OnCalendarsUp(wxCommandEvent&)
{
    MoveCalendar(-1);
}

void CDialogOptions::OnCalendarsDown(wxCommandEvent&)
{
    MoveCalendar(1);
}

void CDialogOptions::OnCalendarsResetOffline(wxCommandEvent&)
{
    CalendarItem* item = GetSelectedCalendar();
    if (!item || !item->handler || item->inert)
        return;
    const wxString offline = item->handler->GetOfflineCopy();
    if (offline.empty())
        return;
    if (wxFileExists(offline) && !wxRemoveFile(offline))
        CLog::ErrorArgs("Unable to delete the offline copy %s", offline);
    m_ResetOfflineButton->Enable(wxFileExists(offline));
}

void CDialogOptions::OnCalendarsAuthenticate(wxCommandEvent&)
{
    CalendarItem* item = GetSelectedCalendar();
    if (!item || !item->handler || item->inert)
        return;
    // The code the browser brings back belongs to this calendar, whatever is selected then.
    m_AuthItem = item;
    (void)item->handler->RunPreSettingsAction(true, this);
}

void CDialogOptions::OnCalendarsAuthCode(wxCommandEvent& event)
{
    CalendarItem* item = m_AuthItem;
    m_AuthItem = nullptr;
    if (!item || !HasCalendar(item))
    {
        CLog::Debug("An OAuth code arrived for a calendar that is no longer in the list; it is dropped");
        return;
    }
    const wxString code = event.GetString();
    if (code.empty())
    {
        CDialogMessage::Error(this, _("Authentication failure"),
                              _("The OAuth process failed. Toskavelin is unable to access your calendar data."));
        return;
    }
    CLog::Debug("OAuth Code received");
    item->handler->SetAuthCode(code);
    m_CalendarsChanged = true;
}
