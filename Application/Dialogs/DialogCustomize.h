#pragma once
// CDialogCustomize: the modal dialog that chooses the page of each event or task editor field,
// and the layout text it edits (the settings CustomizedEvent and CustomizedTodo).
//
// Layout text: pairs of a field name, ";", the page index in decimal, ";" (for example
// "Summary;0;Location;1;"). Page 0 is the General page, 1 the Additional page, any other value
// hides the field (the dialog offers 2). Reading starts from the defaults; the text is split at
// every ";" with empty pieces dropped and taken in pairs: a negative index counts as 0, an index
// that is not a number reads as 0 (leading digits count, as C reads a number), an unknown name
// is kept without effect, a lone last piece is ignored. The order of the pairs carries no
// meaning. GUI thread only.
#include <array>

#include <wx/dialog.h>

#include "Application/Settings/Config.h"   // CIndexMap

class wxChoice;

class CDialogCustomize : public wxDialog
{
public:
    // The fields in the order of their choices (ids 1000 onwards); "Progress" has none.
    static const char* const c_Fields[10];
    static constexpr int c_FirstId = 1000;

    // Builds the dialog for the editor kind ("Event" or "Todo") showing the layout text.
    CDialogCustomize(wxWindow* pParent, const wxString& strEditor, const wxString& strChoices);

    // The layout text: as given, or the dialog's after it ended with OK.
    const wxString& GetChoices() const { return m_Choices; }
    // The choice of field c_Fields[index]; null when the layout lacks it.
    wxChoice* GetCombo(int index) const { return Combos()[index]; }

    static void SetDefaults(CIndexMap& map);
    static CIndexMap StringToMap(const wxString& strText);
    static wxString MapToString(const CIndexMap& map);

private:
    // The members that hold the choices, in the order of c_Fields.
    static wxChoice* CDialogCustomize::* const c_Members[10];

    std::array<wxChoice*, 10> Combos() const;
    static void SetCombo(wxChoice* pCombo, const wxString& strName, const CIndexMap& map);
    void OnOK(wxCommandEvent& event);

    wxString m_Editor;    // "Event" or "Todo"
    wxString m_Choices;   // the layout text: the input, the result after OK
    wxChoice* m_Summary = nullptr;
    wxChoice* m_StartEnd = nullptr;
    wxChoice* m_Description = nullptr;
    wxChoice* m_Location = nullptr;
    wxChoice* m_Url = nullptr;
    wxChoice* m_Sensitivity = nullptr;
    wxChoice* m_Attachment = nullptr;
    wxChoice* m_Alarms = nullptr;
    wxChoice* m_Status = nullptr;     // tasks only
    wxChoice* m_Priority = nullptr;   // tasks only

    wxDECLARE_EVENT_TABLE();
};
