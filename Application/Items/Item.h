#pragma once
// CItem: the base of every skin item. It owns the item's identity, its coordinate texts and how
// they become a rectangle, its visibility, its tooltip areas and its attributes by key, and
// declares the operations through which the window creates, lays out, draws and feeds input to
// the item. The drawing routines every item shares (bitmaps with scaling and nine-slice
// margins, text fitting with bullets, numbering and links) are static members, in
// ItemBitmaps.cpp and ItemTextFitting.cpp.
//
// How a place becomes a rectangle: each of x1, y1, x2, y2, w and h is an arithmetic text with
// the window's substitutes (#WIDTH#, #ID#) and the skin's variables (%name%) filled in. A
// trailing "r" makes a corner relative to the previous item's box (its corners widened by its
// extra area); the origins say whether a corner is measured from the left or top edge, the
// centre or the right or bottom edge of the area. A layout runs Create, CalculateWidth and
// CalculateHeight, then CalculateX and CalculateY against the area (-1 while its size is not
// known yet: the values returned then tell the window how large it must grow), and Initialize.
//
// Ownership: a window or group owns its items; an item owns its tooltip clients. Skin, window
// and parent are lent. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "Application/Items/FittedText.h"
#include "Application/Items/TooltipClient.h"
#include "Application/Model/Util.h"   // eAlign, eScaling

class CSkin;
class CWindowContainer;
class IElementTextable;
class wxMenu;
struct AppearanceItem;

enum eEventResult
{
    EVENT_RESULT_NONE = 0,
    EVENT_RESULT_OVER_ITEM = 1,
    EVENT_RESULT_SKIP = 2,
    EVENT_RESULT_SKIP_REDRAW = 3,
    EVENT_RESULT_REDRAW = 4,
    EVENT_RESULT_REDRAW_FOR_MONTH_CHANGE = 5,
    EVENT_RESULT_REDRAW_EVERYTHING = 6,
};

enum eSmartHideStatus
{
    SMART_HIDE_DONT_CARE = 0,
    SMART_HIDE_YES = 1,
    SMART_HIDE_NO = 2,
};

// Columns and rows of eAlign.
constexpr int ALIGN_COLUMN_LEFT = 0x111;
constexpr int ALIGN_COLUMN_CENTER = 0x222;
constexpr int ALIGN_COLUMN_RIGHT = 0x444;
constexpr int ALIGN_ROW_TOP = 0x7;
constexpr int ALIGN_ROW_MIDDLE = 0x70;
constexpr int ALIGN_ROW_BOTTOM = 0x700;

// The working record of a layout; index order x1, y1, x2, y2, w, h.
struct ItemPosition
{
    enum
    {
        X1 = 0,
        Y1,
        X2,
        Y2,
        W,
        H,
        COUNT
    };
    // What a corner is measured from.
    enum
    {
        ORIGIN_START = 0,   // left or top edge
        ORIGIN_CENTRE = 1,
        ORIGIN_END = 2,     // right or bottom edge
    };

    int64_t value[COUNT] = {};
    int64_t orig[COUNT] = {};      // as evaluated from the texts
    bool valid[COUNT] = {};        // given or derived
    bool relative[4] = {};         // to the previous item
    int origin[4] = {};
    bool ok[4] = {};               // resolved to an absolute coordinate
};

class CItem
{
public:
    CItem(CSkin* pSkin, CWindowContainer* pWindow);
    // Every member of the source but the tooltip clients, with a fresh GUID.
    explicit CItem(const CItem* pSource);
    virtual ~CItem();
    CItem(const CItem&) = delete;
    // Copies every member but the tooltip clients; the GUID is copied too (the copying
    // constructor then takes a fresh one).
    CItem& operator=(const CItem& other);

    // ---- Layout ---------------------------------------------------------------------------
    virtual CItem* Duplicate() = 0;
    // Evaluates the coordinate texts; with bRecalculate the texts are first made again from
    // the raw ones with the current substitutes and skin variables.
    virtual void Create(bool bRecalculate);
    virtual int CalculateWidth();
    virtual int CalculateHeight();
    // Resolve the corners against the area (-1: size not known yet) and the previous item;
    // return the right or bottom edge the item needs.
    virtual int CalculateX(int areaWidth, CItem* pPreviousItem);
    virtual int CalculateY(int areaHeight, CItem* pPreviousItem);
    virtual void Initialize(const wxSize& size);
    virtual void Translate(const wxPoint& offset) { m_ItemRect.Offset(offset); }

    // ---- Tooltips ---------------------------------------------------------------------------
    virtual void AddTooltips() {}
    virtual void ClearTooltips();
    // The smallest client whose area holds the point (the earlier of equal ones), or null.
    virtual TooltipClient* GetToolTip(const wxPoint& pos);

    // ---- Drawing and input ------------------------------------------------------------------
    // Draws into the window bitmap; the rectangle covered.
    virtual wxRect Draw(wxBitmap& destBitmap) = 0;
    // Told by the scrolling group the item stands in, before the group draws it, which part of
    // it is in view (item coordinates, 0 at its top edge, bottom exclusive). Whether the item
    // changed its contents or height for it (the group then tells it the view again).
    virtual bool SetViewedPart(int /*top*/, int /*bottom*/) { return false; }
    virtual eEventResult OnMouseMove(wxMouseEvent&) { return EVENT_RESULT_NONE; }
    virtual eEventResult OnLeftDown(wxMouseEvent&) { return EVENT_RESULT_NONE; }
    virtual eEventResult OnLeftUp(wxMouseEvent&) { return EVENT_RESULT_NONE; }
    virtual eEventResult OnLeftDoubleClick(wxMouseEvent&) { return EVENT_RESULT_NONE; }
    virtual eEventResult OnRightDown(wxMouseEvent&) { return EVENT_RESULT_NONE; }
    virtual eEventResult OnRightUp(wxMouseEvent&) { return EVENT_RESULT_NONE; }
    virtual eEventResult OnRightDoubleClick(wxMouseEvent&) { return EVENT_RESULT_NONE; }
    virtual eEventResult OnMiddleDown(wxMouseEvent&) { return EVENT_RESULT_NONE; }
    virtual eEventResult OnMiddleUp(wxMouseEvent&) { return EVENT_RESULT_NONE; }
    virtual eEventResult OnMiddleDoubleClick(wxMouseEvent&) { return EVENT_RESULT_NONE; }
    virtual eEventResult OnMouseWheel(wxMouseEvent&) { return EVENT_RESULT_NONE; }
    virtual eEventResult OnKeyUp(wxKeyEvent&) { return EVENT_RESULT_NONE; }
    virtual eEventResult OnKeyDown(wxKeyEvent&) { return EVENT_RESULT_NONE; }
    virtual eEventResult OnTimer() { return EVENT_RESULT_NONE; }
    // The item's own menu at the point, or null (the title untouched).
    virtual wxMenu* GetContextMenu(const wxPoint& pos, wxString& strTitle);

    // ---- Relations and attributes -------------------------------------------------------------
    virtual void SetWindow(CWindowContainer* pWindow) { m_Window = pWindow; }
    // This item when the id equals its own exactly, else null.
    virtual CItem* FindID(const wxString& strID);
    virtual eSmartHideStatus GetSmartHideStatus() { return m_SmartHideStatus; }
    virtual void AddStandardTooltip() {}
    // The point, given relative to this item's parent, in window coordinates.
    virtual wxPoint ConvertToWindow(wxPoint pos);
    virtual bool RedrawOnMonthChange() { return false; }
    // Keys compare without regard to case; an unknown key is warned about and changes nothing
    // (Get then answers "").
    virtual void Set(const wxString& strField, const wxString& strValue);
    virtual wxString Get(const wxString& strField);

    // ---- Accessors ----------------------------------------------------------------------------
    const wxString& GetID() const { return m_ID; }
    void SetID(const wxString& id) { m_ID = id; }
    const wxString& GetGUID() const { return m_GUID; }
    void SetX1(const wxString& s) { m_Str[ItemPosition::X1] = s; }
    void SetY1(const wxString& s) { m_Str[ItemPosition::Y1] = s; }
    void SetX2(const wxString& s) { m_Str[ItemPosition::X2] = s; }
    void SetY2(const wxString& s) { m_Str[ItemPosition::Y2] = s; }
    void SetW(const wxString& s) { m_Str[ItemPosition::W] = s; }
    void SetH(const wxString& s) { m_Str[ItemPosition::H] = s; }
    void SetX1Raw(const wxString& s) { m_StrRaw[ItemPosition::X1] = s; }
    void SetY1Raw(const wxString& s) { m_StrRaw[ItemPosition::Y1] = s; }
    void SetX2Raw(const wxString& s) { m_StrRaw[ItemPosition::X2] = s; }
    void SetY2Raw(const wxString& s) { m_StrRaw[ItemPosition::Y2] = s; }
    void SetWRaw(const wxString& s) { m_StrRaw[ItemPosition::W] = s; }
    void SetHRaw(const wxString& s) { m_StrRaw[ItemPosition::H] = s; }
    void SetOrigin1(eAlign origin) { m_Origin1 = origin; }
    void SetOrigin2(eAlign origin) { m_Origin2 = origin; }
    // Exactly four values; another number leaves the extra area as it was (warned).
    void SetExtraArea(const wxArrayInt& area);
    wxArrayInt GetExtraArea() const { return m_ExtraArea; }
    void SetItemRect(const wxRect& rect) { m_ItemRect = rect; }
    const wxRect& GetItemRect() const { return m_ItemRect; }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetVisible(bool visible) { m_Visible = visible; }
    bool IsVisible() const { return m_Visible; }
    void SetZOrder(int order) { m_ZOrder = order; }
    int GetZOrder() const { return m_ZOrder; }
    void SetParent(CItem* pParent) { m_Parent = pParent; }
    CItem* GetParent() const { return m_Parent; }
    CSkin* GetSkin() const { return m_Skin; }
    CWindowContainer* GetWindow() const { return m_Window; }
    const ItemPosition& GetPosition() const { return m_Position; }
    // The corner texts x1, y1, x2, y2 become the raw ones too (w and h stay).
    void CopyToRaw();
    // The item takes the client over.
    void AddTooltipItem(TooltipClient* pClient);
    // An area whose tooltip is made only when it is asked for (GetToolTip at a point inside
    // it, which the tooltip window does when the pointer moves over it): make returns the
    // client for the area, or null when it has nothing to show. The item keeps what it made
    // until the tooltips are cleared.
    void AddTooltipWhenAsked(const wxRect& rect, std::function<TooltipClient*()> make);
    // The clients made so far, and the areas whose clients are not made yet.
    size_t GetTooltipCount() const { return m_Tooltips.size(); }
    size_t GetUnmadeTooltipCount() const { return m_UnmadeTooltips.size(); }
    // A coordinate text (ItemPosition::X1 to H), as now substituted or as the skin wrote it.
    const wxString& GetCoordinate(int index) const { return m_Str[index]; }
    const wxString& GetRawCoordinate(int index) const { return m_StrRaw[index]; }

    // ---- Shared helpers -----------------------------------------------------------------------
    // The top-left corner of an object of itemSize placed by align in the area, or at it when
    // the area is a point (0 x 0).
    static wxPoint AlignCoords(eAlign align, const wxRect& targetArea, const wxSize& itemSize);
    static eEventResult CombineEventResult(eEventResult a, eEventResult b) { return a > b ? a : b; }

    // ---- Drawing (ItemBitmaps.cpp) ----------------------------------------------------------
    // The source's first itemSize pixels (cut to the area with bClipToTarget) copied unscaled to
    // the aligned corner; the rectangle drawn.
    static wxRect DrawBitmap(wxBitmap& destBitmap, wxBitmap& srcBitmap, eAlign align, const wxRect& targetArea,
                             wxSize itemSize, bool bClipToTarget);
    // The bitmap drawn into the area by the scaling, in nine slices by the margins (left, top,
    // right, bottom; cut to the bitmap's size and written back). The rectangle filled.
    static wxRect DrawBitmap(wxBitmap* pSrcBitmap, eAlign align, eScaling scaling, wxArrayInt& margins,
                             wxBitmap& destBitmap, wxRect targetArea, int alphaThreshold);
    // What the appearance's element needs for the text: a text element's size of it, a bitmap
    // element's frame 0 (or the frame the text names); (0,0) otherwise.
    static wxSize GetElementSize(CSkin* pSkin, AppearanceItem* pAppearance, wxString strText);

    // ---- Text fitting (ItemTextFitting.cpp) -------------------------------------------------
    // Breaks the text into lines of at most width pixels (iNumOfLines above 0: at most that
    // many, the last ending in "..." when cut), with line formatting and links unless
    // DisableTextFormatting is on. *ppOutput must be null; the caller owns the chain and the
    // links appended to arrayLinks. The size of the whole text.
    // Only what can be shown is measured: never more lines than fit ShownHeightLimit (the
    // last of them then ends in "..." when cut), and of each line no more characters than
    // MeasuredChars of its room, so a text of a megabyte costs what a screenful costs.
    static wxSize FitMultilineString(const wxString& strText, int iNumOfLines, IElementTextable* pFont, int width,
                                     int iconWidth, int indentFirstLine, FittedText** ppOutput, CLinkArray& arrayLinks);
    // The tallest a text can be on the screen: the tallest display's height, or 4096 pixels
    // without a display.
    static int ShownHeightLimit();
    // The most characters of a line that could fit room pixels: one pixel a character (no
    // printed glyph is narrower) plus a margin.
    static size_t MeasuredChars(int room);
    // Fits the line starting at pLine into width - indent; pLine is left at the piece that
    // ends it. The line's size, its width including the indent.
    static wxSize FitString(FittedText*& pLine, IElementTextable* pFont, int indent, int width, bool bWordBreak,
                            bool bEllipsis);
    // Halving search for the longest start of strFullText that fits width, left in
    // strHalfText; its size.
    static wxSize FindStringLength(wxString& strFullText, wxString& strHalfText, IElementTextable* pFont, int width);
    // Every piece drawn with the element at the target's corner plus its position; the union
    // of what was drawn. Nothing without an appearance.
    static wxRect DrawMultilineText(CSkin* pSkin, const FittedText* pText, wxBitmap& destBitmap,
                                    IElementTextable* pFont, const wxRect& targetArea,
                                    AppearanceItem* pAppearanceText, bool bClipToTarget);
    // The link of the first linked piece whose rectangle holds the point (relative to the
    // text's origin), or null.
    LinkItem* LinkHitTest(const wxPoint& pos, FittedText* pText);

protected:
    // The first day of the displayed month moved by iMonth months, or to month iMonth (1 to 12)
    // with bAbsolute.
    static wxDateTime GetDisplayDate(int iMonth, bool bAbsolute);
    // The value of a coordinate text (a trailing "r" ignored), 0 for an empty or bad one.
    int EvaluateCoordinate(wxString strValue);
    // A signed decimal integer at the start of the text (blanks first), 0 without one.
    static int ReadInt(const wxString& text);
    // The text with the window's substitutes and the skin's variables filled in.
    wxString Recalculate(const wxString& strValue);

    CSkin* m_Skin;                          // not owned
    CWindowContainer* m_Window;             // not owned
    CItem* m_Parent = nullptr;              // the group holding the item; not owned
    wxString m_ID;
    wxString m_GUID;                        // fresh for every item and every copy
    int m_UpdateRate = -1;                  // ms; below 1: no timed updates
    bool m_Visible = true;
    int m_ZOrder = 0;                       // kept only; the window's order rules
    eSmartHideStatus m_SmartHideStatus = SMART_HIDE_DONT_CARE;
    std::vector<std::unique_ptr<TooltipClient>> m_Tooltips;
    std::vector<std::pair<wxRect, std::function<TooltipClient*()>>> m_UnmadeTooltips;
    eAlign m_Origin1 = ALIGN_TOP_LEFT;      // of x1, y1
    eAlign m_Origin2 = ALIGN_TOP_LEFT;      // of x2, y2
    wxString m_Str[ItemPosition::COUNT];    // current texts, variables resolved
    wxString m_StrRaw[ItemPosition::COUNT]; // as the skin wrote them
    wxRect m_ItemRect;                      // window coordinates, or relative to the parent
    wxArrayInt m_ExtraArea;                 // left, top, right, bottom
    ItemPosition m_Position;

private:
    // CalculateX and CalculateY for one axis: a is x1 or y1, its second corner a + 2, its size
    // a + 4; extraStart and extraEnd index the extra area.
    int CalculateAxis(int a, int area, CItem* pPreviousItem, int extraStart, int extraEnd);
    int CalculateSize(int a);
    // Resolves one corner; false when it cannot be resolved yet.
    bool ResolveCorner(int corner, int area, CItem* pPreviousItem, int extraStart, int extraEnd);
};

// While it lives, the child's rectangle is moved into window coordinates by its parent's
// top-left corner (less a scroll offset); it gives the old rectangle back when it goes.
class CItemRectOffset
{
public:
    CItemRectOffset(CItem* pParent, CItem* pChild, int offset);
    ~CItemRectOffset();
    CItemRectOffset(const CItemRectOffset&) = delete;
    CItemRectOffset& operator=(const CItemRectOffset&) = delete;

private:
    CItem* m_pChild;
    wxRect m_origRect;
};
