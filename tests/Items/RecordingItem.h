/*
 * Lets a test feed an item events and then read back what arrived. The mouse handlers pass through
 * Note, which appends to m_Seen and then has Answer look up the reply in m_Answers; the key and
 * timer handlers append for themselves and ask Answer too. The test therefore fills m_Answers
 * before it sends events and reads m_Seen, or Kinds for short, afterwards. MouseEventAt and
 * PlaceItem prepare the events and the item's place.
 */
#pragma once
// An item that notes what reaches it: its rectangle when drawn, and the kind, the position and
// its own rectangle for every pointer event; it answers each kind as the test sets.
#include <map>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/menu.h>

#include "ItemFixture.h"

class CRecordingItem : public CItem
{
public:
    struct Seen
    {
        std::string kind;
        wxPoint pos;
        wxRect rect;   // the item's rectangle during the call
    };

    explicit CRecordingItem(CSkin* pSkin = nullptr, CWindowContainer* pWindow = nullptr) : CItem(pSkin, pWindow) {}
    // Carries over the replies the test set but leaves m_Drawn and m_Seen empty, so a duplicate
    // records its own calls and not those of its source.
    explicit CRecordingItem(const CRecordingItem* pSource) : CItem(pSource)
    {
        m_Answers = pSource->m_Answers;
        m_SmartHide = pSource->m_SmartHide;
        m_MonthChange = pSource->m_MonthChange;
    }
    CItem* Duplicate() override { return new CRecordingItem(this); }

    wxRect Draw(wxBitmap&) override
    {
        m_Drawn.push_back(m_ItemRect);
        return m_ItemRect;
    }
    eEventResult OnMouseMove(wxMouseEvent& e) override { return Note("move", e); }
    eEventResult OnLeftDown(wxMouseEvent& e) override { return Note("leftdown", e); }
    eEventResult OnLeftUp(wxMouseEvent& e) override { return Note("leftup", e); }
    eEventResult OnLeftDoubleClick(wxMouseEvent& e) override { return Note("double", e); }
    eEventResult OnRightDown(wxMouseEvent& e) override { return Note("rightdown", e); }
    eEventResult OnRightUp(wxMouseEvent& e) override { return Note("rightup", e); }
    eEventResult OnMouseWheel(wxMouseEvent& e) override { return Note("wheel", e); }
    eEventResult OnKeyUp(wxKeyEvent&) override
    {
        m_Seen.push_back({"keyup", wxPoint(), m_ItemRect});
        return Answer("keyup");
    }
    eEventResult OnTimer() override
    {
        m_Seen.push_back({"timer", wxPoint(), m_ItemRect});
        return Answer("timer");
    }
    wxMenu* GetContextMenu(const wxPoint& pos, wxString& title) override
    {
        // Noted before the title is checked, so the call shows in m_Seen even when no menu is
        // given; title is then left untouched.
        m_Seen.push_back({"menu", pos, m_ItemRect});
        if (m_MenuTitle.empty())
            return nullptr;
        title = m_MenuTitle;
        return new wxMenu;
    }
    void AddTooltips() override
    {
        m_Seen.push_back({"addtooltips", wxPoint(), m_ItemRect});
        AddTooltipItem(new TooltipClient(m_ItemRect, m_Window));
    }
    eSmartHideStatus GetSmartHideStatus() override { return m_SmartHide; }
    bool RedrawOnMonthChange() override { return m_MonthChange; }

    // The kinds of the calls seen, in order, joined by blanks.
    std::string Kinds() const
    {
        std::string kinds;
        for (const Seen& seen : m_Seen)
            kinds += (kinds.empty() ? "" : " ") + seen.kind;
        return kinds;
    }

    std::vector<wxRect> m_Drawn;
    std::vector<Seen> m_Seen;
    // Keyed by the same words the handlers record, such as "leftdown"; a key spelt otherwise is
    // never found and the event gets EVENT_RESULT_NONE.
    std::map<std::string, eEventResult> m_Answers;
    eSmartHideStatus m_SmartHide = SMART_HIDE_DONT_CARE;
    bool m_MonthChange = false;
    wxString m_MenuTitle;   // empty: no menu

private:
    eEventResult Answer(const std::string& kind) const
    {
        // Looks up with find because operator[] would insert missing kinds and cannot be used in a
        // const method.
        auto found = m_Answers.find(kind);
        return found == m_Answers.end() ? EVENT_RESULT_NONE : found->second;
    }
    eEventResult Note(const std::string& kind, wxMouseEvent& e)
    {
        m_Seen.push_back({kind, e.GetPosition(), m_ItemRect});
        return Answer(kind);
    }
};

inline wxMouseEvent MouseEventAt(wxEventType type, int x, int y, bool leftDown = false, int wheel = 0)
{
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.m_leftDown = leftDown;
    event.m_wheelRotation = wheel;
    // Handlers divide rotation by delta to count wheel steps: a wheel of 120 is one step, -240 is
    // two steps the other way.
    event.m_wheelDelta = 120;
    return event;
}

// Places an item by x1, y1, w and h texts.
inline void PlaceItem(CItem* item, const wxString& x1, const wxString& y1, const wxString& w, const wxString& h)
{
    item->Set("x1", x1);
    item->Set("y1", y1);
    item->Set("w", w);
    item->Set("h", h);
}
