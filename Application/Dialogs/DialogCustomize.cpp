#include "Application/Dialogs/DialogCustomize.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "Application/Core/Log.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Model/Util.h"
#include "Application/Windows/WindowContext.h"

const char* const CDialogCustomize::c_Fields[10] = {"Summary",     "StartEnd",   "Description", "Location", "Url",
                                                    "Sensitivity", "Attachment", "Alarms",      "Status",   "Priority"};

wxChoice* CDialogCustomize::* const CDialogCustomize::c_Members[10] = {
    &CDialogCustomize::m_Summary,     &CDialogCustomize::m_StartEnd,   &CDialogCustomize::m_Description,
    &CDialogCustomize::m_Location,    &CDialogCustomize::m_Url,        &CDialogCustomize::m_Sensitivity,
    &CDialogCustomize::m_Attachment,  &CDialogCustomize::m_Alarms,     &CDialogCustomize::m_Status,
    &CDialogCustomize::m_Priority};

namespace
{
constexpr int c_EventHeight = 370;
constexpr int c_TodoHeight = 435;

int Scaled(int length)
{
    return static_cast<int>(length * CUtil::GetDPIScale());
}
}   // namespace

wxBEGIN_EVENT_TABLE(CDialogCustomize, wxDialog)
    EVT_BUTTON(wxID_OK, CDialogCustomize::OnOK)
wxEND_EVENT_TABLE()

CDialogCustomize::CDialogCustomize(wxWindow* pParent, const wxString& strEditor, const wxString& strChoices)
    : m_Editor(strEditor), m_Choices(strChoices)
{
    if (!CLayoutResources::With("customize")->LoadDialog(this, pParent, "CustomiseEditor"))
    {
        // Nothing to choose with: the dialog says so and can only be closed, which keeps the text.
        CLog::Error("The dialog layout \"CustomiseEditor\" is missing: the editor fields cannot be customised");
        Create(pParent, wxID_ANY, wxString());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(this, wxID_ANY, _("The editor fields cannot be customised: a part of the program is missing.")),
                   0, wxALL, 12);
        sizer->Add(CreateStdDialogButtonSizer(wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 12);
        SetSizer(sizer);
    }
    SetTitle(CWindowContext::TitleOf(_("Customize")));
    const CIndexMap map = StringToMap(strChoices);
    for (int i = 0; i < 10; ++i)
    {
        this->*c_Members[i] = dynamic_cast<wxChoice*>(FindWindow(c_FirstId + i));
        SetCombo(this->*c_Members[i], c_Fields[i], map);
    }

    int height = c_TodoHeight;
    if (strEditor == "Event")
    {
        // The event editor has no status and no priority: their choices and labels go.
        for (wxChoice* combo : {m_Status, m_Priority})
        {
            if (!combo)
                continue;
            combo->Hide();
            if (wxWindow* label = combo->GetPrevSibling())
                label->Hide();
        }
        height = c_EventHeight;
    }
    // The dialog is fitted to its layout, then its fields' panel grows until the dialog has its
    // own height; a layout that needs more (a large desktop font) is never cut.
    wxSizer* sizer = GetSizer();
    if (!sizer)
        return;
    sizer->SetSizeHints(this);
    // The height is the window's below its title bar: the outer size counts the title bar only
    // once the toolkit has learnt its height from a window shown before.
    const int extra = Scaled(height) - GetClientSize().y;
    if (extra > 0 && m_Summary && m_Summary->GetParent() != this)
    {
        wxWindow* panel = m_Summary->GetParent();
        panel->SetMinSize(wxSize(-1, panel->GetBestSize().y + extra));
        sizer->SetSizeHints(this);
    }
}

std::array<wxChoice*, 10> CDialogCustomize::Combos() const
{
    std::array<wxChoice*, 10> combos;
    for (int i = 0; i < 10; ++i)
        combos[i] = this->*c_Members[i];
    return combos;
}

void CDialogCustomize::SetCombo(wxChoice* pCombo, const wxString& strName, const CIndexMap& map)
{
    const auto found = map.find(strName);
    if (!pCombo || found == map.end())
        return;
    // An index the choice does not offer leaves it as the layout made it.
    if (found->second >= 0 && static_cast<unsigned>(found->second) < pCombo->GetCount())
        pCombo->SetSelection(found->second);
}

void CDialogCustomize::OnOK(wxCommandEvent&)
{
    CIndexMap map;
    const std::array<wxChoice*, 10> combos = Combos();
    for (int i = 0; i < 10; ++i)
        map[c_Fields[i]] = combos[i] ? combos[i]->GetSelection() : -1;
    m_Choices = MapToString(map);
    EndModal(wxID_OK);
}

void CDialogCustomize::SetDefaults(CIndexMap& map)
{
    for (int i = 0; i < 10; ++i)
        map[c_Fields[i]] = i < 3 ? 0 : 1;
    map["Progress"] = 1;
}

CIndexMap CDialogCustomize::StringToMap(const wxString& strText)
{
    CIndexMap map;
    SetDefaults(map);
    const wxArrayString pieces = CUtil::ParseStrings(strText, ";", false);
    for (size_t i = 0; i + 1 < pieces.size(); i += 2)
    {
        // Read as C reads a number: leading blanks and digits count, what follows does not,
        // and a text without digits is 0; a huge value stops at the largest int.
        const long long index = std::wcstoll(pieces[i + 1].wc_str(), nullptr, 10);
        map[pieces[i]] = index < 0 ? 0 : static_cast<int>(std::min<long long>(index, INT_MAX));
    }
    return map;
}

wxString CDialogCustomize::MapToString(const CIndexMap& map)
{
    wxString text;
    for (const auto& [name, index] : map)
        text += wxString::Format("%s;%d;", name, index);
    return text;
}
