#include "Application/Dialogs/WizardCalendar.h"

#include <memory>

#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include "Application/Core/Log.h"
#include "Application/Dialogs/WizardPageCalendar.h"
#include "Application/Model/Util.h"
#include "Application/Skins/SkinContext.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// The wizard's picture from the resource archive; none when the archive has none.
wxBitmap WizardImage()
{
    const wxString resources = CSkinContext::Get().GetPath(PATH_RESOURCES);
    if (resources.empty())
        return wxBitmap();
    wxLogNull quiet;   // no picture is no fault
    wxFileSystem files;
    std::unique_ptr<wxFSFile> file(
        files.OpenFile("file:" + CUtil::EncodePath(resources + "resources.zrc") + "#zip:/res/wizard.png"));
    if (!file || !file->GetStream())
        return wxBitmap();
    wxImage image;
    if (!image.LoadFile(*file->GetStream(), wxBITMAP_TYPE_PNG))
        return wxBitmap();
    return wxBitmap(image);
}
}   // namespace

CWizardCalendar::CWizardCalendar(wxWindow* parent)
    : wxWizard(parent, ID_WIZARD, CWindowContext::TitleOf(_("Create a new calendar")), WizardImage(),
               wxDefaultPosition, wxDEFAULT_DIALOG_STYLE)
{
    m_PluginPage = new CWizardPageCalendarPlugin(this);
    m_CustomPage = new CWizardPageCalendarCustom(this, m_PluginPage);
    m_NamePage = new CWizardPageCalendarName(this, m_CustomPage);
    wxWizardPageSimple::Chain(m_PluginPage, m_CustomPage);
    wxWizardPageSimple::Chain(m_CustomPage, m_NamePage);
    const double scale = CUtil::GetDPIScale();
    SetPageSize(wxSize(static_cast<int>(460 * scale), static_cast<int>(300 * scale)));
    // Closing the wizard during an action never waits for it.
    Bind(wxEVT_WIZARD_CANCEL, [this](wxWizardEvent& event) {
        AbandonAction();
        event.Skip();
    });
}

CWizardCalendar::~CWizardCalendar()
{
    CLog::Debug("Wizard deleted");
}

void CWizardCalendar::SetCalendars(const CCalendarArray& calendars)
{
    m_NamePage->SetCalendars(calendars);
}

void CWizardCalendar::Initialize()
{
    GetPageAreaSizer()->Add(m_PluginPage);
    m_firstpage = m_PluginPage;
    // The opener reads the result after the close and destroys the wizard itself; the toolkit
    // would destroy a wizard it takes for modeless at once.
    m_wasModal = true;
    (void)ShowPage(m_PluginPage, true);
}

CCalendarHandler* CWizardCalendar::GetCalendarHandler() const
{
    return m_CustomPage->GetCalendarHandler();
}

void CWizardCalendar::AbandonAction()
{
    m_CustomPage->AbandonAction();
}
