// CSkinXML: the windows of an XML skin. The desktop and today windows are built here from their
// definitions, on demand, and the tray icon is given its element; the tooltip and alarm
// builders are not built yet: they make nothing and say so in the debug log.
#include <memory>
#include <vector>

#include "Application/Core/Log.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinXML.h"
#include "Application/SkinReaders/TrayIconTarget.h"
#include "Application/Skins/SkinContext.h"
#include "Application/Windows/WindowContainer.h"

CWindowTooltip* CSkinXML::CreateTooltip()
{
    CLog::Debug("CSkinXML::CreateTooltip: the tooltip of XML skins is not built yet");
    return nullptr;
}

CWindowAlarm* CSkinXML::CreateAlarm()
{
    CLog::Debug("CSkinXML::CreateAlarm: the alarm window of XML skins is not built yet");
    return nullptr;
}

wxArrayString CSkinXML::ReadTrayIconElements()
{
    wxArrayString elements;
    for (wxXmlNode* node : m_TrayIcons)
        elements.Add(GetPropertyValue(node, "element"));
    return elements;
}

// ---- Desktop and today windows, tray icon ----------------------------------------------------

namespace
{
// Makes the native window of a new container; null (logged) when it cannot be made.
CWindowContainer* CreateContainer(const wxString& strID, CSkin* skin)
{
    auto window = std::make_unique<CWindowContainer>(strID, skin);
    if (!window->Create())
    {
        CLog::ErrorArgs("Unable to create the native window for the window \"%s\".", strID);
        return nullptr;
    }
    return window.release();
}
}   // namespace

CWindowContainer* CSkinXML::CreateWindow(const wxString& strID)
{
    wxString name;
    CUtil::SplitWindowID(strID, name, nullptr);
    m_CurrentWindow = strID;
    if (strID.Contains("/"))
    {
        CLog::ErrorArgs("Window \"%s\" cannot be created because its name contains an illegal character.", strID);
        return nullptr;
    }
    const auto found = m_Windows.find(name);
    if (found == m_Windows.end())
    {
        CLog::ErrorArgs("Unable to create a window with id \"%s\". The skin doesn't contain such.", strID);
        m_CurrentWindow.clear();
        return nullptr;
    }
    CWindowContainer* window = CreateContainer(strID, this);
    if (window)
    {
        ParseCommonWindow(window, found->second);
        ParseItems(window, nullptr, found->second->GetChildren(), nullptr);
    }
    m_CurrentWindow.clear();
    return window;
}

CWindowContainer* CSkinXML::CreateToday()
{
    if (!m_Today)
    {
        CLog::Error("Unable to create the today window. The skin doesn't contain such.");
        return nullptr;
    }
    // "Today" stays the current window after the build.
    m_CurrentWindow = "Today";
    CWindowContainer* window = CreateContainer("Today", this);
    if (!window)
        return nullptr;
    ParseCommonWindow(window, m_Today);
    ParseItems(window, nullptr, m_Today->GetChildren(), nullptr);
    return window;
}

void CSkinXML::ParseCommonWindow(CWindowContainer* window, wxXmlNode* definition)
{
    // The four size pairs go through the same two integers, so a value that is not a number
    // keeps what the pair before it left: an empty minW takes w, an empty maxW minW.
    int width = -1;
    int height = -1;
    auto pair = [&](const char* w, const char* h, const char* def) {
        width = ReadNumber(definition, w, def, width);
        height = ReadNumber(definition, h, def, height);
        return wxSize(width, height);
    };
    window->SetDefaultWindowSize(pair("w", "h", "-1"));
    window->SetMinimumWindowSize(pair("minW", "minH", "-1"));
    window->SetMaximumWindowSize(pair("maxW", "maxH", "-1"));
    window->SetWindowSizeSteps(pair("stepW", "stepH", "1"));
    window->SetThreshold(ReadNumber(definition, "threshold", "64", 64));
    if (Action* create = ReadAction(definition, "oncreate"))
        window->SetCreateAction(create);
    if (Action* init = ReadAction(definition, "oninit"))
        window->SetInitalizeAction(init);
    const wxString resize = GetPropertyValue(definition, "resize", "NONE");
    if (!resize.empty())
        window->SetResizeDirection(CUtil::ParseResize(resize));
    window->SetResizeMargin(ReadNumber(definition, "resizemargin", "16", 16, false));
    const int rate = ReadNumber(definition, "updaterate", "-1", -1);
    if (rate != -1)
        window->SetUpdateRate(rate);
}

void CSkinXML::InitializeTrayIcon(CTrayIcon& trayIcon)
{
    TrayIconTarget::Initialize(trayIcon, this);
    if (m_TrayIcons.empty())
    {
        TrayIconTarget::SetElement(trayIcon, CreateDefaultTray());
        return;
    }
    wxString preferred;
    if (const CConfig* config = CSkinContext::Get().GetConfig())
        preferred = config->TrayIconElement.Get(m_SkinName, wxString());
    // The user's choice wins; without it the last definition marked for this system wins over
    // the first definition.
    bool found = false;
    for (wxXmlNode* node : m_TrayIcons)
    {
        const wxString element = GetPropertyValue(node, "element");
        const wxString os = GetPropertyValue(node, "defaultforos");
        if (element == preferred)
        {
            TrayIconTarget::SetElement(trayIcon, element);
            found = true;
        }
        else if (!found)
        {
            if (TrayIconTarget::GetElement(trayIcon).empty() || os.IsSameAs("linux", false))
                TrayIconTarget::SetElement(trayIcon, element);
        }
    }
    CLog::DebugArgs("TrayIcon element: %s", TrayIconTarget::GetElement(trayIcon));
}

bool CSkinXML::HasItemOfType(wxXmlNode* first, const wxString& name)
{
    // Depth first without recursion, so no nesting of the document can exhaust the stack: the
    // stack holds the sibling to go on with after each element's children.
    std::vector<wxXmlNode*> pending;
    wxXmlNode* node = first;
    while (node || !pending.empty())
    {
        if (!node)
        {
            node = pending.back();
            pending.pop_back();
            continue;
        }
        if (node->GetType() == wxXML_ELEMENT_NODE)
        {
            if (node->GetName().IsSameAs(name, false))
                return true;
            if (node->GetChildren())
            {
                pending.push_back(node->GetNext());
                node = node->GetChildren();
                continue;
            }
        }
        node = node->GetNext();
    }
    return false;
}
