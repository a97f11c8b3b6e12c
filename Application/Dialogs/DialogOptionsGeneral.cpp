// The options dialog's General page: first weekday, window behaviour and position, language,
// the categories whose events show their age, opacity with a live preview, and font scale.
// Settings a skin window may override are read and written as their value for every window.
#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/dir.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogOptions.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Model/CategoryManager.h"
#include "Application/Model/Util.h"
#include "Application/Windows/WindowBase.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// Bits tested against the mask from CWindowBase::GetSupportFlags(); they decide which controls are
// enabled and which positions are offered, so they must agree with the values that function
// returns.
constexpr int c_SupportClickThrough = 0x10;
constexpr int c_SupportOnDesktop = 0x20;
constexpr int c_SupportOnBottom = 0x40;
constexpr int c_SupportOpacity = 0x80;

// Looks up a control by its id below the page. A missing control and one of another class both
// give null, so the code using the result has to check the pointer first.
template <typename T> T* Find(wxWindow* page, int id)
{
    return page ? dynamic_cast<T*>(page->FindWindow(id)) : nullptr;
}

// Opacity can be adjusted only if the configured type is native and the platform reports support.
// CreateGeneralPanel and UpdateControls share this test, so both enable the controls by one rule.
bool NativeOpacity(const CConfig& config)
{
    return config.TransparencyType.Get(wxString(), wxString()) == TRANSPARENCY_NATIVE &&
           (CWindowBase::GetSupportFlags() & c_SupportOpacity);
}

// SetValue sends no checkbox event, so filling the page does not run OnGeneralAddYears; the state
// of the categories button has to be set separately.
void Tick(wxCheckBox* box, bool value)
{
    if (box)
        box->SetValue(value);
}

bool Ticked(wxCheckBox* box, bool fallback)
{
    return box ? box->GetValue() : fallback;
}

// Maps each category's shown name to its stored name: OnGeneralCategories offers the keys and
// saves the values. Without a category manager the map is empty.
CStringMap AllCategories(CConfig& config)
{
    CCategoryManager* categories = CAppContext::Get().GetCategoryManager();
    return categories ? categories->GetAllCategories(config, {}) : CStringMap();
}
}   // namespace

// Loads the layout, looks up the controls, fills them from the settings and only then connects the
// events. Returns null if the layout is missing. The settings change only later, in
// WriteGeneralSettings.
wxPanel* CDialogOptions::CreateGeneralPanel()
{
    wxPanel* page = CLayoutResources::With("options")->LoadPanel(this, "GeneralPanel");
    if (!page)
    {
        CLog::Error("The dialog layout \"GeneralPanel\" is missing");
        return nullptr;
    }
    m_GeneralStartWeekday = Find<wxChoice>(page, 1001);
    m_GeneralSmartWindows = Find<wxCheckBox>(page, 1003);
    m_GeneralClickThrough = Find<wxCheckBox>(page, 1004);
    m_GeneralLockWindows = Find<wxCheckBox>(page, 1005);
    m_GeneralStartup = Find<wxCheckBox>(page, 1006);
    m_GeneralLanguage = Find<wxChoice>(page, 1007);
    m_GeneralPosition = Find<wxChoice>(page, 1008);
    m_GeneralEventsInTray = Find<wxCheckBox>(page, 1009);
    m_GeneralAddYears = Find<wxCheckBox>(page, 1010);
    m_GeneralCategories = Find<wxButton>(page, 1011);
    m_GeneralTaskbar = Find<wxCheckBox>(page, 1012);
    m_GeneralRetina = Find<wxCheckBox>(page, 1013);
    m_ViewTransparencyNormalSlider = Find<wxSlider>(page, 1101);
    m_ViewTransparencyNormalEdit = Find<wxTextCtrl>(page, 1102);
    m_ViewTransparencyMouseOverSlider = Find<wxSlider>(page, 1103);
    m_ViewTransparencyMouseOverEdit = Find<wxTextCtrl>(page, 1104);
    m_ViewTransparencyApplyToAll = Find<wxCheckBox>(page, 1105);
    m_FontSizeSlider = Find<wxSlider>(page, 1106);
    m_FontSizeEdit = Find<wxTextCtrl>(page, 1107);
    // The percentages, up to the font size's "300%", in the font the fields show.
    for (wxTextCtrl* field : {m_ViewTransparencyNormalEdit, m_ViewTransparencyMouseOverEdit, m_FontSizeEdit})
        if (field)
            field->SetMinSize(wxSize(field->ConvertDialogToPixels(wxSize(40, 0)).x, -1));

    CConfig* config = CAppContext::Get().GetConfig();
    // Without a configuration the page is filled from this local object instead. It ends with the
    // call, so nothing that lives longer may keep a reference to c.
    CConfig defaults(false);
    CConfig& c = config ? *config : defaults;
    const wxString none;
    const int support = CWindowBase::GetSupportFlags();

    Tick(m_GeneralEventsInTray, c.EventsInTray);
    Tick(m_GeneralAddYears, c.AddYears.Get(none, none));
    Tick(m_GeneralSmartWindows, c.SmartWindows.Get(none, none));
    Tick(m_GeneralLockWindows, c.LockWindows.Get(none, none));
    Tick(m_GeneralTaskbar, c.HideFromTaskbar.Get(none, none));
    Tick(m_GeneralRetina, c.UseRetinaResolution);
    if (m_GeneralCategories)
        m_GeneralCategories->Enable(Ticked(m_GeneralAddYears, false));
    if (m_GeneralClickThrough)
    {
        if (c.TransparencyType.Get(none, none) == TRANSPARENCY_NATIVE && (support & c_SupportClickThrough))
            m_GeneralClickThrough->SetValue(c.ClickThrough.Get(none, none));
        else
            m_GeneralClickThrough->Disable();
    }
    // Hiding a box does not change its value. The taskbar and Retina boxes were ticked from the
    // settings above and WriteGeneralSettings reads them back, so both settings survive a save
    // unseen.
    for (wxWindow* hidden : {static_cast<wxWindow*>(m_GeneralStartup), static_cast<wxWindow*>(m_GeneralTaskbar),
                             static_cast<wxWindow*>(m_GeneralRetina)})
        if (hidden)
            hidden->Hide();

    if (m_GeneralStartWeekday)
    {
        for (int day = 0; day < 7; ++day)
            m_GeneralStartWeekday->Append(CUtil::GetWeekdayName(day, false, false, true));
        // The list index is the weekday number, which WriteGeneralSettings stores unchanged. A
        // stored value out of range moves to the nearest end, so 9 selects entry 6.
        m_GeneralStartWeekday->SetSelection(std::clamp(c.FirstWeekday.Get(none, none), 0, 6));
    }

    if (m_ViewTransparencyNormalSlider && m_ViewTransparencyMouseOverSlider)
    {
        // The normal opacity starts at 1, so this slider cannot make a window wholly transparent,
        // while 0 is allowed under the mouse. The ranges come first so that each value is set
        // within its final limits.
        m_ViewTransparencyNormalSlider->SetRange(1, 255);
        m_ViewTransparencyMouseOverSlider->SetRange(0, 255);
        const bool opacity = support & c_SupportOpacity;
        m_ViewTransparencyNormalSlider->SetValue(opacity ? std::clamp(c.TransparencyNormal.Get(none, none), 1, 255) : 255);
        m_ViewTransparencyMouseOverSlider->SetValue(opacity ? std::clamp(c.TransparencyMouseOver.Get(none, none), 0, 255)
                                                            : 255);
    }
    Tick(m_ViewTransparencyApplyToAll, c.TransparencyApplyToAll.Get(none, none));
    // UpdateControls repeats this test for the sliders and their fields after a scroll, but not
    // for the apply-to-all box.
    if (!NativeOpacity(c))
        for (wxWindow* control : {static_cast<wxWindow*>(m_ViewTransparencyNormalSlider),
                                  static_cast<wxWindow*>(m_ViewTransparencyNormalEdit),
                                  static_cast<wxWindow*>(m_ViewTransparencyMouseOverSlider),
                                  static_cast<wxWindow*>(m_ViewTransparencyMouseOverEdit),
                                  static_cast<wxWindow*>(m_ViewTransparencyApplyToAll)})
            if (control)
                control->Disable();
    if (m_FontSizeSlider)
    {
        m_FontSizeSlider->SetRange(50, 300);
        m_FontSizeSlider->SetValue(std::clamp(c.FontScale.Get(none, none), 50, 300));
    }

    // A language present in both the program's and the configuration's folder appears twice in
    // this array; FillLanguages drops the repeat.
    wxArrayString languages = ScanForLanguages(CAppContext::Get().GetPath(PATH_LANGUAGES_PROGRAM));
    for (const wxString& name : ScanForLanguages(CAppContext::Get().GetPath(PATH_LANGUAGES_CONFIG)))
        languages.Add(name);
    FillLanguages(languages);

    if (m_GeneralPosition)
    {
        m_GeneralPosition->Append(_("On Top"));
        m_GeneralPosition->Append(_("Normal"));
        if (support & c_SupportOnBottom)
            m_GeneralPosition->Append(_("On Bottom"));
        if (support & c_SupportOnDesktop)
            m_GeneralPosition->Append(_("On Desktop"));
        const int position = c.WindowPosition.Get(none, none);
        // The stored position serves as a list index. One beyond the entries offered, such as 3 in
        // a list of two, falls back to POSITION_NORMAL.
        m_GeneralPosition->SetSelection(
            position >= 0 && position < static_cast<int>(m_GeneralPosition->GetCount()) ? position : POSITION_NORMAL);
    }
    // This is a working copy: the category dialog changes it, and the configuration receives it
    // only in WriteGeneralSettings.
    m_AddYearsCategoryList = c.AddYearsCategoryList;

    // Every kind of scroll of the three sliders updates the displays and the preview.
    for (int id : {1101, 1103, 1106})
        for (wxEventType type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                 wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                                 wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
            page->Bind(wxEventTypeTag<wxScrollEvent>(type), &CDialogOptions::UpdateControlsScrollHandler, this, id);
    // Command events travel up from a control to its parents, so binding on the page with the
    // control's id is enough.
    page->Bind(wxEVT_CHECKBOX, &CDialogOptions::OnGeneralAddYears, this, 1010);
    page->Bind(wxEVT_BUTTON, &CDialogOptions::OnGeneralCategories, this, 1011);
    return page;
}

// Returns the names of the direct subfolders, without their path. A missing or unreadable folder
// gives an empty array.
wxArrayString CDialogOptions::ScanForLanguages(const wxString& folder)
{
    wxArrayString names;
    if (folder.empty() || !wxDir::Exists(folder))
        return names;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return names;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_DIRS); more; more = dir.GetNext(&name))
        names.Add(name);
    return names;
}

// Fills the choice and m_LanguageIDs in step: entry n of the list has its language id at index n,
// which is how WriteGeneralSettings turns the selection back into a language. Change one only
// together with the other.
void CDialogOptions::FillLanguages(const wxArrayString& folderNames)
{
    m_LanguageIDs.clear();
    if (!m_GeneralLanguage)
        return;
    m_GeneralLanguage->Clear();
    wxArrayString names = folderNames;
    names.Add("en");
    std::vector<const wxLanguageInfo*> found;
    for (const wxString& name : names)
    {
        // A folder name that wxWidgets does not know as a language is logged and left out.
        const wxLanguageInfo* info = wxLocale::FindLanguageInfo(name);
        if (!info)
        {
            CLog::WarningArgs("Unsupported language: %s", name);
            continue;
        }
        found.push_back(info);
    }
    // Sorting comes before the ids are collected, because m_LanguageIDs must follow the order
    // shown.
    std::stable_sort(found.begin(), found.end(), [](const wxLanguageInfo* a, const wxLanguageInfo* b) {
        return a->Description.CmpNoCase(b->Description) < 0;
    });
    m_GeneralLanguage->Append(_("Default"));
    m_LanguageIDs.push_back(0);
    for (const wxLanguageInfo* info : found)
    {
        // If "de" exists in both folders, found holds that language twice; the second is skipped
        // because its id is already listed.
        if (std::find(m_LanguageIDs.begin(), m_LanguageIDs.end(), info->Language) != m_LanguageIDs.end())
            continue;
        wxString label = info->Description;
        if (info->CanonicalName == "zh_TW")
            label = "Chinese (Traditional)";
        else if (info->CanonicalName == "zh_CN")
            label = "Chinese (Simplified)";
        m_GeneralLanguage->Append(label);
        m_LanguageIDs.push_back(info->Language);
    }
    int selection = 0;
    if (wxLocale* locale = wxGetLocale())
    {
        // The search starts after the Default entry, but the offset is counted from the beginning,
        // so a match on the third id selects entry 2. Without a match Default stays selected.
        auto at = std::find(m_LanguageIDs.begin() + 1, m_LanguageIDs.end(), locale->GetLanguage());
        if (at != m_LanguageIDs.end())
            selection = static_cast<int>(at - m_LanguageIDs.begin());
    }
    m_GeneralLanguage->SetSelection(selection);
}

void CDialogOptions::UpdateControlsScrollHandler(wxScrollEvent& event)
{
    event.Skip();
    UpdateControls();
}

// Brings the fields in line with the sliders and previews the opacity on the open windows. Without
// a configuration or either opacity slider nothing is updated, not even the font size field.
void CDialogOptions::UpdateControls()
{
    CConfig* config = CAppContext::Get().GetConfig();
    if (!config || !m_ViewTransparencyNormalSlider || !m_ViewTransparencyMouseOverSlider)
        return;
    const bool native = NativeOpacity(*config);
    if (m_GeneralClickThrough && !(native && (CWindowBase::GetSupportFlags() & c_SupportClickThrough)))
    {
        m_GeneralClickThrough->SetValue(false);
        m_GeneralClickThrough->Disable();
    }
    for (wxWindow* control : {static_cast<wxWindow*>(m_ViewTransparencyNormalSlider),
                              static_cast<wxWindow*>(m_ViewTransparencyNormalEdit),
                              static_cast<wxWindow*>(m_ViewTransparencyMouseOverSlider),
                              static_cast<wxWindow*>(m_ViewTransparencyMouseOverEdit)})
        if (control)
            control->Enable(native);
    if (!native)
    {
        // Without native opacity both sliders go to 255, so the fields below show 100% and the
        // preview value is opaque.
        m_ViewTransparencyNormalSlider->SetValue(255);
        m_ViewTransparencyMouseOverSlider->SetValue(255);
    }
    // Turns 0 to 255 into a whole percentage: 128 gives 50.2 and shows as "50%", while 1 gives 0.4
    // and shows as "0%".
    const auto percent = [](int value) { return wxString::Format("%0.f%%", value * 100.0 / 255.0); };
    if (m_ViewTransparencyNormalEdit)
        m_ViewTransparencyNormalEdit->ChangeValue(percent(m_ViewTransparencyNormalSlider->GetValue()));
    if (m_ViewTransparencyMouseOverEdit)
        m_ViewTransparencyMouseOverEdit->ChangeValue(percent(m_ViewTransparencyMouseOverSlider->GetValue()));
    if (m_FontSizeEdit && m_FontSizeSlider)
        m_FontSizeEdit->ChangeValue(wxString::Format("%i%%", m_FontSizeSlider->GetValue()));
    ApplyAlpha(m_ViewTransparencyNormalSlider->GetValue());
}

// Applies an opacity to the visible windows without storing it. The value -1 calls ResetAlpha
// instead of setting an opacity. With the copy transparency type the windows are left alone.
void CDialogOptions::ApplyAlpha(int value)
{
    CConfig* config = CAppContext::Get().GetConfig();
    if (!config || config->TransparencyType.Get(wxString(), wxString()) == TRANSPARENCY_COPY)
        return;
    std::vector<CWindowBase*> windows = CWindowContext::Get().GetAllWindows();
    windows.push_back(CWindowContext::Get().GetTodayWindow());
    for (CWindowBase* window : windows)
    {
        if (!window || !window->IsShown())
            continue;
        if (value == -1)
            window->ResetAlpha();
        else
            window->SetAlpha(value, false);
    }
}

void CDialogOptions::OnGeneralAddYears(wxCommandEvent&)
{
    if (m_GeneralCategories)
        m_GeneralCategories->Enable(Ticked(m_GeneralAddYears, false));
}

void CDialogOptions::OnGeneralCategories(wxCommandEvent&)
{
    CConfig* config = CAppContext::Get().GetConfig();
    if (!config)
        return;
    const CStringMap categories = AllCategories(*config);
    wxArrayString choices;
    for (const auto& entry : categories)
    {
        wxString label = entry.first;
        // In a label a single ampersand marks a shortcut key, so "R&D" becomes "R&&D" here and is
        // turned back after the dialog.
        label.Replace("&", "&&");
        choices.Add(label);
    }
    // Sorted before the dialog is built, because the selections going in and coming out are
    // positions in this array.
    choices.Sort();
    wxMultiChoiceDialog dialog(this, _("Select the categories:"), CWindowContext::TitleOf(_("Categories")), choices,
                               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxOK | wxCANCEL);
    wxArrayInt selected;
    // The escape character 0 turns escaping off, as in the join below. "A;;B" yields an empty
    // part, which is skipped.
    for (const wxString& part : wxSplit(m_AddYearsCategoryList, ';', 0))
    {
        if (part.empty())
            continue;
        // The choices hold shown names, so a stored name is translated before the search. One
        // without a match is not preselected.
        wxString label = wxGetTranslation(part);
        label.Replace("&", "&&");
        const int at = choices.Index(label, true);
        if (at != wxNOT_FOUND)
            selected.Add(at);
    }
    dialog.SetSelections(selected);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxArrayString names;
    for (int index : dialog.GetSelections())
    {
        wxString name = choices[index];
        name.Replace("&&", "&");
        // The shown name leads back to the stored one, which is what the list keeps; a name that
        // is not found is kept as shown.
        auto stored = categories.find(name);
        names.Add(stored != categories.end() ? stored->second : name);
    }
    m_AddYearsCategoryList = wxJoin(names, ';', 0);
}

// Copies the state of the controls into the given configuration. Without the panel it returns
// before touching a setting.
void CDialogOptions::WriteGeneralSettings(CConfig& config)
{
    const wxString none;
    if (!m_GeneralPanel)
        return;
    config.AddYears.Set(none, none, Ticked(m_GeneralAddYears, config.AddYears.Get(none, none)));
    config.EventsInTray = Ticked(m_GeneralEventsInTray, config.EventsInTray);
    config.SmartWindows.Set(none, none, Ticked(m_GeneralSmartWindows, false));
    config.ClickThrough.Set(none, none, Ticked(m_GeneralClickThrough, false));
    config.LockWindows.Set(none, none, Ticked(m_GeneralLockWindows, false));
    config.HideFromTaskbar.Set(none, none, Ticked(m_GeneralTaskbar, false));
    config.UseRetinaResolution = Ticked(m_GeneralRetina, false);
    if (m_GeneralStartWeekday)
        config.FirstWeekday.Set(none, none, m_GeneralStartWeekday->GetSelection());
    // A choice with nothing selected returns -1, so the index is checked at both ends before it is
    // used on m_LanguageIDs.
    if (m_GeneralLanguage && m_GeneralLanguage->GetSelection() >= 0 &&
        m_GeneralLanguage->GetSelection() < static_cast<int>(m_LanguageIDs.size()))
        config.SetLanguage(m_LanguageIDs[m_GeneralLanguage->GetSelection()]);
    if (m_ViewTransparencyNormalSlider)
        config.TransparencyNormal.Set(none, none, m_ViewTransparencyNormalSlider->GetValue());
    if (m_ViewTransparencyMouseOverSlider)
        config.TransparencyMouseOver.Set(none, none, m_ViewTransparencyMouseOverSlider->GetValue());
    config.TransparencyApplyToAll.Set(none, none, Ticked(m_ViewTransparencyApplyToAll, false));
    if (m_FontSizeSlider)
        config.FontScale.Set(none, none, m_FontSizeSlider->GetValue());
    if (m_GeneralPosition)
        config.WindowPosition.Set(none, none, m_GeneralPosition->GetSelection());
    config.AddYearsCategoryList = m_AddYearsCategoryList;
}
