// CControlWindow: the global hotkeys of the settings. Each definition with a key and a function
// is grabbed on the desktop at every settings refresh; a press queues its function as an action,
// as a click on the tray icon does. A combination the desktop will not give (another program
// holds it) is logged and told to the user once per refresh.
#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/GlobalHotkeys.h"
#include "Application/Control/HotkeyControl.h"
#include "Application/Core/Log.h"
#include "Application/Model/Action.h"
#include "Application/Settings/Config.h"

void CControlWindow::QueueAction(const wxString& function)
{
    auto* action = new Action;
    action->function = function;
    // OnExecuteCommand runs the action and deletes it.
    auto* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_EXECUTE);
    event->SetClientData(action);
    wxQueueEvent(GetEventHandler(), event);
}

void CControlWindow::OnHotkey(const wxString& function)
{
    CLog::DebugArgs("Hotkey pressed: %s", function);
    QueueAction(function);
}

void CControlWindow::RegisterHotkeys()
{
    UnregisterHotkeys();
    CConfig* config = CAppContext::Get().GetConfig();
    if (!config)
        return;
    if (!m_GlobalHotkeys)
        m_GlobalHotkeys = std::make_unique<CGlobalHotkeys>([this](const wxString& function) { OnHotkey(function); });
    wxString refused;
    for (const auto& hotkey : config->GetHotkeys())
    {
        if (!hotkey || hotkey->keyCode == 0 || hotkey->function.empty())
            continue;
        wxString reason;
        if (m_GlobalHotkeys->Register(*hotkey, reason))
            continue;
        const wxString keys = CHotkeyControl::ConvertHotkeyDefinitionToString(hotkey.get());
        CLog::ErrorArgs("The hotkey %s for %s could not be registered: %s.", keys, hotkey->function, reason);
        refused += wxString::Format("\n%s (%s): %s", keys, CUtil::FixHotkeyString(hotkey->function), reason);
    }
    if (!refused.empty())
        CAppContext::Get().ShowAsyncMessage(_("These hotkeys could not be registered:") + refused,
                                            wxOK | wxICON_WARNING);
}

void CControlWindow::UnregisterHotkeys()
{
    if (m_GlobalHotkeys)
        m_GlobalHotkeys->UnregisterAll();
}

size_t CControlWindow::GetRegisteredHotkeyCount() const
{
    return m_GlobalHotkeys ? m_GlobalHotkeys->GetCount() : 0;
}
