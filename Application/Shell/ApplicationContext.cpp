/*
 * Answers what the control window, the calendar source functions and the skins ask, mostly by
 * passing the call to the application object at that moment, so a caller gets its present state
 * and not a copy held here. The other answers come from the toolkit (dark mode), from static
 * helpers (downloads, backups, installing, the receiver of a sign-in, the scale) or, for the
 * password manager, from the base class as a fallback. The only state kept between calls is the
 * layout direction, which IsRightToLeft finds again when the locale changes.
 */
#include "Application/Shell/ApplicationContext.h"

#include <wx/intl.h>
#include <wx/settings.h>

#include "Application/Model/Util.h"
#include "Application/Shell/Authenticate.h"
#include "Application/Shell/BackupHelper.h"
#include "Application/Shell/DropTarget.h"
#include "Application/Shell/DownloadThread.h"
#include "Application/Shell/Toskavelin.h"

CApplicationContext::CApplicationContext(CToskavelin& app) : m_App(app)
{
}

bool CApplicationContext::HasApplication()
{
    // Constant, because an object of this class cannot be made without an application to refer to.
    return true;
}

CCalendarManager* CApplicationContext::GetCalendarManager()
{
    return m_App.GetCalendarManager();
}

CCategoryManager* CApplicationContext::GetCategoryManager()
{
    return m_App.GetCategoryManager();
}

CConfig* CApplicationContext::GetConfig()
{
    return m_App.GetConfig();
}

CControlWindow* CApplicationContext::GetControlWindow()
{
    // Can be null: the list and window contexts test this pointer on each use, and callers here
    // need the same test.
    return m_App.GetControlWindow();
}

CTrayIcon* CApplicationContext::GetTrayIcon()
{
    return m_App.GetTrayIcon();
}

CPluginManager* CApplicationContext::GetPluginManager()
{
    return m_App.GetPluginManager();
}

CPasswordManager* CApplicationContext::GetPasswordManager()
{
    // The application's own encoding, the one the settings object uses, once start-up made it.
    if (CPasswordManager* passwords = m_App.GetPasswordManager())
        return passwords;
    // The class name in front is needed: a plain call would be virtual and come back to this
    // method without end. A pointer fetched this early need not be the one returned later, so it
    // should be asked for again and not kept.
    return CAppContext::GetPasswordManager();
}

wxString CApplicationContext::GetPath(PATH_TYPE type)
{
    return m_App.GetPath(type);
}

wxDateTime CApplicationContext::GetDisplayMonth()
{
    return *m_App.GetDisplayMonth();
}

lua_State* CApplicationContext::GetLuaState()
{
    return m_App.GetLuaState();
}

void CApplicationContext::ExecuteAction(const Action* pAction)
{
    m_App.ExecuteAction(pAction);
}

SkinData* CApplicationContext::GetCurrentSkin()
{
    // Null while no skin is current, so test it before reading a member.
    return m_App.GetCurrentSkin();
}

std::vector<CWindowContainer*> CApplicationContext::FindWindows(const wxString& strName)
{
    return m_App.FindWindows(strName);
}

CDownloadResult* CApplicationContext::StartDownload(wxEvtHandler* pReceiver, const wxString& strUrl, int ref,
                                                    const wxString& strID, const wxString& strSkin,
                                                    const wxString& strData, int command)
{
    return CDownloadThread::Start(pReceiver, strUrl, ref, strID, strSkin, strData, command);
}

bool CApplicationContext::IsDarkMode()
{
    // Not remembered here, unlike the layout direction, so each call gives the toolkit's present
    // answer.
    return wxSystemSettings::GetAppearance().IsDark();
}

bool CApplicationContext::IsRightToLeft()
{
    const wxLocale* locale = wxGetLocale();
    // Without a locale the pair is null and -1, which is also what the remembered fields start
    // with; m_DirectionKnown is what makes the first call look the direction up in that case too.
    const int language = locale ? locale->GetLanguage() : -1;
    // The pointer alone is not enough: a new locale object can lie at the address of a deleted
    // one. If English is replaced by Arabic at the same address, only the language differs, and
    // that is what causes the new lookup.
    if (!m_DirectionKnown || locale != m_DirectionLocale || language != m_DirectionLanguage)
    {
        m_DirectionKnown = true;
        // Only an explicit right-to-left answer counts; left-to-right and the toolkit's default
        // both give false.
        m_RightToLeft = m_App.GetLayoutDirection() == wxLayout_RightToLeft;
        m_DirectionLocale = locale;
        m_DirectionLanguage = language;
    }
    return m_RightToLeft;
}

double CApplicationContext::GetDPIScale()
{
    // The skins' #SCALE# and their choice of the large pictures follow the screen's resolution.
    return CUtil::GetDPIScale();
}

const wxLocale* CApplicationContext::GetLocale()
{
    return m_App.GetLocale();
}

int64_t CApplicationContext::GetStartupTime()
{
    return m_App.GetStartupTime();
}

void CApplicationContext::SetStartupTime(int64_t seconds)
{
    m_App.SetStartupTime(seconds);
}

int CApplicationContext::GetStartupDelaySecs()
{
    return m_App.GetStartupDelaySecs();
}

void CApplicationContext::SetDisplayMonth(const wxDateTime& date)
{
    // The list context's SetDisplayMonth and RedrawAll call the registered CAppContext, so they
    // arrive here while this object is registered.
    m_App.SetDisplayMonth(date);
}

void CApplicationContext::RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange)
{
    m_App.RedrawAll(bUpdateBackground, bOnlyMonthChange);
}

void CApplicationContext::RedrawOne(CWindowContainer* pWindow, bool bUpdateBackground)
{
    if (pWindow)
        (void)m_App.RedrawOne(pWindow, bUpdateBackground);
}

bool CApplicationContext::RefreshSettings(bool bReloadEvents)
{
    return m_App.RefreshSettings(bReloadEvents);
}

void CApplicationContext::OrganizeBackups(const wxString& folder, int count)
{
    CBackupHelper::OrganizeBackupsInBackground(folder, count);
}

bool CApplicationContext::InstallFile(const wxString& strPath, bool bQuiet)
{
    // The installer is the one InstallDroppedFile of the window context uses, but there quiet is
    // fixed to false. wxFileName splits the text: "/home/a/skin" is the file "skin" in "/home/a",
    // while "/home/a/skin/" is a folder with an empty file name.
    return CDropTarget::Install(wxFileName(strPath), wxFileName(), bQuiet);
}

bool CApplicationContext::LaunchAuthReceiver(wxWindow* pWindow, const wxString& strState)
{
    return CAuthenticate::LaunchHTTPServer(pWindow, strState);
}

CTaskManager* CApplicationContext::GetTaskManager()
{
    return m_App.GetTaskManager();
}

CSkinManager* CApplicationContext::GetSkinManager()
{
    return m_App.GetSkinManager();
}

void CApplicationContext::ReloadConfig()
{
    m_App.ReloadConfig();
}

bool CApplicationContext::ShowHelp(const wxString& strSection)
{
    return m_App.ShowHelp(strSection);
}
