#include "Application/Control/CustomTaskbar.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/pen.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/Skin.h"

namespace
{
const int c_MinEventMins = 10;
const int c_DayMins = 1440;
// From 18:00 on, the next event may be one of tomorrow morning, up to 12:00.
const int c_EveningMins = 1080;
const int c_TomorrowNoonMins = 2160;

// Geometry of the picture, in pixels.
const int c_LabelBand = 100;   // hour labels under the lines
const int c_BoxTop = 40;
const int c_RowPitch = 120;
const int c_BoxHeight = 100;
const int c_BoxRadius = 25;
const int c_TextInset = 25;
const int c_TextMinLeft = 10;

int MinutesOfDay(const wxDateTime& time)
{
    return time.GetHour() * 60 + time.GetMinute();
}

wxFont DrawingFont()
{
    return wxFont(wxFontInfo(42).Family(wxFONTFAMILY_SWISS).FaceName("DejaVu Sans"));
}
}   // namespace

wxColour CCustomTaskbar::bgColor(25, 25, 25);
wxColour CCustomTaskbar::lineColor(155, 155, 155);
wxColour CCustomTaskbar::nowColor(255, 255, 255);
wxColour CCustomTaskbar::eventBgColor(0, 205, 205);
wxColour CCustomTaskbar::pastEventBgColor(0, 105, 105);
wxColour CCustomTaskbar::eventFgColor(25, 25, 25);

void CCustomTaskbar::TakeSkinColors(CSkin* pSkin)
{
    if (!pSkin)
        return;
    struct SkinColour
    {
        wxColour* colour;
        wxColour start;
        const char* id;
    } colours[] = {
        {&bgColor, wxColour(25, 25, 25), "thumbnail.bg"},
        {&lineColor, wxColour(155, 155, 155), "thumbnail.hour"},
        {&nowColor, wxColour(255, 255, 255), "thumbnail.now"},
        {&eventBgColor, wxColour(205, 205, 205), "thumbnail.event.bg"},
        {&pastEventBgColor, wxColour(105, 105, 105), "thumbnail.event.past.bg"},
        {&eventFgColor, wxColour(25, 25, 25), "thumbnail.event.text"},
    };
    for (SkinColour& c : colours)
        *c.colour = pSkin->HasColor(c.id) ? pSkin->GetColor(c.id) : c.start;
}

std::unique_ptr<TaskBarEvent> CCustomTaskbar::ConvertComponent(CalendarComponent* pComponent, const wxDateTime& today)
{
    if (!pComponent || !pComponent->component || !pComponent->movedStart.IsValid())
        return nullptr;
    auto event = std::make_unique<TaskBarEvent>();
    const wxDateTime midnight = today.GetDateOnly();
    event->start = static_cast<int>((pComponent->movedStart - midnight).GetMinutes());
    const int length = static_cast<int>(pComponent->duration.GetMinutes());
    event->end = event->start + std::max(length, c_MinEventMins);
    event->text = CUtil::GetBriefText(pComponent->component, false, true);
    event->allDay = CTimeConverter::IsAllDay(pComponent->component);
    return event;
}

void CCustomTaskbar::Update()
{
    const wxDateTime now = CClock::Now();
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    CTaskBarEventList events;
    if (store)
    {
        const wxDateTime first = (now - wxTimeSpan::Minutes(nowLineMins)).GetDateOnly();
        for (const wxDateTime& day : {first, first + wxDateSpan::Day()})
        {
            CComponentArray found;
            (void)store->GetComponent(found, day, COMPONENT_QUERY_EVENTS | COMPONENT_QUERY_CALENDAR_TODOS, nullptr);
            // Converted at once: the next day's query moves the records' occurrence again.
            for (CalendarComponent* component : found)
                if (std::unique_ptr<TaskBarEvent> event = ConvertComponent(component, now))
                    events.push_back(std::move(event));
        }
    }
    SkinData* skins = CAppContext::Get().GetCurrentSkin();
    if (skins && !skins->skins.empty())
        TakeSkinColors(skins->skins.begin()->second);
    Update(std::move(events), now);
}

void CCustomTaskbar::Update(CTaskBarEventList events, const wxDateTime& now)
{
    CTaskBarEventList unique;
    for (auto& event : events)
    {
        const bool seen = std::any_of(unique.begin(), unique.end(), [&](const std::unique_ptr<TaskBarEvent>& other) {
            return other->start == event->start && other->end == event->end && other->text == event->text;
        });
        if (!seen)
            unique.push_back(std::move(event));
    }
    const int nowMins = MinutesOfDay(now);
    const int layers = OrganizeEvents(unique, nowMins);
    if (m_NextEvent)
        m_Title = CTimeConverter::DurationToText(wxTimeSpan::Minutes(m_NextEvent->start - nowMins)) + ": " +
                  m_NextEvent->text;
    else
        m_Title = _("No events today");
    m_Size.SetHeight(c_RowPitch * layers + 160);
    CreateImage(nowMins);
    m_Events.clear();
    m_NextEvent = nullptr;
}

int CCustomTaskbar::OrganizeEvents(CTaskBarEventList& events, int nowMins)
{
    m_Events.clear();
    m_NextEvent = nullptr;
    int highest = 0;
    for (auto& event : events)
    {
        int layer = 0;
        for (bool taken = true; taken; )
        {
            taken = std::any_of(m_Events.begin(), m_Events.end(), [&](const std::unique_ptr<TaskBarEvent>& placed) {
                return placed->layer == layer && placed->start < event->end && placed->end > event->start;
            });
            if (taken)
                ++layer;
        }
        event->layer = layer;
        highest = std::max(highest, layer);
        m_Events.push_back(std::move(event));
    }
    events.clear();
    const int last = nowMins >= c_EveningMins ? c_TomorrowNoonMins : c_DayMins - 1;
    for (const auto& event : m_Events)
    {
        if (event->start >= nowMins && event->start <= last && (!m_NextEvent || event->start < m_NextEvent->start))
            m_NextEvent = event.get();
    }
    if (!m_NextEvent)
    {
        for (const auto& event : m_Events)
        {
            if (event->start <= nowMins && nowMins <= event->end && (!m_NextEvent || event->start > m_NextEvent->start))
                m_NextEvent = event.get();
        }
    }
    return highest + 1;
}

int CCustomTaskbar::MapMinsToPos(int startMins, int timeMins) const
{
    return m_Size.GetWidth() * (timeMins - startMins) / m_DurationInMins;
}

void CCustomTaskbar::CreateImage(int nowMins)
{
    const int startMins = nowMins - nowLineMins;
    const int width = m_Size.GetWidth();
    const int height = m_Size.GetHeight();
    wxImage picture(width, height, false);
    if (!picture.IsOk())
    {
        CLog::Warning("Thumbnail bitmap creation failed");
        m_Thumbnail = wxBitmap();
        return;
    }
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsRenderer::GetDefaultRenderer()->CreateContextFromImage(picture));
        if (!gc)
        {
            CLog::Warning("Thumbnail bitmap creation failed");
            m_Thumbnail = wxBitmap();
            return;
        }
        gc->SetBrush(wxBrush(bgColor));
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->DrawRectangle(0, 0, width, height);

        // Hour lines, each with its hour under it.
        const CConfig* config = CAppContext::Get().GetConfig();
        const bool twelveHours = config && config->TimeFormat.GetValue().Contains("%p");
        const wxString format = CUtil::EncodeDateString(twelveHours ? "%#H %p" : "%#H");
        gc->SetFont(DrawingFont(), lineColor);
        for (int hour = (startMins + 60) / 60 * 60; hour < startMins + m_DurationInMins; hour += 60)
        {
            const int x = MapMinsToPos(startMins, hour);
            gc->SetPen(wxPen(lineColor, 3));
            gc->StrokeLine(x, 0, x, height - c_LabelBand);
            const wxString label = wxDateTime(static_cast<wxDateTime::wxDateTime_t>(((hour / 60) % 24 + 24) % 24), 0)
                                       .Format(format);
            double labelWidth = 0, labelHeight = 0;
            gc->GetTextExtent(label, &labelWidth, &labelHeight);
            gc->DrawText(label, x - labelWidth / 2, height - c_LabelBand);
        }

        // The events; the part of a box before now is darker.
        const int nowX = MapMinsToPos(startMins, startMins + nowLineMins);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetFont(DrawingFont(), eventFgColor);
        for (const auto& event : m_Events)
        {
            const int x1 = MapMinsToPos(startMins, event->start);
            const int x2 = MapMinsToPos(startMins, event->end);
            const int top = c_BoxTop + c_RowPitch * event->layer;
            auto box = [&](const wxColour& colour, int clipLeft, int clipRight) {
                if (clipRight <= clipLeft)
                    return;
                gc->Clip(clipLeft, top, clipRight - clipLeft, c_BoxHeight);
                gc->SetBrush(wxBrush(colour));
                gc->DrawRoundedRectangle(x1, top, x2 - x1, c_BoxHeight, c_BoxRadius);
                gc->ResetClip();
            };
            if (x1 < nowX)
            {
                box(pastEventBgColor, x1, std::min(nowX, x2));
                box(eventBgColor, nowX, x2);
            }
            else
                box(eventBgColor, x1, x2);
            const int textLeft = x1 + c_TextInset;
            const int textRight = x2 - c_TextInset;
            if (textRight > textLeft)
            {
                double textWidth = 0, textHeight = 0;
                gc->GetTextExtent(event->text, &textWidth, &textHeight);
                gc->Clip(textLeft, top, textRight - textLeft, c_BoxHeight);
                gc->DrawText(event->text, std::max(textLeft, c_TextMinLeft), top + (c_BoxHeight - textHeight) / 2);
                gc->ResetClip();
            }
        }

        // The line at now.
        gc->SetPen(wxPen(nowColor, 5));
        gc->StrokeLine(nowX, 0, nowX, height - c_LabelBand);
    }   // the context writes the picture back when it ends
    m_Thumbnail = wxBitmap(picture);
    if (!m_Thumbnail.IsOk())
        CLog::Warning("Thumbnail bitmap creation failed");
}
