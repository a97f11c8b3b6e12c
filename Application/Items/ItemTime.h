#pragma once
// CItemTime: the clock or a date as formatted text, as the frame of a bitmap that a number in
// the formatted text picks, or as a clock hand: a bitmap turned about a point by the time of
// day. It can show another zone than the local one, a date of the displayed month ("showmonth")
// or a fixed time the schedule hands it for an hour label.
//
// Zones: the time is moved by the zone's offset less the local standard offset, and by one
// hour less while local summer time is in force when the "dst" flag is off. Formats whose
// text changes within a minute keep the item's one-second update period; every other format
// redraws it once a minute. GUI thread only.

#include "Application/Items/Item.h"
#include "Application/Skins/Appearance.h"

class CItemTime : public CItem
{
public:
    // A zone: local time, or a fixed offset east of UTC in seconds.
    struct TimeZone
    {
        bool local = true;
        int offset = 0;
    };

    CItemTime(CSkin* pSkin, CWindowContainer* pWindow);
    explicit CItemTime(const CItemTime* pSource);
    ~CItemTime() override;

    CItem* Duplicate() override { return new CItemTime(this); }
    void Create(bool bRecalculate) override;
    wxRect Draw(wxBitmap& destBitmap) override;
    bool RedrawOnMonthChange() override { return !m_StrShowMonth.empty(); }
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    // Stores the format and sets the update period: kept for formats that change within a
    // minute (%c %S %M %X, also with "#"), 60000 ms for every other one.
    void SetFormat(const wxString& format);
    // "Local" (translated), a zone name of the table without regard to case, or an offset
    // written "[+-]h:mm" anywhere in the text; anything else is warned about and changes
    // nothing. The dst flag is taken in every case.
    void SetTimeZone(const wxString& zone, bool dst);
    void SetRemainder(int remainder) { m_Remainder = remainder; }
    void SetCoR(const wxPoint& point) { m_CoR = point; }
    void SetAntialias(bool antialias) { m_Antialias = antialias; }
    void SetShowMonth(const wxString& text) { m_StrShowMonth = text; }
    void SetElement(const wxString& element) { m_AppearanceText.element = element; }
    void SetFontColor(const wxString& color) { m_AppearanceText.color = color; }
    void SetAlign(eAlign align) { m_AppearanceText.align = align; }
    AppearanceItem* GetAppearance() { return &m_AppearanceText; }
    // From now on this time is shown instead of the clock.
    void SetTime(const wxDateTime& time) { m_Time = time; }

    const TimeZone& GetTimeZone() const { return m_TimeZone; }
    const wxString& GetFormat() const { return m_Format; }
    // The time Draw shows now, moved into the item's zone (read it as local time).
    wxDateTime GetShownTime() const;
    // The text Draw shows for the time, and the frame number it begins with.
    wxString FormatTime(const wxDateTime& time, int& frame) const;
    // The angle in radians, clockwise, a hand with the remainder shows at the time.
    static double HandAngle(const wxDateTime& time, int remainder);

private:
    // The week number of the "%W" codes for the shown time.
    int WeekNumber(const wxDateTime& time) const;
    wxDateTime ToZone(const wxDateTime& time) const;

    AppearanceItem m_AppearanceText;
    TimeZone m_TimeZone;
    wxString m_TimeZoneString;        // the last zone accepted in the offset form
    wxString m_Format = "%X";
    int m_Remainder = 60;             // seconds of one turn of a hand; 0: no turning
    wxPoint m_CoR{0, 0};              // centre of rotation in the hand bitmap
    bool m_DST = true;
    wxDateTime m_Time;                // fixed time; invalid: the clock
    bool m_Antialias = true;
    wxString m_StrShowMonth;          // empty: the clock
    int m_ShowMonth = 0;
    bool m_ShowMonthAbsolute = false;
};
