// CSkinXML: the windows of an XML skin, built from their definitions on demand: the desktop and
// today windows, the tooltip window with its own list, the alarm window with its own list
// (unless the skin places an alarm list itself), and the tray icon's element.
#include <memory>
#include <vector>

#include "Application/Calendar/ItemListAlarm.h"
#include "Application/Calendar/ItemListTooltip.h"
#include "Application/Calendar/WindowAlarm.h"
#include "Application/Calendar/WindowTooltip.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemImage.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinXML.h"
#include "Application/SkinReaders/TrayIconTarget.h"
#include "Application/Skins/SkinContext.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// Four values: cut, or padded with zeros.
wxArrayInt FourValues(wxArrayInt values)
{
    values.resize(4, 0);
    return values;
}

// The built-in list covers its window less the margins (left, top, right, bottom).
void PlaceBuiltInList(CItem* list, const wxArrayInt& margins)
{
    list->Set("x1", wxString::Format("%i", margins[0]));
    list->Set("y1", wxString::Format("%i", margins[1]));
    list->Set("x2", wxString::Format("%i", -margins[2]));
    list->Set("y2", wxString::Format("%i", -margins[3]));
    list->SetOrigin1(ALIGN_TOP_LEFT);
    list->SetOrigin2(ALIGN_BOTTOM_RIGHT);
}

// The settings the loading reads; their defaults without any.
const CConfig& Settings()
{
    const CConfig* config = CSkinContext::Get().GetConfig();
    return config ? *config : CWindowContext::Get().GetSettings();
}

// Whether the walk placed the item among the window's top-level items.
bool IsPlaced(const CWindowContainer* window, const CItem* item)
{
    for (const std::unique_ptr<CItem>& placed : window->GetItems())
        if (placed.get() == item)
            return true;
    return false;
}
}   // namespace

CWindowTooltip* CSkinXML::CreateTooltip()
{
    // The tooltip keeps the current window the builder before it left: its attributes see
    // that window's variables.
    auto window = std::make_unique<CWindowTooltip>(this);
    if (!window->Create())
    {
        CLog::Error("Unable to create the native window for the tooltip.");
        return nullptr;
    }
    window->SetDefaultWindowSize(wxSize(-1, -1));
    if (!m_Tooltip)
        return nullptr;
    window->SetThreshold(ReadNumber(m_Tooltip, "threshold", "64", 64));

    auto list = std::make_unique<CItemListTooltip>(this, window.get());
    const wxArrayInt offset = GetPropertyValueArray(m_Tooltip, "offset", "0,0");
    if (offset.size() == 2)
        window->SetOffset(wxPoint(offset[0], offset[1]));
    else
        CLog::Warning("Unable to parse the offset for the tooltip.");
    const wxArrayInt margins = FourValues(GetPropertyValueArray(m_Tooltip, "textmargins", "0,0,0,0"));
    window->SetTextMargins(margins);
    PlaceBuiltInList(list.get(), margins);
    // A skin may ask for a narrower list than the user's largest width.
    int maxWidth = CSkin::ScaledWidth(Settings().MaxTooltipWidth);
    const int skinWidth = ReadNumber(m_Tooltip, "maxwidth", "0", 0);
    if (skinWidth > 0 && (maxWidth < 0 || skinWidth < maxWidth))
        maxWidth = skinWidth;
    list->SetMaxWidth(maxWidth);

    for (wxXmlNode* node = m_Tooltip->GetChildren(); node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString tag = node->GetName();
        if (tag.IsSameAs("background", false))
        {
            auto image = std::make_unique<CItemImage>(this, window.get());
            ParseImage(window.get(), node, image.get());
            // The first background is the window's; later ones go.
            if (window->SetTooltipBackground(image.get()))
                image.release();
        }
        else if (tag.IsSameAs("separator", false))
            ReadListSeparator(window.get(), list.get(), node);
        else if (tag.IsSameAs("header", false))
            ReadListRow(window.get(), list.get(), node, TOOLTIPLIST_ITEM_HEADER, nullptr);
        else if (tag.IsSameAs("item", false))
            ReadListRow(window.get(), list.get(), node, TOOLTIPLIST_ITEM_TEXT, nullptr);
        else if (tag.IsSameAs("category", false))
        {
            const wxString id = GetPropertyValue(node, "id");
            CAppearanceItemArray appearances = ParseAppearance(node, wxString(), window->GetID(), false);
            m_CategoryAppearances.AddAppearanceItems(id, appearances);
        }
    }

    // The walk places the list at the first header or item child; a tooltip without rows
    // shows no list.
    CItemListTooltip* pending = list.get();
    ParseItems(window.get(), nullptr, m_Tooltip->GetChildren(), pending);
    if (IsPlaced(window.get(), pending))
    {
        list.release();
        window->SetTooltipList(pending);
    }
    return window.release();
}

CWindowAlarm* CSkinXML::CreateAlarm()
{
    if (!m_Alarm)
    {
        CLog::Error("Unable to create the alarm window. The skin doesn't contain such.");
        return nullptr;
    }
    auto window = std::make_unique<CWindowAlarm>(this);
    if (!window->Create())
    {
        CLog::Error("Unable to create the native window for the alarm window.");
        return nullptr;
    }
    ParseCommonWindow(window.get(), m_Alarm);
    // "Alarm" stays the current window after the build.
    m_CurrentWindow = window->GetID();

    // A skin that places its own alarm list anywhere in the window has no built-in one.
    std::unique_ptr<CItemListAlarm> list;
    if (!HasItemOfType(m_Alarm->GetChildren(), "alarmlist"))
    {
        list = std::make_unique<CItemListAlarm>(this, window.get());
        PlaceBuiltInList(list.get(), FourValues(GetPropertyValueArray(m_Alarm, "textmargins", "0,0,0,0")));
        list->SetMaxWidth(CSkin::ScaledWidth(Settings().MaxAlarmWidth));
        for (wxXmlNode* node = m_Alarm->GetChildren(); node; node = node->GetNext())
        {
            if (node->GetType() != wxXML_ELEMENT_NODE)
                continue;
            const wxString tag = node->GetName();
            if (tag.IsSameAs("header", false))
                ReadListRow(window.get(), list.get(), node, ALARMLIST_ITEM_HEADER, nullptr);
            else if (tag.IsSameAs("item", false))
                ReadListRow(window.get(), list.get(), node, ALARMLIST_ITEM_ITEM, nullptr);
            else if (tag.IsSameAs("separator", false))
                ReadListSeparator(window.get(), list.get(), node);
        }
    }
    // A built-in list the walk does not place (no header or item child) goes with the builder.
    CItemListAlarm* pending = list.get();
    ParseItems(window.get(), nullptr, m_Alarm->GetChildren(), pending);
    if (pending && IsPlaced(window.get(), pending))
        list.release();
    return window.release();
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
