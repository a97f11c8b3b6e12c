// Languages the toolkit does not know, outdated translations in the settings folder, the help
// controller, the one-time release notes and closing every open dialog.
#include "Application/Shell/Toskavelin.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include "Application/Control/ControlWindow.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/ActionThread.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Settings/Config.h"

namespace
{
struct AddedLanguage
{
    int id;
    const char* canonical;
    const char* description;
};

const AddedLanguage c_AddedLanguages[] = {
    {911, "bs", "Bosnian"},
    {912, "ast_ES", "Asturian"},
    {913, "chr", "Cherokee"},
    {914, "fil", "Filipino"},
    {915, "l33t", "Leet-Speak"},
    {916, "de_DE2", "German (Sonnabend)"},
    {917, "cv_RU", "Chuvash"},
    {918, "sr_SR", "Serbian"},
    {919, "fur_IT", "Friulian"},
};
}   // namespace

void CToskavelin::AddLanguages()
{
    for (const AddedLanguage& language : c_AddedLanguages)
    {
        wxLanguageInfo info;
        info.Language = language.id;
        info.CanonicalName = language.canonical;
        info.Description = language.description;
        info.LayoutDirection = wxLayout_LeftToRight;
        wxLocale::AddLanguage(info);
    }
}

void CToskavelin::CleanOldLanguages()
{
    const wxString config = GetPath(PATH_LANGUAGES_CONFIG);
    const wxString program = GetPath(PATH_LANGUAGES_PROGRAM);
    if (config == program)
        return;
    wxDir dir;
    {
        wxLogNull quiet;
        if (!wxDirExists(config) || !dir.Open(config))
            return;
    }
    const wxString catalog = GetApplicationName() + ".mo";
    const wxString source = GetApplicationName() + ".po";
    wxArrayString entries;
    wxString entry;
    for (bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&entry))
        entries.push_back(entry);
    for (const wxString& name : entries)
    {
        const wxString folder = config + name;
        CLog::DebugArgs("Found locale folder: %s", folder);
        if (!wxDirExists(program + name))
            continue;
        const wxString configCatalog = folder + "/" + catalog;
        const wxString programCatalog = program + name + "/" + catalog;
        wxLogNull quiet;
        const wxULongLong configSize = wxFileName::GetSize(configCatalog);
        const wxULongLong programSize = wxFileName::GetSize(programCatalog);
        CLog::DebugArgs("Config lang size: %i", static_cast<int>(configSize == wxInvalidSize ? 0 : configSize.GetLo()));
        CLog::DebugArgs("Program lang size: %i", static_cast<int>(programSize == wxInvalidSize ? 0 : programSize.GetLo()));
        wxDateTime configCreated, programCreated;
        (void)wxFileName(configCatalog).GetTimes(nullptr, nullptr, &configCreated);
        (void)wxFileName(programCatalog).GetTimes(nullptr, nullptr, &programCreated);
        CLog::DateTime(LOG_DEBUG, "Config lang created:", configCreated, false);
        CLog::DateTime(LOG_DEBUG, "Program lang created:", programCreated, false);
        if (configSize != wxInvalidSize && programSize != wxInvalidSize && configSize < programSize &&
            configCreated.IsValid() && programCreated.IsValid() && configCreated < programCreated)
        {
            CLog::Debug("There is a newer file in the program folder -> delete");
            (void)wxRemoveFile(configCatalog);
            (void)wxRemoveFile(folder + "/" + source);
            (void)wxRmdir(folder);
        }
    }
}

wxHtmlHelpController* CToskavelin::GetHelpController()
{
    wxString language = m_Config ? m_Config->SkinLanguage.GetValue() : wxString();
    if (language.empty() && m_Config)
        language = wxLocale::GetLanguageName(m_Config->GetLanguage());
    if (language != m_HelpLanguage)
    {
        if (m_HelpController)
        {
            m_HelpController->Quit();
            delete m_HelpController;
            m_HelpController = nullptr;
        }
        m_HelpLanguage = language;
    }
    if (!m_HelpController)
    {
        m_HelpController = new wxHtmlHelpController(wxHF_DEFAULT_STYLE, nullptr);
        const wxString folder = GetPath(PATH_PROGRAM);
        wxString book = folder + GetApplicationName() + "-" + language + ".htb";
        if (!wxFileExists(book))
            book = folder + GetApplicationName() + ".htb";
        m_HelpBookLoaded = wxFileExists(book) && m_HelpController->AddBook(wxFileName(book), false);
        if (!m_HelpBookLoaded)
            CLog::WarningArgs("Unable to read the help book %s", book);
    }
    return m_HelpController;
}

bool CToskavelin::ShowHelp(const wxString& strSection)
{
    wxHtmlHelpController* controller = GetHelpController();
    if (!m_HelpBookLoaded)
    {
        CLog::WarningArgs("There is no help book to show %s in.", strSection);
        return false;
    }
    return controller->Display(strSection);
}

void CToskavelin::ShowReleaseNotes()
{
    if (!m_Config || m_Config->GoogleCalendarCheck.GetValue())
        return;
    wxConfigBase* file = wxConfigBase::Get();
    const wxString group = file->GetPath();
    const long count = file->ReadLong("/Calendars/Count", 0);
    bool found = false;
    for (long i = 1; i <= count && !found; ++i)
    {
        const wxString entry = wxString::Format("/Calendars/Calendar%ld/", i);
        found = file->Read(entry + "Plugin", wxString()) == "Google Calendar" && file->ReadBool(entry + "Enabled", true);
    }
    file->SetPath(group);
    if (found)
        (void)CDialogMessage::Show(
            nullptr, wxString(), _("Google Calendar support has been changed"),
            _("The Google Calender support uses now a different calendar type. To show the Google events again you need to create a new calendar and choose 'Google Calendar (v3)' as the calendar type."),
            CDialogMessage::KIND_INFORMATION, {{MESSAGE_BUTTON_OK, _("&Ok")}});
    m_Config->GoogleCalendarCheck = true;
    m_Config->Save(true);
}

void CToskavelin::CloseAllDialogs()
{
    if (m_ControlWindow)
        m_ControlWindow->NullMessageDialog();
    CDialogMessage::DestroyWindows();
    for (const char* name : {"About", "NewManager", "DebugWindow", "Options"})
        if (auto window = wxDynamicCast(wxWindow::FindWindowByName(name), wxTopLevelWindow))
            window->Destroy();
    // An editor closed without a question keeps its unsaved changes in a draft file.
    for (CDialogComponent* editor : CDialogComponent::GetOpenEditors())
        (void)editor->KeepDraft();
    for (const char* name : {"EventDialog", "TodoDialog", "SkinSettings", "Categories"})
    {
        // Deleting at once lets the next lookup find the next one.
        while (auto window = wxDynamicCast(wxWindow::FindWindowByName(name), wxTopLevelWindow))
            delete window;
    }
    if (m_HelpController && m_HelpController->GetFrame() && m_HelpController->GetFrame()->IsShown())
        m_HelpController->GetFrame()->Close();
    // A wizard's check that was still running when its wizard closed ends here (its transfer's
    // time-outs bound the wait); no thread is killed.
    CActionThread::WaitForAbandoned();
}
