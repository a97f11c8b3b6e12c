#include "Plugins/Office365Plugin/Office365Handler.h"

#include <wx/intl.h>

#include "Plugins/Office365Plugin/Office365Thread.h"

COffice365Handler::COffice365Handler(wxConfigBase* config, const wxString& name, const wxString& plugin)
    : CGraphHandler(CMicrosoftGraph::c_Office365, config, name, plugin)
{
}

CCalendarHandler* COffice365Handler::Create(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new COffice365Handler(config, name, plugin);
}

CCalendarHandler* COffice365Handler::Duplicate()
{
    auto* handler = new COffice365Handler(m_Config, m_Name, m_Plugin);
    handler->CopyFrom(*this);
    return handler;
}

wxString COffice365Handler::GetWizardDescription()
{
    return wxGetTranslation("Enter your Office 365 account email address and click the \"Select calendar\" button "
                            "and choose the calendar you want to access.");
}

Office365Settings* COffice365Handler::DuplicateSettings() const
{
    auto* copy = new Office365Settings;
    CopySettings(*copy);
    return copy;
}

CGraphThread* COffice365Handler::NewThread()
{
    return new COffice365Thread(this, DuplicateSettings());
}
