#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoHandler.h"

#include <wx/intl.h>

#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoThread.h"

CMicrosoftToDoHandler::CMicrosoftToDoHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
    : CGraphHandler(CMicrosoftGraph::c_MicrosoftToDo, config, name, plugin)
{
}

CCalendarHandler* CMicrosoftToDoHandler::Create(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CMicrosoftToDoHandler(config, name, plugin);
}

CCalendarHandler* CMicrosoftToDoHandler::Duplicate()
{
    auto* handler = new CMicrosoftToDoHandler(m_Config, m_Name, m_Plugin);
    handler->CopyFrom(*this);
    return handler;
}

wxString CMicrosoftToDoHandler::GetWizardDescription()
{
    return wxGetTranslation("Enter your Microsoft To Do account email address and click the \"Select calendar\" "
                            "button and choose the calendar you want to access.");
}

MicrosoftToDoSettings* CMicrosoftToDoHandler::DuplicateSettings() const
{
    auto* copy = new MicrosoftToDoSettings;
    CopySettings(*copy);
    return copy;
}

CGraphThread* CMicrosoftToDoHandler::NewThread()
{
    return new CMicrosoftToDoThread(this, DuplicateSettings());
}
