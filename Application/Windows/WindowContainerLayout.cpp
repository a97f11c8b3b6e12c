// The layout of a skinned window: its start size from the skin, the stored size of a resizable
// window and the minimum; the items' coordinates against it, a missing width or height grown
// to what the items need; the native size by the window scale; the update rate of its timed
// redraws.
#include "Application/Windows/WindowContainer.h"

#include <algorithm>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Items/Item.h"
#include "Application/Windows/WindowContext.h"
#include "Application/Windows/WindowManager.h"

bool CWindowContainer::Initialize(bool bRecalculate)
{
    CWindowContext& context = CWindowContext::Get();
    const CConfig& config = context.GetSettings();
    const wxString skin = GetSkinName();
    if (config.UseWindowNames.Get(skin, m_ID))
        SetTitle(CWindowContext::TitleOf(m_ID));
    m_StandardTooltips.clear();
    m_Impl.ClearTooltips();
    SendLuaEvent(LUA_EVENT_INITIALIZE, CStringMap());

    // A size the skin reader never set (0) counts as not given, like -1.
    wxSize start(m_DefaultWindowSize.x > 0 ? m_DefaultWindowSize.x : -1,
                 m_DefaultWindowSize.y > 0 ? m_DefaultWindowSize.y : -1);
    if (m_ResizeDirection != RESIZE_NONE)
    {
        const bool horizontal = m_ResizeDirection == RESIZE_BOTH || m_ResizeDirection == RESIZE_HORIZONTAL;
        const bool vertical = m_ResizeDirection == RESIZE_BOTH || m_ResizeDirection == RESIZE_VERTICAL;
        if (start.x == -1 && horizontal)
            CLog::WarningArgs("The window %s does not have width. Resizing will not work.", m_ID);
        if (start.y == -1 && vertical)
            CLog::WarningArgs("The window %s does not have height. Resizing will not work.", m_ID);
        wxSize stored(-1, -1);
        if (CWindowManager* manager = context.GetWindowManager())
            stored = manager->GetSize(skin, m_ID);
        if (start.x != -1 && horizontal && stored.x != -1)
            start.x = stored.x;
        if (start.y != -1 && vertical && stored.y != -1)
            start.y = stored.y;
    }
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
    // The height is the larger of a given one and what the items need.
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
    // No window is larger than the screen: items that reach further are cut off at its edge
    // (a list that long belongs in a scrolling group).
    height = LimitToScreenInSkinPixels(wxSize(1, height)).y;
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
    size = LimitToScreenInSkinPixels(size);
    for (const std::unique_ptr<CItem>& item : m_Items)
        item->Initialize(size);
    for (const std::unique_ptr<CItem>& item : m_Items)
        item->AddStandardTooltip();

    m_RealWindowSize = size;
    // A scale of 0 or less has no meaning; such a window is shown at 100 %.
    const int scale = config.WindowScale.Get(skin, m_ID);
    if (scale != 100 && scale > 0)
        size = wxSize(static_cast<int>(size.x * (scale / 100.0)), static_cast<int>(size.y * (scale / 100.0)));
    SetSize(size);

    const int64_t now = CClock::NowMillis();
    if (m_DefinedUpdateRate != -1)
    {
        m_UpdateRate = m_DefinedUpdateRate;
        m_NextUpdate = now + m_UpdateRate;
    }
    else if (m_UpdateRate == 0)
    {
        int rate = 0;
        for (const std::unique_ptr<CItem>& item : m_Items)
        {
            const int itemRate = item->GetUpdateRate();
            if (itemRate >= 1 && (rate == 0 || itemRate < rate))
                rate = itemRate;
        }
        if (rate > 0)
        {
            m_UpdateRate = rate;
            m_NextUpdate = now + rate;
        }
    }
    CLog::DebugArgs("Update rate for window %s set to %i", m_ID, m_UpdateRate);

    if (m_InitializeAction)
        context.ExecuteAction(m_InitializeAction.get());
    m_Timer.Start(c_PaintTick, wxTIMER_CONTINUOUS);
    return true;
}

double CWindowContainer::Scale() const
{
    const int scale = Setting(CWindowContext::Get().GetSettings().WindowScale);
    return scale > 0 ? scale / 100.0 : 1.0;
}

wxSize CWindowContainer::LimitToScreenInSkinPixels(const wxSize& size) const
{
    const wxSize screen = GetScreenLimit();
    const double scale = Scale();
    const wxSize limit(std::max(1, static_cast<int>(screen.x / scale)), std::max(1, static_cast<int>(screen.y / scale)));
    return wxSize(std::min(size.x, limit.x), std::min(size.y, limit.y));
}
