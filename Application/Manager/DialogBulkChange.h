#pragma once
// CDialogBulkChange: changes chosen fields of many events or many tasks at once. The dialog
// comes from the layout "BulkChange": a scrolled column of sixteen rows, each a check box and a
// panel with the controls of the new value; only the ticked rows are applied, to every selected
// item, once the user confirms OK. The type row turns events into tasks or back. Rows that none
// of the items' calendars can store are disabled; rows the items' kind does not use are hidden.
// What is written, and how, is CBulkChange's (BulkChange.h): the dialog only fills it from its
// controls. Modal, for one use, on the GUI thread; the items are the store's and only read here.
#include <array>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include "Application/Core/StringTypes.h"
#include "Application/Editors/AlarmControl.h"
#include "Application/Manager/BulkChange.h"
#include "Application/Model/CalendarComponent.h"

class wxBitmapButton;
class wxBitmapComboBox;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxDatePickerCtrl;
class wxPanel;
class wxRadioButton;
class wxSizer;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

class CDialogBulkChange : public wxDialog
{
public:
    using eBULK_CONTROLS = CBulkChange::eBULK_CONTROLS;

    // The items (the store's, not owned) are events (bEvents) or tasks.
    CDialogBulkChange(wxWindow* pParent, CComponentArray arrayComponents, bool bEvents);
    ~CDialogBulkChange() override;
    CDialogBulkChange(const CDialogBulkChange&) = delete;
    CDialogBulkChange& operator=(const CDialogBulkChange&) = delete;

    // The change the controls ask for now (the rows that take part: shown, enabled, ticked;
    // the type row whenever ticked).
    CBulkChange GetChange() const;
    // The text of the category box.
    wxString GetSelectedCategories() const;
    bool IsGoogleCalendar() const;
    int GetMaxAlarmCount() const;

    wxCheckBox* GetRowCheckBox(int row) const { return m_CheckBoxes[static_cast<size_t>(row)]; }
    wxPanel* GetRowPanel(int row) const { return m_Panels[static_cast<size_t>(row)]; }
    const CAlarmControlArray& GetAlarms() const { return m_Alarms; }
    wxBitmapButton* GetAddAlarmButton() const { return m_BitmapButtonAddAlarm; }

private:
    void FindAllControls();
    void FillControlLists();
    void DisableUnsupportedFields(bool bEvents);
    void SetControlVisibility(bool bEvents);
    void UpdateEnabledStates();
    void UpdateControls();
    // Whether every calendar of the items has the bit for the kind (true without calendars).
    bool HasHandlerFlag(int flag, bool bTodo) const;
    void RemoveAllAlarms();
    void RefreshScrollView();
    // Whether the row's check box is shown, enabled and ticked.
    bool TakesPart(int row) const;
    // Date of the picker with the time of the list (midnight when the list is disabled).
    wxDateTime GetAbsoluteTime(wxDatePickerCtrl* datePicker, wxComboBox* comboBox) const;
    bool ShowsTasks() const;

    void OnAddAlarm(wxCommandEvent& event);
    void OnAlarmSound(wxCommandEvent& event);
    void OnRemoveAlarm(wxCommandEvent& event);
    void OnUpdateControls(wxCommandEvent& event);
    void OnTypeChoiseSelected(wxCommandEvent& event);
    void OnCheckboxClicked(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    bool m_OriginallyForEvents = true;
    CStringMap m_CategoryTranslations;   // translated category name -> English name
    CHandlerArray m_Handlers;            // the items' calendars, each once, in the order met
    CComponentArray m_Components;        // the items (the store's)
    wxSizer* m_MainSizer = nullptr;
    std::array<wxCheckBox*, CBulkChange::CONTROL_LAST> m_CheckBoxes{};
    std::array<wxPanel*, CBulkChange::CONTROL_LAST> m_Panels{};
    wxChoice* m_ChoiceType = nullptr;
    wxChoice* m_ChoiceTimeType = nullptr;
    wxTextCtrl* m_TextCtrlSummary = nullptr;
    wxTextCtrl* m_TextCtrlLocation = nullptr;
    wxTextCtrl* m_TextCtrlUrl = nullptr;
    wxChoice* m_ChoiceClass = nullptr;
    wxCheckBox* m_CheckBoxShowInCalendar = nullptr;
    wxChoice* m_ChoiceFreeBusy = nullptr;
    wxChoice* m_ChoicePriority = nullptr;
    wxRadioButton* m_RadioStartAbsolute = nullptr;
    wxRadioButton* m_RadioStartRelative = nullptr;
    wxRadioButton* m_RadioStartRemove = nullptr;
    wxChoice* m_ChoiceStart = nullptr;
    wxDatePickerCtrl* m_DatePickerStart = nullptr;
    wxComboBox* m_ComboBoxStartTimeHours = nullptr;
    wxSpinCtrl* m_SpinCtrlStart = nullptr;
    wxRadioButton* m_RadioEndAbsolute = nullptr;
    wxRadioButton* m_RadioEndRelative = nullptr;
    wxRadioButton* m_RadioEndRemove = nullptr;
    wxChoice* m_ChoiceEnd = nullptr;
    wxDatePickerCtrl* m_DatePickerEnd = nullptr;
    wxComboBox* m_ComboBoxEndTimeHours = nullptr;
    wxSpinCtrl* m_SpinCtrlEnd = nullptr;
    wxChoice* m_ChoiceStatus = nullptr;
    wxStaticText* m_LabelProgress = nullptr;
    wxComboBox* m_ComboBoxProgress = nullptr;
    wxTextCtrl* m_TextCtrlDescription = nullptr;
    wxBitmapButton* m_BitmapButtonAddAlarm = nullptr;
    wxBitmap m_AddAlarmBitmap;
    wxBitmap m_AddAlarmDisabledBitmap;
    CAlarmControlArray m_Alarms;         // owned, in the order added
    wxImage m_SpeakerBitmap;
    wxImage m_SpeakerDisabledBitmap;
    wxImage m_RemoveBitmap;
    wxBitmapComboBox* m_ComboBoxCategories = nullptr;
    wxCheckBox* m_CheckBoxRepeatEvery = nullptr;
    wxSpinCtrl* m_SpinCtrlInterval = nullptr;
    wxChoice* m_ChoiceRecurrence = nullptr;
    wxRadioButton* m_RadioButtonForever = nullptr;
    wxRadioButton* m_RadioButtonNumber = nullptr;
    wxRadioButton* m_RadioButtonUntil = nullptr;
    wxSpinCtrl* m_SpinCtrlNumber = nullptr;
    wxDatePickerCtrl* m_DatePickerUntil = nullptr;

    wxDECLARE_EVENT_TABLE();
};
