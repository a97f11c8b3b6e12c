/*
 * Lets the user tick fields of several selected events or tasks, enter one new value for each and
 * apply them together. Each field is a row of a check box and a panel; the tick enables the panel,
 * and UpdateControls works out the finer states from the controls' current values. The constructor
 * loads the layout, finds the controls by name and pairs up the rows before anything reads them.
 * What the calendars behind the items support decides which rows can be ticked and how many alarms
 * fit. After the confirmation, GetChange turns the controls into a CBulkChange, which is applied
 * to the items by their identifiers.
 */
#include "Application/Manager/DialogBulkChange.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Windows/WindowBase.h"
#include "Application/Windows/WindowContext.h"

namespace
{
constexpr int c_IdOK = 5100;
constexpr int c_IdCancel = 5101;
constexpr int c_IdYes = 5103;
constexpr int c_IdType = 2000;
constexpr int c_IdTimeType = 2005;
constexpr int c_IdStatus = 2010;
constexpr int c_IdAddAlarm = 2113;
constexpr int c_IdRepeat = 2115;
constexpr int c_IdStartRadios[] = {2106, 2206, 2306};
constexpr int c_IdEndRadios[] = {2107, 2207, 2307};
constexpr int c_IdRepeatRadios[] = {2215, 2315, 2415};
// One binding for each of these two ids serves all alarm rows, so the handlers tell the rows apart
// by the event's object, not by the id.
constexpr int c_IdAlarmRemove = 1065;
constexpr int c_IdAlarmSound = 1011;
constexpr int c_ProgressChoice = 2;   // the status "in process"

// The bit that withdraws a row's field, by row; 0 for the rows every calendar has.
constexpr int c_RowBits[CBulkChange::CONTROL_LAST] = {
    0, 0, SUPPORT_NO_LOCATION, SUPPORT_NO_URL, SUPPORT_NO_CLASS, 0, SUPPORT_NO_START, 0,
    SUPPORT_NO_SHOW_IN_CALENDAR, SUPPORT_NO_PRIORITY, 0, SUPPORT_NO_BUSY, SUPPORT_NO_DESCRIPTION,
    SUPPORT_NO_ALARMS, SUPPORT_NO_CATEGORIES, SUPPORT_NO_RECURRENCE};

// Can be null; both callers test it.
CCalendarManager* Store()
{
    return CAppContext::Get().GetCalendarManager();
}

// Looks below the given parent and gives null, with a warning in the log, when the name is missing
// or belongs to another kind of control. The dialog then works without that control, which is why
// its users test for null.
template <typename T> T* Named(wxWindow* parent, const char* name)
{
    T* control = dynamic_cast<T*>(wxWindow::FindWindowByName(name, parent));
    if (!control)
        CLog::WarningArgs("The bulk change layout has no control %hs", name);
    return control;
}

wxImage ArchiveImage(const wxString& name)
{
    return CImageTools::LoadImageFromResources(name, false, false);
}

wxImage Dimmed(const wxImage& image)
{
    if (!image.IsOk())
        return wxImage();
    // A wxImage assignment shares the pixels, so a real copy is dimmed; the source image is still
    // needed at full strength.
    wxImage copy = image.Copy();
    CImageTools::ChangeImage(copy, 0, 0, 0, 0.5, 0);
    return copy;
}

// Accepts a null control, so that UpdateControls need not test each one that the layout may lack.
template <typename T> void EnableIf(T* control, bool enable)
{
    if (control)
        control->Enable(enable);
}

bool Ticked(const wxRadioButton* radio)
{
    return radio && radio->GetValue();
}

// A missing choice counts as its first entry, 0. An existing one with nothing selected gives
// wxNOT_FOUND, which is -1.
int Selection(const wxChoice* choice)
{
    return choice ? choice->GetSelection() : 0;
}

wxString TextOf(const wxTextCtrl* text)
{
    return text ? text->GetValue() : wxString();
}
}   // namespace

// Just the buttons with fixed ids and the window's close are caught here. The other controls get
// their ids and handlers at run time, in FindAllControls and FillControlLists.
wxBEGIN_EVENT_TABLE(CDialogBulkChange, wxDialog)
    EVT_BUTTON(c_IdOK, CDialogBulkChange::OnOK)
    EVT_BUTTON(c_IdCancel, CDialogBulkChange::OnCancel)
    EVT_CLOSE(CDialogBulkChange::OnClose)
wxEND_EVENT_TABLE()

CDialogBulkChange::CDialogBulkChange(wxWindow* pParent, CComponentArray arrayComponents, bool bEvents)
    : m_OriginallyForEvents(bEvents), m_Components(std::move(arrayComponents))
{
    // A failed load is logged and construction goes on; the controls are then not found, and the
    // code below copes with null pointers.
    if (!CLayoutResources::With("bulkchange")->LoadDialog(this, pParent, "BulkChange"))
        CLog::Warning("The bulk change dialog is missing from the layout resources.");
    const int count = static_cast<int>(m_Components.size());
    SetTitle(CWindowContext::TitleOf(_("Change Fields")) + " .:. " +
             wxString::Format(bEvents ? _("%i events selected") : _("%i tasks selected"), count));
    const double scale = CUtil::GetDPIScale();
    SetMinSize(wxSize(static_cast<int>(600 * scale), static_cast<int>(300 * scale)));
    SetSize(wxSize(static_cast<int>(600 * scale), static_cast<int>(500 * scale)));
    // The rows lie in the sizer of the scrolled window. FillControlLists takes check boxes and
    // panels from it, so without this window no row is found.
    if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(FindWindowByName("m_scrolledWindow", this)))
    {
        scrolled->SetScrollRate(0, 5);
        m_MainSizer = scrolled->GetSizer();
    }
    if (CCalendarManager* store = Store())
        m_CategoryTranslations = store->GetCategoryTable();
    // Collects each calendar handler once, however many items it holds. IsGoogleCalendar relies on
    // this when it takes a list of one to mean a single calendar, and the flag tests run once per
    // calendar rather than once per item.
    for (CalendarComponent* item : m_Components)
        if (item)
            for (CCalendarHandler* handler : item->handlers)
                if (handler && std::find(m_Handlers.begin(), m_Handlers.end(), handler) == m_Handlers.end())
                    m_Handlers.push_back(handler);
    // Escape acts as the Cancel button, so it goes through OnCancel, which saves the window
    // position.
    SetEscapeId(c_IdCancel);
    SetAffirmativeId(c_IdOK);

    // The order matters: FillControlLists fills the lists found here and pairs the rows' check
    // boxes with their panels, and the two updates after it read both.
    FindAllControls();
    FillControlLists();
    UpdateControls();
    UpdateEnabledStates();
    if (m_ChoiceType)
        m_ChoiceType->SetSelection(bEvents ? 0 : 1);
    SetControlVisibility(bEvents);
    RefreshScrollView();
    CUtil::PlaceDialog(this, "Dialog", "BulkChange", 0, wxSize(500, 500), false);
}

// The dialog owns the alarm records from the moment OnAddAlarm stores them.
CDialogBulkChange::~CDialogBulkChange()
{
    for (AlarmControl* alarm : m_Alarms)
        delete alarm;   // the toolkit destroys the rows' windows with the dialog
}

void CDialogBulkChange::FindAllControls()
{
    m_ChoiceType = Named<wxChoice>(this, "m_choiceType");
    m_ChoiceTimeType = Named<wxChoice>(this, "m_choiceTimeType");
    m_TextCtrlSummary = Named<wxTextCtrl>(this, "m_textCtrlSummary");
    m_TextCtrlLocation = Named<wxTextCtrl>(this, "m_textCtrlLocation");
    m_TextCtrlUrl = Named<wxTextCtrl>(this, "m_textCtrlUrl");
    m_ChoiceClass = Named<wxChoice>(this, "m_choiceClass");
    m_CheckBoxShowInCalendar = Named<wxCheckBox>(this, "m_checkBoxShowInCalendar");
    m_ChoiceFreeBusy = Named<wxChoice>(this, "m_choiceFreeBusy");
    m_ChoicePriority = Named<wxChoice>(this, "m_choicePriority");
    m_RadioStartAbsolute = Named<wxRadioButton>(this, "m_radioStartAbsolute");
    m_RadioStartRelative = Named<wxRadioButton>(this, "m_radioStartRelative");
    m_RadioStartRemove = Named<wxRadioButton>(this, "m_radioStartRemove");
    m_ChoiceStart = Named<wxChoice>(this, "m_choiceStart");
    m_DatePickerStart = Named<wxDatePickerCtrl>(this, "m_datePickerStart");
    m_ComboBoxStartTimeHours = Named<wxComboBox>(this, "m_comboBoxStartTimeHours");
    m_SpinCtrlStart = Named<wxSpinCtrl>(this, "m_spinCtrlStart");
    m_RadioEndAbsolute = Named<wxRadioButton>(this, "m_radioEndAbsolute");
    m_RadioEndRelative = Named<wxRadioButton>(this, "m_radioEndRelative");
    m_RadioEndRemove = Named<wxRadioButton>(this, "m_radioEndRemove");
    m_ChoiceEnd = Named<wxChoice>(this, "m_choiceEnd");
    m_DatePickerEnd = Named<wxDatePickerCtrl>(this, "m_datePickerEnd");
    m_ComboBoxEndTimeHours = Named<wxComboBox>(this, "m_comboBoxEndTimeHours");
    m_SpinCtrlEnd = Named<wxSpinCtrl>(this, "m_spinCtrlEnd");
    m_ChoiceStatus = Named<wxChoice>(this, "m_choiceStatus");
    m_LabelProgress = Named<wxStaticText>(this, "m_labelProgress");
    m_ComboBoxProgress = Named<wxComboBox>(this, "m_comboBoxProgress");
    m_TextCtrlDescription = Named<wxTextCtrl>(this, "m_textCtrlDescription");
    m_ComboBoxCategories = Named<wxBitmapComboBox>(this, "m_comboBoxCategories");
    m_CheckBoxRepeatEvery = Named<wxCheckBox>(this, "m_checkBoxRepeatEvery");
    m_SpinCtrlInterval = Named<wxSpinCtrl>(this, "m_spinCtrlInterval");
    m_ChoiceRecurrence = Named<wxChoice>(this, "m_choiceRecurrence");
    m_RadioButtonForever = Named<wxRadioButton>(this, "m_radioButtonForever");
    m_RadioButtonNumber = Named<wxRadioButton>(this, "m_radioButtonNumber");
    m_RadioButtonUntil = Named<wxRadioButton>(this, "m_radioButtonUntil");
    m_SpinCtrlNumber = Named<wxSpinCtrl>(this, "m_spinCtrlNumber");
    m_DatePickerUntil = Named<wxDatePickerCtrl>(this, "m_datePickerUntil");

    // Gives a control its id and binds the handler on the dialog, which the control's command
    // events reach by travelling up through its parents. A control the layout lacks is passed
    // over.
    const auto wire = [this](wxWindow* control, int id, const auto& type, auto handler) {
        if (!control)
            return;
        control->SetId(id);
        Bind(type, handler, this, id);
    };
    wire(m_ChoiceType, c_IdType, wxEVT_CHOICE, &CDialogBulkChange::OnTypeChoiseSelected);
    wire(m_ChoiceTimeType, c_IdTimeType, wxEVT_CHOICE, &CDialogBulkChange::OnUpdateControls);
    wire(m_ChoiceStatus, c_IdStatus, wxEVT_CHOICE, &CDialogBulkChange::OnUpdateControls);
    wire(m_CheckBoxRepeatEvery, c_IdRepeat, wxEVT_CHECKBOX, &CDialogBulkChange::OnUpdateControls);
    // These arrays run parallel to the id arrays at the top, entry by entry. All three buttons of
    // a group are bound because the event comes from the button that becomes ticked, not from the
    // one that loses its tick.
    wxRadioButton* const startRadios[] = {m_RadioStartAbsolute, m_RadioStartRelative, m_RadioStartRemove};
    wxRadioButton* const endRadios[] = {m_RadioEndAbsolute, m_RadioEndRelative, m_RadioEndRemove};
    wxRadioButton* const repeatRadios[] = {m_RadioButtonForever, m_RadioButtonNumber, m_RadioButtonUntil};
    for (size_t i = 0; i < 3; ++i)
    {
        wire(startRadios[i], c_IdStartRadios[i], wxEVT_RADIOBUTTON, &CDialogBulkChange::OnUpdateControls);
        wire(endRadios[i], c_IdEndRadios[i], wxEVT_RADIOBUTTON, &CDialogBulkChange::OnUpdateControls);
        wire(repeatRadios[i], c_IdRepeatRadios[i], wxEVT_RADIOBUTTON, &CDialogBulkChange::OnUpdateControls);
    }
}

// Pairs the sizer's children into rows, then fills the pickers and lists and adds what the layout
// does not hold, such as the alarm button. It has to run once, since it binds handlers and appends
// entries.
void CDialogBulkChange::FillControlLists()
{
    if (m_MainSizer)
    {
        const wxSizerItemList& children = m_MainSizer->GetChildren();
        int n = 0;
        for (wxSizerItem* item : children)
        {
            // Children come in twos, the check box first: children 12 and 13 both give row 6, and
            // that check box gets the id 1012. The rows must stand in the order of the CONTROL_
            // constants, which index m_CheckBoxes, m_Panels and c_RowBits.
            const size_t row = static_cast<size_t>(n / 2);
            if (row < m_CheckBoxes.size())
            {
                if (auto* check = dynamic_cast<wxCheckBox*>(item->GetWindow()))
                {
                    check->SetId(1000 + n);
                    Bind(wxEVT_CHECKBOX, &CDialogBulkChange::OnCheckboxClicked, this, 1000 + n);
                    m_CheckBoxes[row] = check;
                }
                else if (auto* panel = dynamic_cast<wxPanel*>(item->GetWindow()))
                    m_Panels[row] = panel;
            }
            // Counts every child, even a spacer or a control of another kind, so one extra item in
            // the layout would shift all rows after it.
            ++n;
        }
    }
    // An incomplete row is reported but tolerated; TakesPart leaves out a row that has no check
    // box.
    for (size_t row = 0; row < m_CheckBoxes.size(); ++row)
        if (!m_CheckBoxes[row] || !m_Panels[row])
            CLog::WarningArgs("The bulk change layout lacks the check box or the panel of row %i",
                              static_cast<int>(row));

    // The pickers start at today, so a ticked time row has a date even if the user does not touch
    // it.
    const wxDateTime today = CClock::Now();
    for (wxDatePickerCtrl* picker : {m_DatePickerStart, m_DatePickerEnd, m_DatePickerUntil})
        CDialogComponent::SetDateValue(picker, today);
    CDialogComponent::FillTimeList(m_ComboBoxStartTimeHours);
    CDialogComponent::FillTimeList(m_ComboBoxEndTimeHours);

    const wxImage addAlarm = ArchiveImage(CWindowBase::IsDarkMode() ? "add-alarm-dark.png" : "add-alarm.png");
    wxPanel* alarms = m_Panels[CBulkChange::CONTROL_ALARMS];
    // Without the picture, the panel or its sizer there is no button, and so no way to add an
    // alarm; UpdateControls accepts the null pointer.
    if (addAlarm.IsOk() && alarms && alarms->GetSizer())
    {
        m_AddAlarmBitmap = wxBitmap(addAlarm, 32);
        m_AddAlarmDisabledBitmap = wxBitmap(Dimmed(addAlarm), 32);
        m_BitmapButtonAddAlarm = new wxBitmapButton(alarms, c_IdAddAlarm, m_AddAlarmBitmap);
        m_BitmapButtonAddAlarm->SetBitmapDisabled(m_AddAlarmDisabledBitmap);
        m_BitmapButtonAddAlarm->SetToolTip(_("Add new alarm"));
        m_BitmapButtonAddAlarm->SetMinSize(wxSize(36, 32));
        // Index 1 places the button behind the first item of the panel's sizer.
        alarms->GetSizer()->Insert(1, m_BitmapButtonAddAlarm, 0, wxALL, 3);
        Bind(wxEVT_BUTTON, &CDialogBulkChange::OnAddAlarm, this, c_IdAddAlarm);
    }
    m_SpeakerBitmap = ArchiveImage("speaker.png");
    m_SpeakerDisabledBitmap = Dimmed(m_SpeakerBitmap);
    m_RemoveBitmap = ArchiveImage("remove.png");
    // Bound once, before any alarm row exists; the events of the rows' buttons come up to the
    // dialog later.
    Bind(wxEVT_BUTTON, &CDialogBulkChange::OnRemoveAlarm, this, c_IdAlarmRemove);
    Bind(wxEVT_BUTTON, &CDialogBulkChange::OnAlarmSound, this, c_IdAlarmSound);

    if (m_ComboBoxCategories)
    {
        wxArrayString names;
        for (const auto& entry : m_CategoryTranslations)
            names.Add(entry.first);
        // Sorted here so that the list does not depend on the order of the category table.
        names.Sort();
        for (const wxString& name : names)
            m_ComboBoxCategories->Append(name);
    }
}

// The kind chosen in the dialog counts, not the kind of the selected items. Without the choice
// control the original kind stands in.
bool CDialogBulkChange::ShowsTasks() const
{
    return m_ChoiceType ? m_ChoiceType->GetSelection() == 1 : !m_OriginallyForEvents;
}

// True if all the calendars have the flag, so a single one without it makes this false. An empty
// handler list gives true.
bool CDialogBulkChange::HasHandlerFlag(int flag, bool bTodo) const
{
    for (const CCalendarHandler* handler : m_Handlers)
        if (!(CUtil::GetHandlerFlags(handler, bTodo) & flag))
            return false;
    return true;
}

// Greys out a field when none of the calendars can store it. If one of two calendars has
// SUPPORT_NO_LOCATION and the other does not, the location row stays usable.
void CDialogBulkChange::DisableUnsupportedFields(bool bEvents)
{
    // Changing the kind is stricter: every calendar must support the other kind, so the flag asked
    // for is that of the target, tasks for selected events and events for selected tasks.
    if (wxCheckBox* type = m_CheckBoxes[CBulkChange::CONTROL_TYPE])
        type->Enable(m_OriginallyForEvents ? HasHandlerFlag(SUPPORT_TASKS, true) : HasHandlerFlag(SUPPORT_EVENTS, false));
    for (size_t row = 1; row < m_CheckBoxes.size(); ++row)
        if (m_CheckBoxes[row] && c_RowBits[row])
            m_CheckBoxes[row]->Enable(!HasHandlerFlag(c_RowBits[row], !bEvents));
}

// Adapts the rows to events or tasks. A hidden check box may keep its tick; TakesPart leaves it
// out because it is not shown.
void CDialogBulkChange::SetControlVisibility(bool bEvents)
{
    if (wxCheckBox* end = m_CheckBoxes[CBulkChange::CONTROL_ENDTIME])
        end->SetLabel(bEvents ? _("End time:") : _("Due time:"));
    for (int row : {CBulkChange::CONTROL_VISIBILITY, CBulkChange::CONTROL_PRIORITY, CBulkChange::CONTROL_STATUS})
    {
        if (m_CheckBoxes[static_cast<size_t>(row)])
            m_CheckBoxes[static_cast<size_t>(row)]->Show(!bEvents);
        if (m_Panels[static_cast<size_t>(row)])
            m_Panels[static_cast<size_t>(row)]->Show(!bEvents);
    }
    // Removing a time is offered for tasks alone. The button can stay ticked while hidden, so
    // GetChange also asks whether it is shown.
    if (m_RadioStartRemove)
        m_RadioStartRemove->Show(!bEvents);
    if (m_RadioEndRemove)
        m_RadioEndRemove->Show(!bEvents);
    DisableUnsupportedFields(bEvents);
    // Hidden rows give up their space when the sizer is laid out again.
    if (m_MainSizer)
        m_MainSizer->Layout();
    Refresh();
}

// Disabling a panel disables the controls in it too. A panel whose check box is missing stays
// disabled.
void CDialogBulkChange::UpdateEnabledStates()
{
    for (size_t row = 0; row < m_Panels.size(); ++row)
        if (m_Panels[row])
            m_Panels[row]->Enable(m_CheckBoxes[row] && m_CheckBoxes[row]->GetValue());
}

// Works out the states afresh from what the controls hold now, so it can be called after any
// change and in any number. More than looks depend on it: GetChange and GetAbsoluteTime read
// whether the time lists are enabled.
void CDialogBulkChange::UpdateControls()
{
    const auto panelOn = [this](int row) {
        const wxPanel* panel = m_Panels[static_cast<size_t>(row)];
        const wxCheckBox* check = m_CheckBoxes[static_cast<size_t>(row)];
        return panel && check && check->GetValue();
    };
    // Entry 1 of the time type is all-day, and it counts only while its row is ticked. The time
    // lists are then off, so both times are taken as dates.
    const bool dateOnly = m_CheckBoxes[CBulkChange::CONTROL_TIMETYPE] &&
                          m_CheckBoxes[CBulkChange::CONTROL_TIMETYPE]->GetValue() && Selection(m_ChoiceTimeType) == 1;
    const bool start = panelOn(CBulkChange::CONTROL_STARTTIME);
    EnableIf(m_DatePickerStart, start && Ticked(m_RadioStartAbsolute));
    EnableIf(m_ComboBoxStartTimeHours, start && Ticked(m_RadioStartAbsolute) && !dateOnly);
    EnableIf(m_ChoiceStart, start && Ticked(m_RadioStartRelative));
    EnableIf(m_SpinCtrlStart, start && Ticked(m_RadioStartRelative));
    const bool end = panelOn(CBulkChange::CONTROL_ENDTIME);
    EnableIf(m_DatePickerEnd, end && Ticked(m_RadioEndAbsolute));
    EnableIf(m_ComboBoxEndTimeHours, end && Ticked(m_RadioEndAbsolute) && !dateOnly);
    EnableIf(m_ChoiceEnd, end && Ticked(m_RadioEndRelative));
    EnableIf(m_SpinCtrlEnd, end && Ticked(m_RadioEndRelative));

    // The percentage applies to the status "in process" alone; the panel is laid out again because
    // showing or hiding it changes the space needed.
    const bool progress = Selection(m_ChoiceStatus) == c_ProgressChoice;
    if (m_LabelProgress)
        m_LabelProgress->Show(progress);
    if (m_ComboBoxProgress)
        m_ComboBoxProgress->Show(progress);
    if (wxPanel* status = m_Panels[CBulkChange::CONTROL_STATUS])
        status->Layout();

    // The button goes off as soon as the limit is reached: with a limit of 1, after the first
    // alarm.
    EnableIf(m_BitmapButtonAddAlarm, panelOn(CBulkChange::CONTROL_ALARMS) &&
                                         static_cast<int>(m_Alarms.size()) < GetMaxAlarmCount());

    const bool repeat = panelOn(CBulkChange::CONTROL_RECURRENCE) && m_CheckBoxRepeatEvery &&
                        m_CheckBoxRepeatEvery->GetValue();
    // The element type is spelled out because the pointers are of different classes, from which a
    // plain braced list could not deduce one.
    for (wxWindow* control : std::initializer_list<wxWindow*>{m_SpinCtrlInterval, m_ChoiceRecurrence,
                                                               m_RadioButtonForever, m_RadioButtonNumber,
                                                               m_RadioButtonUntil})
        EnableIf(control, repeat);
    // The number and the end date each need their own radio button on top of the repeat box.
    EnableIf(m_SpinCtrlNumber, repeat && Ticked(m_RadioButtonNumber));
    EnableIf(m_DatePickerUntil, repeat && Ticked(m_RadioButtonUntil));
}

int CDialogBulkChange::GetMaxAlarmCount() const
{
    // The fewest rows any of the calendars can hold, so that no calendar is given more alarms
    // than it keeps.
    const bool todo = ShowsTasks();
    // Five is the ceiling, and also the result when there are no handlers.
    int limit = 5;
    for (const CCalendarHandler* handler : m_Handlers)
    {
        const int flags = CUtil::GetHandlerFlags(handler, todo);
        // A calendar without alarms counts as 0, one with the five-alarm flag as 5, any other as
        // 1. Calendars of 5 and 1 together allow 1; adding one without alarms brings it to 0.
        limit = std::min(limit, (flags & SUPPORT_NO_ALARMS) ? 0 : (flags & SUPPORT_FIVE_ALARMS) ? 5 : 1);
    }
    return limit;
}

// Needs exactly one handler: items from two calendars give false even if both use this plugin. The
// answer decides whether an alarm row shows its method and is passed on when alarms are written.
bool CDialogBulkChange::IsGoogleCalendar() const
{
    return m_Handlers.size() == 1 && m_Handlers.front() &&
           (m_Handlers.front()->GetPlugin() == "Google Calendar" ||
            m_Handlers.front()->GetPlugin() == "Google Calendar (v3)");
}

wxString CDialogBulkChange::GetSelectedCategories() const
{
    return m_ComboBoxCategories ? m_ComboBoxCategories->GetValue() : wxString();
}

void CDialogBulkChange::RefreshScrollView()
{
    // The rows scroll within the window's height: the scrolled window's virtual size follows
    // the rows, the window keeps its size, but grows as wide as a row needs (an alarm row is
    // wide), since the rows do not scroll sideways.
    wxSize size = GetSize();
    if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(FindWindowByName("m_scrolledWindow", this)))
    {
        // Takes the virtual size from the rows' sizer; the width compared next would otherwise be
        // that of the rows before the change.
        scrolled->FitInside();
        const int lacking = scrolled->GetVirtualSize().x - scrolled->GetClientSize().x;
        // Rows 640 wide in a client area of 580 widen the dialog by 60. A client width of 0 is
        // ignored, since the whole row width would then count as lacking. The dialog is not
        // narrowed again when a wide row goes.
        if (lacking > 0 && scrolled->GetClientSize().x > 0)
            size.x += lacking;
    }
    Layout();
    SetSize(size);
    Refresh();
}

void CDialogBulkChange::RemoveAllAlarms()
{
    wxPanel* alarms = m_Panels[CBulkChange::CONTROL_ALARMS];
    // The loop ends because RemoveAlarm takes the record out of m_Alarms, so the first entry is a
    // new one each time.
    while (!m_Alarms.empty())
        CDialogComponent::RemoveAlarm(alarms, m_Alarms, m_Alarms.front(), true);
}

// Tests the limit itself instead of relying on the button being disabled, then builds a row, fits
// it to the calendars and stores it.
void CDialogBulkChange::OnAddAlarm(wxCommandEvent&)
{
    wxPanel* alarms = m_Panels[CBulkChange::CONTROL_ALARMS];
    if (!alarms || static_cast<int>(m_Alarms.size()) >= GetMaxAlarmCount())
        return;
    AlarmControl* alarm = CDialogComponent::CreateNewAlarm(alarms, 0, 0, ALARM_TYPE_ALERT, wxString(), ShowsTasks(),
                                                           m_RemoveBitmap, m_SpeakerBitmap, 1, false, true);
    if (!alarm)
        return;
    if (alarm->AlarmMethod && !IsGoogleCalendar())
        alarm->AlarmMethod->Hide();
    // The sound button goes off only if none of the calendars can store a custom sound.
    if (alarm->AlarmSound && HasHandlerFlag(SUPPORT_NO_CUSTOM_SOUND, ShowsTasks()))
        alarm->AlarmSound->Disable();
    // Stored before the update, which compares the number of alarms with the limit to set the add
    // button.
    m_Alarms.push_back(alarm);
    UpdateControls();
    RefreshScrollView();
    if (alarm->AlarmTime)
        alarm->AlarmTime->SetFocus();
}

// Finds the row by the button that was pressed.
void CDialogBulkChange::OnRemoveAlarm(wxCommandEvent& event)
{
    wxPanel* alarms = m_Panels[CBulkChange::CONTROL_ALARMS];
    for (AlarmControl* alarm : m_Alarms)
        if (alarm->AlarmRemove == event.GetEventObject())
        {
            CDialogComponent::RemoveAlarm(alarms, m_Alarms, alarm, true);
            UpdateControls();
            RefreshScrollView();
            // Leaves at once: the removal has changed m_Alarms, so the loop over it must not go
            // on.
            return;
        }
}

void CDialogBulkChange::OnAlarmSound(wxCommandEvent& event)
{
    (void)CDialogComponent::ChooseAlarmSound(event.GetEventObject(), m_Alarms, this, true);
}

void CDialogBulkChange::OnUpdateControls(wxCommandEvent&)
{
    UpdateControls();
}

// Events and tasks can differ in how many alarms a calendar keeps, and an alarm row is built for
// one kind, so the rows made for the previous kind are dropped.
void CDialogBulkChange::OnTypeChoiseSelected(wxCommandEvent&)
{
    RemoveAllAlarms();
    SetControlVisibility(Selection(m_ChoiceType) == 0);
    // Back to the absolute time, because a ticked "remove" button is hidden when the choice goes
    // to events. SetValue sends no event, hence the explicit UpdateControls below.
    if (m_RadioStartAbsolute)
        m_RadioStartAbsolute->SetValue(true);
    if (m_RadioEndAbsolute)
        m_RadioEndAbsolute->SetValue(true);
    UpdateControls();
    RefreshScrollView();
}

// Runs for every row's check box, since a tick in one row can affect another, as the time type
// does with the time lists.
void CDialogBulkChange::OnCheckboxClicked(wxCommandEvent&)
{
    wxCheckBox* type = m_CheckBoxes[CBulkChange::CONTROL_TYPE];
    // Unticking the type row takes back the change of kind. With events selected and tasks chosen,
    // the choice returns to 0 and the event rows come back; otherwise the dialog would go on
    // showing task fields for items that stay events. The handler is called by hand because
    // SetSelection sends no event.
    if (type && !type->GetValue() && m_ChoiceType && (Selection(m_ChoiceType) == 0) != m_OriginallyForEvents)
    {
        m_ChoiceType->SetSelection(m_OriginallyForEvents ? 0 : 1);
        wxCommandEvent changed(wxEVT_CHOICE, c_IdType);
        OnTypeChoiseSelected(changed);
    }
    UpdateEnabledStates();
    UpdateControls();
}

// Decides whether a row is applied. A tick is not enough, as the row may since have been hidden or
// disabled by a change of kind; for the type row itself the tick alone counts.
bool CDialogBulkChange::TakesPart(int row) const
{
    const wxCheckBox* check = m_CheckBoxes[static_cast<size_t>(row)];
    if (!check || !check->GetValue())
        return false;
    return row == CBulkChange::CONTROL_TYPE || (check->IsShown() && check->IsEnabled());
}

// Joins the picker's day with the list's time: with 14:30 in the list the result is 14:30 on that
// day, and 00:00 if the list is disabled or missing. An invalid date is handed back as it is.
wxDateTime CDialogBulkChange::GetAbsoluteTime(wxDatePickerCtrl* datePicker, wxComboBox* comboBox) const
{
    wxDateTime result = CDialogComponent::GetDateValue(datePicker);
    if (!result.IsValid())
        return result;
    result.ResetTime();
    if (comboBox && comboBox->IsEnabled())
        CDialogComponent::GetTimeFromControl(comboBox, result);
    return result;
}

// Copies the controls' values without changing anything in the dialog. The values are filled in
// for unticked rows as well; the rows flags tell which of them count.
CBulkChange CDialogBulkChange::GetChange() const
{
    CBulkChange change;
    for (int row = 0; row < CBulkChange::CONTROL_LAST; ++row)
        change.rows[static_cast<size_t>(row)] = TakesPart(row);
    change.toTasks = Selection(m_ChoiceType) == 1;
    change.allDay = Selection(m_ChoiceTimeType) == 1;
    change.summary = TextOf(m_TextCtrlSummary);
    change.location = TextOf(m_TextCtrlLocation);
    change.url = TextOf(m_TextCtrlUrl);
    change.classIndex = Selection(m_ChoiceClass);
    // Serves start and end alike, with the matching set of controls passed in.
    const auto time = [this](wxRadioButton* relative, wxRadioButton* remove, wxDatePickerCtrl* picker,
                             wxComboBox* list, wxSpinCtrl* amount, wxChoice* unit) {
        CBulkChange::TimeChange result;
        // Relative is tested first, then a "remove" that is also shown; anything else, even no
        // tick at all, means an absolute time.
        result.mode = Ticked(relative) ? CBulkChange::TIME_RELATIVE
                      : Ticked(remove) && remove->IsShown() ? CBulkChange::TIME_REMOVE
                                                            : CBulkChange::TIME_ABSOLUTE;
        // The list's enabled state carries the all-day choice made in UpdateControls.
        result.dateOnly = !list || !list->IsEnabled();
        result.absolute = GetAbsoluteTime(picker, list);
        result.amount = amount ? amount->GetValue() : 0;
        result.unit = Selection(unit);
        return result;
    };
    change.start = time(m_RadioStartRelative, m_RadioStartRemove, m_DatePickerStart, m_ComboBoxStartTimeHours,
                        m_SpinCtrlStart, m_ChoiceStart);
    change.end = time(m_RadioEndRelative, m_RadioEndRemove, m_DatePickerEnd, m_ComboBoxEndTimeHours, m_SpinCtrlEnd,
                      m_ChoiceEnd);
    change.showInCalendar = m_CheckBoxShowInCalendar && m_CheckBoxShowInCalendar->GetValue();
    change.priorityIndex = Selection(m_ChoicePriority);
    change.statusIndex = Selection(m_ChoiceStatus);
    long percent = 0;
    const wxString progress = m_ComboBoxProgress ? m_ComboBoxProgress->GetValue() : wxString();
    // Reads the leading digits alone, so "40%" gives 40. An empty text, one that starts with
    // another character and a value above 100 all give 0; "150%" is not cut down to 100.
    size_t digits = 0;
    while (digits < progress.size() && progress[digits] >= '0' && progress[digits] <= '9')
        ++digits;
    if (!progress.Left(digits).ToLong(&percent, 10) || percent > 100)
        percent = 0;
    change.progress = static_cast<int>(percent);
    change.freeBusyIndex = Selection(m_ChoiceFreeBusy);
    change.description = TextOf(m_TextCtrlDescription);
    const bool google = IsGoogleCalendar();
    // The copy holds the same pointers to the alarm records, not records of its own, so
    // writeAlarms may run only while the dialog and its alarm rows exist. OnOK applies the change
    // before the dialog ends.
    CAlarmControlArray alarms = m_Alarms;
    change.writeAlarms = [alarms, google](icalcomponent* component, icaltimezone* zone) mutable {
        CDialogComponent::CreateAlarms(component, alarms, true, google, zone);
    };
    change.categories = GetSelectedCategories();
    CConfig* config = CWindowContext::Get().GetConfig();
    // Without a configuration the setting counts as off.
    change.storeEnglishCategories = config && config->StoreEnglishCategories.GetValue();
    change.categoryTranslations = m_CategoryTranslations;
    change.repeat = m_CheckBoxRepeatEvery && m_CheckBoxRepeatEvery->GetValue();
    change.interval = m_SpinCtrlInterval ? m_SpinCtrlInterval->GetValue() : 1;
    change.frequencyIndex = Selection(m_ChoiceRecurrence);
    // With neither button ticked the repetition has no end.
    change.repeatEnd = Ticked(m_RadioButtonNumber)  ? CBulkChange::REPEAT_COUNT
                       : Ticked(m_RadioButtonUntil) ? CBulkChange::REPEAT_UNTIL
                                                    : CBulkChange::REPEAT_FOREVER;
    change.count = m_SpinCtrlNumber ? m_SpinCtrlNumber->GetValue() : 1;
    change.until = CDialogComponent::GetDateValue(m_DatePickerUntil);
    return change;
}

// Asks for confirmation first and touches the calendars only after a Yes.
void CDialogBulkChange::OnOK(wxCommandEvent&)
{
    wxString message =
        wxString::Format(_("The selected fields will be changed to %i items."), static_cast<int>(m_Components.size())) +
        " " +
        _("It's not possible to undo the operation so click \"Yes\" only if you are completely sure you know what "
          "you are doing.");
    if (m_CheckBoxes[CBulkChange::CONTROL_TYPE] && m_CheckBoxes[CBulkChange::CONTROL_TYPE]->GetValue())
        message += "\n\n" + _("Note that changing the type between events and tasks will result to some loss of data.");
    if (CAppContext::Get().AskQuestion(this, _("Are you sure you want to do this?"), message, false) == c_IdYes)
    {
        // The items are handed over by identifier, not by pointer; entries without a component
        // have none and are left out.
        wxArrayString uids;
        for (CalendarComponent* item : m_Components)
            if (item && item->component)
                uids.Add(CUtil::GetGUID(item->component));
        CCalendarManager* store = Store();
        if (store)
        {
            // The controls are read at this point, while the dialog is still open. Skipped items
            // go to the log alone, whereas failed ones also bring up a warning.
            const CBulkChange::Result result = GetChange().Apply(*store, uids);
            CLog::DebugArgs("Bulk change: %i items changed, %i skipped, %i kept as they were", result.changed,
                            result.skipped, result.failed);
            if (result.failed > 0)
                CAppContext::Get().ShowWarning(
                    this, _("Operation failed!"),
                    wxString::Format(_("A calendar did not take %i items as the other kind, so they were left as "
                                       "they were."),
                                     result.failed));
        }
    }
    CUtil::SaveWindowPosition("Dialog", "BulkChange", this);
    EndModal(c_IdOK);
}

void CDialogBulkChange::OnCancel(wxCommandEvent&)
{
    CUtil::SaveWindowPosition("Dialog", "BulkChange", this);
    EndModal(c_IdCancel);
}

// Closing the window counts as Cancel. The dialog runs modally, so it ends with EndModal, which
// returns control to the caller, and does not destroy itself.
void CDialogBulkChange::OnClose(wxCloseEvent&)
{
    CUtil::SaveWindowPosition("Dialog", "BulkChange", this);
    EndModal(c_IdCancel);
}
