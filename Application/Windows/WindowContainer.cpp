#include "Application/Windows/WindowContainer.h"

#include <algorithm>

#include "Application/Core/Log.h"
#include "Application/Items/Item.h"
#include "Application/Model/Action.h"
#include "Application/Model/Util.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContext.h"

CWindowContainer::CWindowContainer(const wxString& id, CSkin* skin)
    : CWindowBase(id, skin), m_SkinName(skin ? skin->GetSkinName() : wxString())
{
    ResetSubstitutes();
}

CWindowContainer::CWindowContainer(const wxString& skinName, const wxString& id)
    : CWindowBase(id, nullptr), m_SkinName(skinName)
{
    ResetSubstitutes();
}

CWindowContainer::~CWindowContainer()
{
    m_Items.clear();
}

wxString CWindowContainer::GetSkinName() const
{
    return m_SkinName;
}

void CWindowContainer::AddItem(CItem* pItem)
{
    if (!pItem)
        return;
    pItem->SetWindow(this);
    m_Items.emplace_back(pItem);
}

CItem* CWindowContainer::FindItem(const wxString& strID) const
{
    for (const std::unique_ptr<CItem>& item : m_Items)
        if (CItem* found = item->FindID(strID))
            return found;
    return nullptr;
}

bool CWindowContainer::Initialize(bool bRecalculate)
{
    const CConfig& config = CWindowContext::Get().GetSettings();
    const wxString skin = GetSkinName();
    if (config.UseWindowNames.Get(skin, m_ID))
        SetTitle(m_ID);
    m_StandardTooltips.clear();
    SendLuaEvent(LUA_EVENT_INITIALIZE, CStringMap());

    wxSize start(m_DefaultWindowSize.x > 0 ? m_DefaultWindowSize.x : -1,
                 m_DefaultWindowSize.y > 0 ? m_DefaultWindowSize.y : -1);
    if (m_MinimumWindowSize.x > 0 && start.x < m_MinimumWindowSize.x)
        start.x = m_MinimumWindowSize.x;
    if (m_MinimumWindowSize.y > 0 && start.y < m_MinimumWindowSize.y)
        start.y = m_MinimumWindowSize.y;
    SetSubstitute("WIDTH", wxString::Format("%i", start.x));
    SetSubstitute("HEIGHT", wxString::Format("%i", start.y));

    for (const std::unique_ptr<CItem>& item : m_Items)
        item->Create(bRecalculate);
    for (const std::unique_ptr<CItem>& item : m_Items)
    {
        item->CalculateWidth();
        item->CalculateHeight();
    }

    // A window without a width is as wide as its items need.
    int width = start.x;
    if (width == -1)
    {
        CItem* previous = nullptr;
        for (const std::unique_ptr<CItem>& item : m_Items)
        {
            const int right = item->CalculateX(-1, previous);
            width = std::max(width, right + item->GetExtraArea()[2]);
            previous = item.get();
        }
        if (width < 1)
        {
            CLog::WarningArgs("Window \"%s\" doesn't have any width. Using the default value.", m_ID);
            width = config.DefaultSizeX;
        }
    }
    int height = start.y;
    {
        CItem* previous = nullptr;
        for (const std::unique_ptr<CItem>& item : m_Items)
        {
            item->CalculateX(width, previous);
            const int bottom = item->CalculateY(start.y, previous);
            height = std::max(height, bottom + item->GetExtraArea()[3]);
            previous = item.get();
        }
    }
    if (height < 1)
    {
        CLog::WarningArgs("Window \"%s\" doesn't have any height. Using the default value.", m_ID);
        height = config.DefaultSizeY;
    }
    {
        CItem* previous = nullptr;
        for (const std::unique_ptr<CItem>& item : m_Items)
        {
            item->CalculateY(height, previous);
            previous = item.get();
        }
    }

    wxSize size = start;
    if (size.x < 1)
        size.x = width;
    if (size.y < 1)
        size.y = height;
    if (size.x < 1 && size.y < 1)
    {
        CLog::Message("Unable to initialize the window: The window does not have a proper size");
        return false;
    }
    for (const std::unique_ptr<CItem>& item : m_Items)
        item->Initialize(size);
    for (const std::unique_ptr<CItem>& item : m_Items)
        item->AddStandardTooltip();

    m_RealWindowSize = size;
    const int scale = config.WindowScale.Get(skin, m_ID);
    if (scale != 100 && scale > 0)
        size = wxSize(int(size.x * (scale / 100.0)), int(size.y * (scale / 100.0)));
    SetSize(size);
    if (m_InitializeAction)
        CWindowContext::Get().ExecuteAction(m_InitializeAction.get());
    return true;
}

wxBitmap CWindowContainer::DrawItems()
{
    wxBitmap bitmap = CImageTools::CreateBitmap(m_RealWindowSize.x, m_RealWindowSize.y, 0);
    if (!bitmap.IsOk())
        return bitmap;
    for (const std::unique_ptr<CItem>& item : m_Items)
        if (item->IsVisible())
            item->Draw(bitmap);
    return bitmap;
}

void CWindowContainer::RedrawWindow(bool bRedrawAll, bool bUpdateBackground)
{
    if (bUpdateBackground)
        ClearBackground();
    RedrawContents(bRedrawAll);
}

void CWindowContainer::RedrawContents(bool)
{
    wxBitmap bitmap = DrawItems();
    if (bitmap.IsOk())
        SetTransparency(bitmap);
}

void CWindowContainer::SetSubstitute(const wxString& strVar, const wxString& strSubs)
{
    m_SubstituteMap[strVar] = strSubs;
}

void CWindowContainer::ResetSubstitutes()
{
    m_SubstituteMap.clear();
    const wxString skin = GetSkinName();
    m_SubstituteMap["#SKIN#"] = skin;
    m_SubstituteMap["#WINDOW#"] = skin + "::" + m_ID;
    double fontScale = CWindowContext::Get().GetSettings().FontScale.Get(wxString(), wxString()) / 100.0;
    if (fontScale == 0)
        fontScale = 1;
    m_SubstituteMap["#SCALE#"] = CUtil::FromDouble(fontScale * CUtil::GetDPIScale());
}

void CWindowContainer::ReplaceSubstitutes(wxString& strValue) const
{
    if (strValue.find('#') == wxString::npos)
        return;
    for (const auto& [key, value] : m_SubstituteMap)
        strValue.Replace("#" + key + "#", value);
}

void CWindowContainer::ReplaceSubstitutes(Action* pAction) const
{
    if (!pAction)
        return;
    pAction->parameters.clear();
    for (const wxString& parameter : pAction->originalParameters)
    {
        auto found = m_SubstituteMap.find(parameter);
        pAction->parameters.push_back(found != m_SubstituteMap.end() ? found->second : parameter);
    }
}

void CWindowContainer::AddTooltip(const wxRect& rect, const wxString& text)
{
    m_StandardTooltips.push_back({rect, text});
}

bool CWindowContainer::SetLuaEventHandler(int ref, int index, const wxString& data)
{
    if (index >= c_EventCount)
    {
        CLog::WarningArgs("The event id (%i) is larger than maximum (%i)", index, c_EventCount);
        return false;
    }
    if (index < 0)
    {
        CLog::WarningArgs("The event id (%i) is larger than maximum (%i)", index, c_EventCount);
        return false;
    }
    m_LuaHandlers[index].callback = ref;
    m_LuaHandlers[index].data = data;
    return true;
}

CWindowContainer::LuaEventHandler CWindowContainer::GetLuaEventHandler(int index) const
{
    if (index < 0 || index >= c_EventCount)
        return LuaEventHandler();
    return m_LuaHandlers[index];
}
