#include "Application/Windows/WindowContainer.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/intl.h>

#include "Application/Core/Log.h"
#include "Application/Items/Item.h"
#include "Application/Model/Action.h"
#include "Application/Model/Util.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContext.h"

wxBitmap CWindowContainer::c_ResizeImage;

CWindowContainer::CWindowContainer(const wxString& id, CSkin* skin)
    : CWindowBase(id, skin),
      m_Timer(this, TIMER_PAINT),
      m_RedrawTimer(this, TIMER_REDRAW),
      m_SkinName(skin ? skin->GetSkinName() : wxString())
{
    Construct();
}

CWindowContainer::CWindowContainer(const wxString& skinName, const wxString& id)
    : CWindowBase(id, nullptr), m_Timer(this, TIMER_PAINT), m_RedrawTimer(this, TIMER_REDRAW), m_SkinName(skinName)
{
    Construct();
}

void CWindowContainer::Construct()
{
    Bind(wxEVT_TIMER, &CWindowContainer::OnPaintTimer, this, TIMER_PAINT);
    Bind(wxEVT_TIMER, &CWindowContainer::OnRedrawTimer, this, TIMER_REDRAW);
    if (!c_ResizeImage.IsOk())
        c_ResizeImage = CImageTools::LoadBitmapFromResources("resize-area.png", false, false);
    ResetSubstitutes();
}

CWindowContainer::~CWindowContainer()
{
    m_Timer.Stop();
    m_RedrawTimer.Stop();
    if (m_IdleBound && wxTheApp)
        wxTheApp->Unbind(wxEVT_IDLE, &CWindowContainer::OnApplicationIdle, this);
    Unbind(wxEVT_TIMER, &CWindowContainer::OnPaintTimer, this, TIMER_PAINT);
    Unbind(wxEVT_TIMER, &CWindowContainer::OnRedrawTimer, this, TIMER_REDRAW);
    m_Editor = nullptr;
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

void CWindowContainer::InsertItem(size_t index, CItem* pItem)
{
    if (!pItem)
        return;
    pItem->SetWindow(this);
    m_Items.emplace(m_Items.begin() + long(std::min(index, m_Items.size())), pItem);
}

CItem* CWindowContainer::FindItem(const wxString& strID) const
{
    for (const std::unique_ptr<CItem>& item : m_Items)
        if (CItem* found = item->FindID(strID))
            return found;
    return nullptr;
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
    AddStandardTooltip(text, rect);
}

void CWindowContainer::AddStandardTooltip(const wxString& strText, const wxRect& rect)
{
    m_StandardTooltips.push_back({rect, wxGetTranslation(strText)});
    m_Impl.AddTooltip(nullptr);   // this platform shows no plain tooltips
}

wxString CWindowContainer::GetStandardTooltipText(const wxPoint& pos) const
{
    for (const StandardTooltip& tooltip : m_StandardTooltips)
        if (tooltip.rect.Contains(pos))
            return tooltip.text;
    return wxString();
}

TooltipClient* CWindowContainer::GetToolTip(const wxPoint& pos)
{
    for (const std::unique_ptr<CItem>& item : m_Items)
        if (item->IsVisible())
            if (TooltipClient* client = item->GetToolTip(pos))
                return client;
    return nullptr;
}

bool CWindowContainer::RedrawOnMonthChange()
{
    for (const std::unique_ptr<CItem>& item : m_Items)
        if (item->RedrawOnMonthChange())
            return true;
    return false;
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
