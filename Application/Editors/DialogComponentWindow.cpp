// The editor window itself: its event table, the frame built from the three pages with the
// page column, the bottom row and the File menu, focus and keys, the information bars, the
// enabling of the commands, the change handlers and what the lists hold when it opens.
#include <algorithm>

#include <wx/bmpcbox.h>
#include <wx/accel.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/gbsizer.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wupdlock.h>
#include <wx/xrc/xmlres.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ContextMenu.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/BitmapPanel.h"
#include "Application/Dialogs/HoverButton.h"
#include "Application/Dialogs/HyperLink.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Windows/WindowBase.h"
#include "Plugins/Common/API.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CDialogComponent, wxFrame)
    EVT_BUTTON(CDialogComponent::ID_PAGE_GENERAL, CDialogComponent::OnChangePanel)
    EVT_BUTTON(CDialogComponent::ID_PAGE_ADDITIONAL, CDialogComponent::OnChangePanel)
    EVT_BUTTON(CDialogComponent::ID_PAGE_RECURRENCE, CDialogComponent::OnChangePanel)
    EVT_CLOSE(CDialogComponent::OnClose)
    EVT_DATE_CHANGED(1003, CDialogComponent::OnStartDateChanged)
    EVT_DATE_CHANGED(2003, CDialogComponent::OnStartDateChanged)
    EVT_DATE_CHANGED(1005, CDialogComponent::OnEndDateChanged)
    EVT_DATE_CHANGED(2005, CDialogComponent::OnEndDateChanged)
    EVT_COMBOBOX(1004, CDialogComponent::OnStartTimeChanged)
    EVT_COMBOBOX(2004, CDialogComponent::OnStartTimeChanged)
    EVT_COMBOBOX(1006, CDialogComponent::OnEndTimeChanged)
    EVT_COMBOBOX(2006, CDialogComponent::OnEndTimeChanged)
    EVT_BUTTON(1064, CDialogComponent::OnAddAlarm)
    EVT_BUTTON(2064, CDialogComponent::OnAddAlarm)
    EVT_BUTTON(1079, CDialogComponent::OnLinkDates)
    EVT_BUTTON(2079, CDialogComponent::OnLinkDates)
    EVT_TEXT(1000, CDialogComponent::OnFieldChanged)
    EVT_TEXT(2000, CDialogComponent::OnFieldChanged)
    EVT_TEXT(1001, CDialogComponent::OnFieldChanged)
    EVT_TEXT(2001, CDialogComponent::OnFieldChanged)
    EVT_TEXT(1059, CDialogComponent::OnFieldChanged)
    EVT_TEXT(2059, CDialogComponent::OnFieldChanged)
    EVT_TEXT(1012, CDialogComponent::OnFieldChanged)
    EVT_TEXT(2012, CDialogComponent::OnFieldChanged)
    EVT_CHOICE(1002, CDialogComponent::OnFieldChanged)
    EVT_CHOICE(2002, CDialogComponent::OnFieldChanged)
    EVT_CHECKBOX(1007, CDialogComponent::OnAllDay)
    EVT_CHECKBOX(2007, CDialogComponent::OnAllDay)
    EVT_BUTTON(1085, CDialogComponent::OnRemoveAttachment)
    EVT_BUTTON(2085, CDialogComponent::OnRemoveAttachment)
    EVT_BUTTON(CDialogComponent::ID_INFO_CLOSE, CDialogComponent::OnCloseInfoText)
    EVT_CHECKBOX(1017, CDialogComponent::UpdateControlsHandler)
    EVT_RADIOBUTTON(1033, CDialogComponent::UpdateControlsHandler)
    EVT_RADIOBUTTON(1034, CDialogComponent::UpdateControlsHandler)
    EVT_RADIOBUTTON(1036, CDialogComponent::UpdateControlsHandler)
    EVT_COMBOBOX(1019, CDialogComponent::UpdateControlsHandler)
    EVT_BUTTON(1040, CDialogComponent::OnExceptionAdd)
    EVT_BUTTON(1041, CDialogComponent::OnExceptionDelete)
    EVT_LISTBOX(1038, CDialogComponent::UpdateControlsHandler)
    EVT_TEXT(1018, CDialogComponent::OnFieldChanged)
    EVT_TEXT(1035, CDialogComponent::OnFieldChanged)
    EVT_CHECKBOX(1020, CDialogComponent::OnFieldChanged)
    EVT_CHECKBOX(1021, CDialogComponent::OnFieldChanged)
    EVT_CHECKBOX(1022, CDialogComponent::OnFieldChanged)
    EVT_CHECKBOX(1023, CDialogComponent::OnFieldChanged)
    EVT_CHECKBOX(1024, CDialogComponent::OnFieldChanged)
    EVT_CHECKBOX(1025, CDialogComponent::OnFieldChanged)
    EVT_CHECKBOX(1026, CDialogComponent::OnFieldChanged)
    EVT_RADIOBUTTON(1027, CDialogComponent::OnFieldChanged)
    EVT_RADIOBUTTON(1028, CDialogComponent::OnFieldChanged)
    EVT_RADIOBUTTON(1029, CDialogComponent::OnFieldChanged)
    EVT_RADIOBUTTON(1030, CDialogComponent::OnFieldChanged)
    EVT_RADIOBUTTON(1031, CDialogComponent::OnFieldChanged)
    EVT_RADIOBUTTON(1032, CDialogComponent::OnFieldChanged)
    EVT_DATE_CHANGED(1037, CDialogComponent::OnRecurrenceDateChanged)
    EVT_BUTTON(CDialogComponent::ID_OK, CDialogComponent::OnOK)
    EVT_BUTTON(CDialogComponent::ID_CANCEL, CDialogComponent::OnCancel)
    EVT_BUTTON(CDialogComponent::ID_DELETE, CDialogComponent::OnDelete)
    EVT_MENU(CDialogComponent::ID_MENU_CLOSE, CDialogComponent::OnCancel)
    EVT_MENU(CDialogComponent::ID_MENU_CLOSE_ACCEPT, CDialogComponent::OnOK)
    EVT_MENU(CDialogComponent::ID_MENU_DELETE, CDialogComponent::OnDelete)
    EVT_MENU(CDialogComponent::ID_MENU_PRINT, CDialogComponent::OnPrint)
    EVT_MENU(CDialogComponent::ID_MENU_SAVE_TEMPLATE, CDialogComponent::OnSaveTemplate)
    EVT_MENU(CDialogComponent::ID_MENU_DELETE_TEMPLATE, CDialogComponent::OnDeleteTemplate)
    EVT_MENU(CDialogComponent::ID_MENU_SET_TEMPLATE, CDialogComponent::OnSetTemplate)
    EVT_TEXT(1015, CDialogComponent::OnFieldChanged)
    EVT_TEXT(1013, CDialogComponent::OnCalendarChanged)
    EVT_COMBOBOX(1008, CDialogComponent::OnAlarmMethodChanged)
    EVT_COMBOBOX(1061, CDialogComponent::OnCalendarChanged)
    EVT_MENU_RANGE(700, 799, CDialogComponent::OnTemplate)
    EVT_CHAR_HOOK(CDialogComponent::OnCharHook)
    EVT_TIMER(CDialogComponent::ID_ANIM_TIMER, CDialogComponent::OnTimer)
    EVT_SHOW(CDialogComponent::OnShow)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// An image of the resource archive, scaled for the display; an empty image when it is missing.
wxImage ArchiveImage(const wxString& strName)
{
    return CImageTools::LoadImageFromResources(strName, false, false);
}

// The disabled look of an image: half as bright.
wxBitmap Disabled(const wxImage& image)
{
    if (!image.IsOk())
        return wxBitmap();
    // Copy gives the new image its own pixels. A plain assignment would share them with the
    // caller's image, which is still needed for the normal look.
    wxImage copy = image.Copy();
    CImageTools::ChangeImage(copy, 0, 0, 0, 0.5, 0);
    return wxBitmap(copy, 32);
}

// A missing image gives an empty bitmap, so callers test IsOk before they put it on a button.
wxBitmap BitmapOf(const wxImage& image)
{
    return image.IsOk() ? wxBitmap(image, 32) : wxBitmap();
}

// A control of another type counts as missing, just like an unknown id. A null parent is allowed
// too, so a page that did not load simply leaves its pointers null, and the rest of the class
// checks each one before use.
template <typename T> T* Find(wxWindow* parent, int id)
{
    return parent ? dynamic_cast<T*>(parent->FindWindow(id)) : nullptr;
}
}   // namespace

// Builds the window in a fixed order: pages and frame, then the pointers to the controls, then
// sizes, menus, lists and default values. The later steps work on those pointers, so a new step
// belongs after the lookup of the controls it uses.
void CDialogComponent::InitializeControls()
{
    SetMinSize(wxSize(570, 400));

    wxXmlResource* layouts = CLayoutResources::With("editors");
    m_CommonPanel = layouts->LoadPanel(this, "CommonPanel");
    m_AdditionalPanel = layouts->LoadPanel(this, "AdditionalPanel");
    m_RecurrencePanel = layouts->LoadPanel(this, "RecurrencePanel");
    if (m_CommonPanel == nullptr || m_AdditionalPanel == nullptr || m_RecurrencePanel == nullptr)
        CLog::Warning("The editor's pages are missing from the layout resources.");
    // Only the general page is visible at first, in step with general->SetActive() below.
    // OnChangePanel keeps to one visible page afterwards.
    if (m_AdditionalPanel)
        m_AdditionalPanel->Hide();
    if (m_RecurrencePanel)
        m_RecurrencePanel->Hide();

    // The page column.
    m_ButtonPanel = new CBitmapPanel(this, true, wxDefaultSize);
    m_ButtonPanel->SetCenterImage("button-settings-bg-normal.png");
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* general = new CHoverButton(_("General"), m_ButtonPanel, ID_PAGE_GENERAL, "button-editor-general",
                                     "button-settings-bg", false);
    auto* additional = new CHoverButton(_("Additional"), m_ButtonPanel, ID_PAGE_ADDITIONAL,
                                        "button-editor-additional", "button-settings-bg", false);
    auto* recurrence = new CHoverButton(_("Recurrence"), m_ButtonPanel, ID_PAGE_RECURRENCE,
                                        "button-editor-recurrence", "button-settings-bg", false);
    // It has neither caption nor icon, and with wxID_ANY no entry of the event table answers to
    // it.
    auto* filler = new CHoverButton(wxString(), m_ButtonPanel, wxID_ANY, wxString(), "button-settings-bg", true);
    buttons->Add(general, 0, wxEXPAND);
    buttons->Add(additional, 0, wxEXPAND);
    buttons->Add(recurrence, 0, wxEXPAND);
    // The column's own background goes on below the filler.
    buttons->Add(filler, 0, wxEXPAND);
    m_ButtonPanel->SetSizer(buttons);

    // The frame: the page column beside the pages and the bottom row.
    auto* frame = new wxBoxSizer(wxHORIZONTAL);
    auto* content = new wxBoxSizer(wxVERTICAL);
    frame->Add(m_ButtonPanel, 0, wxEXPAND);
    frame->Add(content, 1, wxEXPAND);
    // All three pages sit in the same sizer. A hidden page takes no room there, so showing one and
    // hiding the others swaps them in place. A page that failed to load is left out.
    for (wxPanel* page : {m_CommonPanel, m_AdditionalPanel, m_RecurrencePanel})
    {
        if (page)
            content->Add(page, 1, wxEXPAND | wxALL, 5);
    }
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    m_Delete = new wxButton(this, ID_DELETE, _("Delete"));
    m_Delete->Enable(m_DeleteEnabled);
    m_ProgressText = new wxStaticText(this, ID_PROGRESS_TEXT, wxString());
    auto* standard = new wxStdDialogButtonSizer();
    m_OK = new wxButton(this, ID_OK, _("OK"));
    standard->AddButton(m_OK);
    standard->AddButton(new wxButton(this, ID_CANCEL, _("Cancel")));
    // Realize arranges the buttons in the order usual on the platform, so it has to follow the
    // last AddButton.
    standard->Realize();
    bottom->Add(m_Delete, 0, wxALIGN_CENTER_VERTICAL);
    // The stretching space takes up the free width, which keeps Delete at the left edge and the
    // progress text and the buttons at the right.
    bottom->AddStretchSpacer(1);
    bottom->Add(m_ProgressText, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    bottom->Add(standard, 0, wxALIGN_CENTER_VERTICAL);
    content->Add(bottom, 0, wxEXPAND | wxALL, 10);
    SetSizer(frame);
    Layout();
    // This fits the window to the general page only, as the other two are hidden. FitToFields
    // corrects the size when the window is shown and when the page changes.
    Fit();
    general->SetActive();
    m_ButtonPanel->SetFocus();

    (void)ArrangeWidgets(additional);

    // Searched from the frame, so it does not matter which page holds these controls; hidden pages
    // are searched as well. The recurrence controls below are looked for in their own page only.
    m_CalendarLabel = Find<wxStaticText>(this, 1060);
    m_CalendarCombo = Find<wxComboBox>(this, 1061);
    m_CategoriesLabel = Find<wxStaticText>(this, 1066);
    m_CategoriesCombo = Find<wxBitmapComboBox>(this, 1067);
    m_Repeat = Find<wxCheckBox>(m_RecurrencePanel, 1017);
    m_RepeatNumber = Find<wxSpinCtrl>(m_RecurrencePanel, 1018);
    m_RepeatChoice = Find<wxComboBox>(m_RecurrencePanel, 1019);
    // Box 0 has the id 1026 and boxes 1 to 6 have 1020 to 1025, so the ids do not run in the order
    // of the array. The array index is the bit number in a template's weeklyDays, so this mapping
    // must stay as it is for saved templates to tick the right days.
    m_CheckWeekday[0] = Find<wxCheckBox>(m_RecurrencePanel, 1026);
    for (int i = 1; i < 7; ++i)
        m_CheckWeekday[i] = Find<wxCheckBox>(m_RecurrencePanel, 1019 + i);
    // Ids 1027 to 1032; the index is what a template stores as monthlySelection.
    for (int i = 0; i < 6; ++i)
        m_RadioMonth[i] = Find<wxRadioButton>(m_RecurrencePanel, 1027 + i);
    m_RepeatForever = Find<wxRadioButton>(m_RecurrencePanel, 1033);
    m_RepeatNumOfTimes = Find<wxRadioButton>(m_RecurrencePanel, 1034);
    m_NumOfTimes = Find<wxSpinCtrl>(m_RecurrencePanel, 1035);
    m_RepeatUntil = Find<wxRadioButton>(m_RecurrencePanel, 1036);
    m_UntilDate = Find<wxDatePickerCtrl>(m_RecurrencePanel, 1037);
    m_ExceptionDate = Find<wxDatePickerCtrl>(m_RecurrencePanel, 1039);
    m_ExceptionList = Find<wxListBox>(m_RecurrencePanel, 1038);
    m_ExceptionAdd = Find<wxButton>(m_RecurrencePanel, 1040);
    m_ExceptionDelete = Find<wxButton>(m_RecurrencePanel, 1041);

    CLog::DateTime(16, "Default start date", GetDateValue(m_StartDate), false);
    CLog::DateTime(16, "Default end date", GetDateValue(m_EndDate), false);

    // Once on the screen the boxes measure their frames too: the window is fitted again.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        // Handlers added with Bind run before the event table. Without Skip, OnShow would not be
        // called and the first field would not get the focus.
        event.Skip();
        if (event.IsShown())
            CallAfter([this] { FitToFields(); });
    });
    // Key events are not passed up to the parent window, so the handler has to be bound to the box
    // itself and not to the frame.
    if (m_Description)
        m_Description->Bind(wxEVT_KEY_DOWN, &CDialogComponent::OnDescriptionKey, this);
    if (m_StartTime && m_EndTime)
    {
        // Focus events do not travel up to the frame either, hence the binding to each box.
        m_StartTime->Bind(wxEVT_KILL_FOCUS, &CDialogComponent::OnKillFocusStartTime, this);
        m_EndTime->Bind(wxEVT_KILL_FOCUS, &CDialogComponent::OnKillFocusEndTime, this);
    }
    if (m_StartTime && m_EndTime && m_StartDate && m_EndDate)
    {
        // The widths follow the height of the box, and so the size of its font: a height of 24
        // gives 108 for the times and 132 for the dates. The minimum height of each control is
        // kept.
        const int height = m_StartTime->GetSize().y;
        const int timeWidth = static_cast<int>(4.5 * height);
        const int dateWidth = static_cast<int>(5.5 * height);
        for (wxWindow* box : {static_cast<wxWindow*>(m_StartTime), static_cast<wxWindow*>(m_EndTime)})
            box->SetMinSize(wxSize(timeWidth, box->GetMinSize().y));
        for (wxWindow* picker : {static_cast<wxWindow*>(m_StartDate), static_cast<wxWindow*>(m_EndDate)})
            picker->SetMinSize(wxSize(dateWidth, picker->GetMinSize().y));
    }
    // The button sizes are meant for a scale of 1. At 1.5 the alarm button becomes 54 by 48
    // instead of 36 by 32.
    const double scale = CUtil::GetDPIScale();
    if (m_AddAlarm)
    {
        // The shortcut named here is set up by the accelerator table at the end of this method;
        // the two have to agree.
        m_AddAlarm->SetToolTip(_("Add new alarm") + " (Ctrl-N)");
        m_AddAlarm->SetMinSize(wxSize(static_cast<int>(36 * scale), static_cast<int>(32 * scale)));
        m_AddAlarm->SetBackgroundColour(CWindowBase::IsDarkMode() ? wxColour(56, 56, 56) : *wxWHITE);
    }
    if (m_LinkDates)
    {
        m_LinkDates->SetToolTip(_("Link start and end dates"));
        m_LinkDates->SetMinSize(wxSize(static_cast<int>(25 * scale), static_cast<int>(60 * scale)));
        m_LinkDates->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    }
    if (m_StartTime && m_EndTime)
    {
        // Keeps both boxes from repainting for each added time. The locks end with this block,
        // which lets them paint again.
        wxWindowUpdateLocker lockStart(m_StartTime);
        wxWindowUpdateLocker lockEnd(m_EndTime);
        FillTimeList(m_StartTime);
        FillTimeList(m_EndTime);
    }
    // Enter now presses OK wherever the focused control does not use the key itself.
    SetDefaultItem(m_OK);

    // The menu bar with its first menu must exist by now, otherwise the commands are left out. The
    // text after \t is both shown as the shortcut and made to work by wxWidgets.
    if (wxMenu* file = GetFileMenu())
    {
        CContextMenu::AppendMenuItem(file, ID_MENU_SAVE, _("Save\tCtrl+S"), "disk.png", wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(file, ID_MENU_SAVE_AS_NEW, _("Save As New\tShift+Ctrl+S"), "disk_add.png",
                                     wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(file, ID_MENU_SAVE_TO_FILE, _("Save To File...\tAlt+Ctrl+S"), "disk.png",
                                     wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(file, ID_MENU_PRINT, _("Print...\tCtrl+P"), "printer.png", wxString(), false,
                                     nullptr);
        CContextMenu::AppendMenuItem(file, ID_MENU_DELETE, _("Delete\tCtrl+Delete"), "delete.png", wxString(), false,
                                     nullptr);
        file->AppendSeparator();
        CContextMenu::AppendMenuItem(file, ID_MENU_CLOSE_ACCEPT, _("Close && Accept\tCtrl+Enter"), "tick.png",
                                     wxString(), false, nullptr);
        CContextMenu::AppendMenuItem(file, ID_MENU_CLOSE, _("Close\tAlt-F4"), "cross.png", wxString(), false, nullptr);
        // Off until EnableMenuItems decides by the calendar, the write access and m_DeleteEnabled.
        file->Enable(ID_MENU_DELETE, false);
    }

    // The box is filled before its handlers are bound, so the filling does not arrive in
    // OnCategoryChanged as if the user had chosen something.
    FillCategories(m_CategoriesLabel, m_CategoriesCombo);
    if (m_CategoriesCombo)
    {
        m_CategoriesCombo->Bind(wxEVT_TEXT, &CDialogComponent::OnCategoryChanged, this);
        m_CategoriesCombo->Bind(wxEVT_COMBOBOX, &CDialogComponent::OnCategoryChanged, this);
    }
    Toskavelin_GetAllCategories(m_CategoryTranslations);
    if (m_Location)
        FillLocations();
    InitializeCompletion();
    // The pictures go onto buttons, so their pointers must be set before this call.
    LoadImages();

    if (m_RepeatNumber)
        m_RepeatNumber->SetValue("1");
    // Position 2 is the default only if the list has at least three entries.
    if (m_RepeatChoice && m_RepeatChoice->GetCount() > 2)
        m_RepeatChoice->SetSelection(2);
    if (m_RadioMonth[0])
        m_RadioMonth[0]->SetValue(true);
    if (m_RepeatForever)
        m_RepeatForever->SetValue(true);
    if (m_NumOfTimes)
        m_NumOfTimes->SetValue("1");

    FillCalendars();
    FindAndSetFocus(m_CommonPanel);

    // The link for adding is not part of the layout resource. It is created beside the delete
    // button and inserted at position 0, so it stands before it. Its event is bound here because
    // the event table has no entry for the id.
    if (m_AttachmentDelete && m_AttachmentDelete->GetContainingSizer())
    {
        auto* link = new CHyperLink(m_AttachmentDelete->GetParent(), ID_ATTACHMENT_ADD, _("Add..."), "save");
        m_AttachmentDelete->GetContainingSizer()->Insert(0, link, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        m_AttachmentAdd = link;
        Bind(wxEVT_BUTTON, &CDialogComponent::OnAddAttachment, this, ID_ATTACHMENT_ADD);
    }

    // Must come after the menu bar has its File menu: the Template menu is appended, and the
    // refresh expects to find it at position 1.
    RefreshTemplateMenu();
    // The timer sends its events to this window under this id, which is how they reach OnTimer
    // through the event table.
    m_AnimTimer.SetOwner(this, ID_ANIM_TIMER);

    if (m_AddAlarm)
    {
        // The id is taken from the button and not written as a number, since the event table knows
        // two ids for OnAddAlarm, 1064 and 2064.
        wxAcceleratorEntry entry(wxACCEL_CTRL, 'N', m_AddAlarm->GetId());
        // Setting a table replaces the one before it, so a further shortcut has to go into the
        // same table as this entry.
        SetAcceleratorTable(wxAcceleratorTable(1, &entry));
    }
    if (m_AttachmentLabel)
    {
        // A grid bag sizer gives empty cells a size of their own by default. With zero, rows and
        // columns without a visible control add no height or width.
        if (auto* grid = dynamic_cast<wxGridBagSizer*>(m_AttachmentLabel->GetContainingSizer()))
            grid->SetEmptyCellSize(wxSize(0, 0));
    }
}

// File is found by its position, not by its title, which is translated. Null if there is no menu
// bar or no menu in it, so callers have to check.
wxMenu* CDialogComponent::GetFileMenu() const
{
    wxMenuBar* bar = GetMenuBar();
    return bar && bar->GetMenuCount() > 0 ? bar->GetMenu(0) : nullptr;
}

// Keeps the bitmaps in members, because some are needed again later: ShowInfoText puts the remove
// picture on its close button. A missing picture leaves most buttons as they are.
void CDialogComponent::LoadImages()
{
    const wxImage speaker = ArchiveImage("speaker.png");
    m_SpeakerBitmap = BitmapOf(speaker);
    m_SpeakerDisabledBitmap = Disabled(speaker);

    const wxImage addAlarm = ArchiveImage(CWindowBase::IsDarkMode() ? "add-alarm-dark.png" : "add-alarm.png");
    // Without the picture the button keeps the look it has from the layout, and both alarm bitmaps
    // stay unset.
    if (addAlarm.IsOk() && m_AddAlarm)
    {
        m_AddAlarmBitmap = BitmapOf(addAlarm);
        m_AddAlarmDisabledBitmap = Disabled(addAlarm);
        m_AddAlarm->SetBitmap(m_AddAlarmBitmap);
        m_AddAlarm->SetBitmapDisabled(m_AddAlarmDisabledBitmap);
    }
    if (m_LinkDates)
    {
        m_LinkClosedBitmap = BitmapOf(ArchiveImage("link-closed.png"));
        m_LinkOpenBitmap = BitmapOf(ArchiveImage("link-open.png"));
        if (m_LinkClosedBitmap.IsOk())
            m_LinkDates->SetBitmap(m_DatesLinked ? m_LinkClosedBitmap : m_LinkOpenBitmap);
    }
    // Loaded even if there is no attachment button, as ShowInfoText uses it too.
    m_RemoveBitmap = BitmapOf(ArchiveImage("remove.png"));
    if (auto* remove = dynamic_cast<wxButton*>(m_AttachmentDelete); remove && m_RemoveBitmap.IsOk())
        remove->SetBitmap(m_RemoveBitmap);
}

// Returns the names of earlier locations from one of two settings. The counted list alternates
// name and count: "Office;3;Home;1" gives Office and Home. If it is empty or has an odd number of
// parts it cannot be split into pairs, and the plain list is used instead.
wxArrayString CDialogComponent::GetLocationHistory(const CConfig& config)
{
    const wxArrayString counted = CUtil::ParseStrings(config.PreviousLocationsWithCount.GetValue(), ";", false);
    wxArrayString names;
    if (counted.empty() || counted.size() % 2 != 0)
        names = CUtil::ParseStrings(config.PreviousLocations.GetValue(), ";", false);
    else
    {
        // Steps by two to skip the counts. The even size checked above means that each name has
        // its partner.
        for (size_t i = 0; i < counted.size(); i += 2)
            names.Add(counted[i]);
    }
    // Mode 2 sorts by name; any other mode keeps the order of the settings.
    if (config.PreviousLocationMode == 2)
        names.Sort();
    return names;
}

void CDialogComponent::FillLocations()
{
    const CConfig* config = CAppContext::Get().GetConfig();
    if (m_Location == nullptr || config == nullptr)
        return;
    // Filling the box is no change of the user's.
    const int modified = m_Modified;
    m_Location->Append(GetLocationHistory(*config));
    m_Modified = modified;
}

// Fills the calendar box and picks the entry shown in it: first the calendar from the settings,
// then the single suitable one, and at last the first in the list.
void CDialogComponent::FillCalendars()
{
    CAppContext& app = CAppContext::Get();
    const CConfig* config = app.GetConfig();
    CCalendarManager* store = app.GetCalendarManager();
    wxString choice = FilterCalendars(config ? config->SelectedCalendars.GetValue() : wxString());
    // The search runs only if the settings name no calendar that passes the filter for this
    // editor.
    if (choice.empty() && config && store)
    {
        // Exactly one suitable calendar is chosen by itself; with two or more none is.
        for (const wxString& name : const_cast<CConfig*>(config)->GetCalendars())
        {
            // A calendar counts as suitable when its handler exists, is enabled and accepts the
            // flags for this kind of component.
            CCalendarHandler* handler = store->FindHandler(name);
            if (handler == nullptr || !handler->IsEnabled() ||
                !handler->IsValidCalendar(CUtil::GetHandlerFlags(handler, m_Todo), m_HandlerCheckFlags))
                continue;
            // A second match ends the search with nothing chosen. If A and C fit but B does not, A
            // is taken first, B is skipped, and C clears the choice again.
            if (!choice.empty())
            {
                choice.clear();
                break;
            }
            choice = name;
        }
    }
    // The box holds one calendar while the setting may list several: "Home;Work" becomes "Home". A
    // name without a semicolon stays whole.
    choice = choice.BeforeFirst(';');
    if (m_CalendarCombo == nullptr)
        return;
    // Emptied first, so that a repeated call does not list the calendars twice.
    m_CalendarCombo->Clear();
    const wxArrayString names = GetEnabledCalendars();
    m_CalendarCombo->Append(names);
    // Position 0 is the fallback. It is used when the choice is empty, as with two suitable
    // calendars, and when the chosen name is not among the enabled ones.
    int selection = 0;
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (names[i] == choice)
            selection = static_cast<int>(i);
    }
    if (!names.empty())
        m_CalendarCombo->SetSelection(selection);
}

// Gives the focus to the first direct child that is shown and is not a label; controls deeper
// inside are not considered. The order of the children is normally that of their creation, so the
// layout decides which field comes first.
void CDialogComponent::FindAndSetFocus(wxWindow* pPanel)
{
    if (pPanel == nullptr)
        return;
    for (wxWindow* child : pPanel->GetChildren())
    {
        if (child->IsShown() && dynamic_cast<wxStaticText*>(child) == nullptr)
        {
            child->SetFocus();
            return;
        }
    }
}

namespace
{
// The whole text of an information bar, kept with its label while the label is wrapped.
class CBarText : public wxClientData
{
public:
    // As wxClientData the object belongs to the label once set: the label deletes it when another
    // one replaces it or when the label itself is destroyed. It must not be deleted elsewhere.
    explicit CBarText(const wxString& text) : m_Text(text) {}
    wxString m_Text;
    int m_Width = -1;         // the width the label was last wrapped at
    bool m_Wrapping = false;  // wrapping resizes the label to its lines: not a new width
};

// Wraps the bar's text at the width the bar gives it, once per width; whether the label
// changed.
bool WrapBarText(wxStaticText* pText)
{
    // The cast relies on SetWrappedText being the one that sets the label's client object. A label
    // that never went through it has none, and nothing is done.
    auto* whole = static_cast<CBarText*>(pText->GetClientObject());
    const int width = pText->GetClientSize().x;
    // The width is 0 or less before the first layout. The wrapping flag stops the nested call:
    // SetLabel and Wrap can resize the label, which leads through the size handler back to this
    // function.
    if (whole == nullptr || whole->m_Wrapping || width <= 0 || width == whole->m_Width)
        return false;
    whole->m_Width = width;
    whole->m_Wrapping = true;
    const wxString before = pText->GetLabel();
    // The whole text goes back in first. Wrap puts line breaks into the label, and those of a
    // narrow width would remain when the bar gets wider.
    pText->SetLabel(whole->m_Text);
    pText->Wrap(width);
    whole->m_Wrapping = false;
    // Only a real change is reported. If the text fits on one line at 300 and at 200, the answer
    // is false, and the size handler asks for no new layout.
    return pText->GetLabel() != before;
}
}   // namespace

// Sets a text that follows the width of its bar. The missing client object marks the first call,
// so the size handler is bound once per label however often the text changes.
void CDialogComponent::SetWrappedText(wxStaticText* pText, const wxString& strText)
{
    if (pText->GetClientObject() == nullptr)
    {
        // The text's own length never widens the window: the bar gives it the room there is
        // and the text takes as many lines as it needs.
        pText->SetMinSize(wxSize(pText->FromDIP(120), -1));
        // The size event arrives in the middle of a layout, so the next layout is put off with
        // CallAfter. It is the page, two levels up, that must be arranged again, because more
        // lines make the bar higher and move what is below it. The call is queued on the label and
        // is dropped if the label is destroyed first.
        pText->Bind(wxEVT_SIZE, [pText](wxSizeEvent& event) {
            event.Skip();
            if (WrapBarText(pText))
                pText->CallAfter([pText] {
                    if (wxWindow* page = pText->GetParent() ? pText->GetParent()->GetParent() : nullptr)
                        page->Layout();
                });
        });
    }
    // The new object starts with the width -1, so the new text is wrapped even at an unchanged
    // width. It has to be set before WrapBarText, which reads the text from it.
    pText->SetClientObject(new CBarText(strText));
    pText->SetLabel(strText);
    (void)WrapBarText(pText);
}

// Shows a text in the bar of the recurrence page or in the other bar; an empty text hides the bar.
// Nothing is shown unless the panel, the picture and the label are all found.
void CDialogComponent::ShowInfoText(const wxString& strText, bool bRecurrence, bool close)
{
    const int panelId = bRecurrence ? 1068 : 1071;
    wxWindow* panel = FindWindow(panelId);
    auto* image = dynamic_cast<wxStaticBitmap*>(FindWindow(bRecurrence ? 1070 : 1073));
    auto* text = dynamic_cast<wxStaticText*>(FindWindow(bRecurrence ? 1069 : 1072));
    // Only the bar outside the recurrence page has a close button, so close has no effect for the
    // other.
    auto* closeButton = bRecurrence ? nullptr : dynamic_cast<wxButton*>(FindWindow(ID_INFO_CLOSE));
    if (panel && image && text)
    {
        if (CWindowBase::IsDarkMode())
        {
            panel->SetBackgroundColour(wxColour(0, 0, 0));
            text->SetBackgroundColour(wxColour(0, 0, 0));
        }
        panel->Show(!strText.empty());
        SetWrappedText(text, strText);
        // The layout gives a newly shown bar its width. If that differs from the width used so
        // far, the label's size handler wraps the text again.
        if (panel->GetParent())
            panel->GetParent()->Layout();
        // The picture is loaded once; later calls find it in place.
        if (!image->GetBitmap().IsOk())
            image->SetBitmap(BitmapOf(ArchiveImage("icons/information.png")));
    }
    if (closeButton)
    {
        if (m_RemoveBitmap.IsOk())
            closeButton->SetBitmap(m_RemoveBitmap);
        closeButton->Show(close);
    }
}

// The same conditions that enable OK in EnableMenuItems, except that a save in progress is not
// considered here. A new condition belongs in both.
bool CDialogComponent::CanSave() const
{
    return !GetSelectedCalendars().empty() && !m_ReadOnlyComponent && !m_InvalidDate;
}

// Takes the state of the commands from the chosen calendar, the write access and the validity of
// the dates. With a read-only component, a calendar and valid dates, Save, Delete and Close &&
// Accept are off, while Save As New and Save To File stay on.
void CDialogComponent::EnableMenuItems()
{
    const bool chosen = !GetSelectedCalendars().empty();
    const bool writable = chosen && !m_ReadOnlyComponent;
    if (m_Delete)
        m_Delete->Enable(writable && m_DeleteEnabled);
    if (m_OK)
        m_OK->Enable(writable && !m_InvalidDate && !m_IsSaving);
    wxMenu* file = GetFileMenu();
    if (file == nullptr)
        return;
    const auto enable = [file](int id, bool on) {
        // wxMenu::Enable raises an assertion for an id that is not in the menu, so the item is
        // looked up first.
        if (file->FindItem(id))
            file->Enable(id, on);
    };
    enable(ID_MENU_DELETE, writable && m_DeleteEnabled);
    enable(ID_MENU_SAVE, writable && !m_InvalidDate);
    enable(ID_MENU_SAVE_AS_NEW, chosen && !m_InvalidDate);
    // Writing to a file needs neither a calendar nor write access, only valid dates.
    enable(ID_MENU_SAVE_TO_FILE, !m_InvalidDate);
    enable(ID_MENU_CLOSE_ACCEPT, writable && !m_InvalidDate);
}

void CDialogComponent::OnShow(wxShowEvent& event)
{
    // The event also comes when the window is hidden, and then the focus is left alone.
    if (event.IsShown())
        FindAndSetFocus(m_CommonPanel);
    event.Skip();
}

// The id of the pressed button decides: the page that belongs to it is shown and the other two are
// hidden.
void CDialogComponent::OnChangePanel(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (m_CommonPanel)
        m_CommonPanel->Show(id == ID_PAGE_GENERAL);
    if (m_AdditionalPanel)
        m_AdditionalPanel->Show(id == ID_PAGE_ADDITIONAL);
    if (m_RecurrencePanel)
        m_RecurrencePanel->Show(id == ID_PAGE_RECURRENCE);
    // On the first two pages the first usable field gets the focus; on the recurrence page it is
    // the repeat box directly.
    if (id == ID_PAGE_GENERAL)
        FindAndSetFocus(m_CommonPanel);
    else if (id == ID_PAGE_ADDITIONAL)
        FindAndSetFocus(m_AdditionalPanel);
    else if (m_Repeat)
        m_Repeat->SetFocus();
    // Show and Hide do not rearrange the sizer by themselves. Without this the new page would keep
    // its old place and size.
    Layout();
    // The window was made for the page shown first; another may need more room (an alarm row).
    FitToFields();
    // Boxes measure their frames only once they have been given their place.
    CallAfter([this] { FitToFields(); });
}

// Sees the keys before the focused control does. Escape is handled like closing the window, and
// all other keys must be skipped, or none could be typed into the fields.
void CDialogComponent::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
    {
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, GetId());
        close.SetEventObject(this);
        // Lets OnClose refuse, so that the window can stay open after Escape.
        close.SetCanVeto(true);
        OnClose(close);
        return;
    }
    event.Skip();
}

void CDialogComponent::OnDescriptionKey(wxKeyEvent& event)
{
    // Selects the whole description on Ctrl+A. Alt is excluded because Windows reports AltGr as
    // Ctrl and Alt together, and such a key may stand for a character to be typed.
    if ((event.GetKeyCode() == 'A' || event.GetKeyCode() == 'a') && event.ControlDown() && !event.AltDown())
    {
        if (m_Description)
            m_Description->SelectAll();
        // Returns without Skip, so the box does not handle the key a second time.
        return;
    }
    event.Skip();
}

void CDialogComponent::OnFieldChanged(wxCommandEvent&)
{
    // The flags are bits and are added with |=, so a change of the calendar noted earlier stays on
    // record beside this one.
    m_Modified |= MODIFIED_FIELDS;
}

// Has a bit of its own because CreateTemplate stores the calendar only if this one is set. The
// controls are updated as well, since the chosen calendar decides what can be saved.
void CDialogComponent::OnCalendarChanged(wxCommandEvent&)
{
    m_Modified |= MODIFIED_CALENDAR;
    UpdateControls();
}

// A date picker sends a wxDateEvent, so it needs a handler with this signature and cannot share
// OnFieldChanged.
void CDialogComponent::OnRecurrenceDateChanged(wxDateEvent&)
{
    m_Modified |= MODIFIED_FIELDS;
}

// For controls on which the state of others depends, such as the repeat box; a plain field goes to
// OnFieldChanged and causes no update.
void CDialogComponent::UpdateControlsHandler(wxCommandEvent&)
{
    m_Modified |= MODIFIED_FIELDS;
    UpdateControls();
}

// Closing the bar turns the tip off in the settings and saves them at once. It is no change to the
// component, so m_Modified is left as it is.
void CDialogComponent::OnCloseInfoText(wxCommandEvent&)
{
    if (CConfig* config = CAppContext::Get().GetConfig())
    {
        config->ShowCustomizeTip = false;
        config->Save(false);
    }
    // Runs even without settings, so the window is brought up to date in either case.
    UpdateControls();
}
