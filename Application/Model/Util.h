#pragma once
// CUtil: the static helpers that the whole program shares. They keep no state between calls;
// the text, list, number and iCalendar helpers are also called on the calendar sources' threads.
// Helpers that need the GUI toolkit (colours, icons) are defined in UtilGui.cpp, which is part
// of the GUI library; everything else is in Util.cpp.

#include <cmath>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <libical/ical.h>
#include <wx/arrstr.h>
#include <wx/buffer.h>
#include <wx/datetime.h>
#include <wx/dynarray.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "Application/Core/StringTypes.h"
#include "Application/Model/Action.h"

class wxInputStream;
class CConfig;
class CWindowBase;
struct CalendarComponent;
class wxBitmap;
class wxTopLevelWindow;
class wxColour;
class wxMemoryBuffer;
class wxWindow;
struct lua_State;

// Date-times read from the properties of a component; the list owns its values.
typedef std::vector<wxDateTime> CDateArray;

// Skin keywords. An alignment is a horizontal factor (left 1, centre 2, right 4) times a
// vertical one (top 1, centre 16, bottom 256).
enum eAlign
{
    ALIGN_TOP_LEFT = 1,
    ALIGN_TOP_CENTER = 2,
    ALIGN_TOP_RIGHT = 4,
    ALIGN_CENTER_LEFT = 16,
    ALIGN_CENTER = 32,
    ALIGN_CENTER_RIGHT = 64,
    ALIGN_BOTTOM_LEFT = 256,
    ALIGN_BOTTOM_CENTER = 512,
    ALIGN_BOTTOM_RIGHT = 1024,
};

enum eScaling
{
    SCALING_NONE = 0,
    SCALING_STRETCH = 1,
    SCALING_UNIFORM = 2,
    SCALING_TILE = 3,
};

enum eEffect
{
    EFFECT_NORMAL = 0,
    EFFECT_SHADOW = 1,
    EFFECT_BORDER = 2,
};

enum eResize
{
    RESIZE_VERTICAL = 0,
    RESIZE_HORIZONTAL = 1,
    RESIZE_BOTH = 2,
    RESIZE_NONE = 3,
};

class CCalendarHandler;

class CUtil
{
public:
    // ---- The user's message box -----------------------------------------------------------
    // The model and the skins sit below the dialogs, so they show their warnings, errors and
    // Yes/No questions through this, which the application points at its message box. The
    // result is the button pressed (5103 Yes, 5104 No, 5100 OK). Unset (tests without one, no
    // display): the text goes to the log and a question answers No.
    enum eUserMessage
    {
        USER_MESSAGE_WARNING,
        USER_MESSAGE_ERROR,
        USER_MESSAGE_QUESTION,
    };
    static std::function<int(eUserMessage kind, const wxString& title, const wxString& message)> c_ShowUserMessage;
    static int ShowUserMessage(eUserMessage kind, const wxString& title, const wxString& message);

    // ---- Value parsing and formatting helpers -------------------------------------------

    // Every "/" becomes "_#FS#_": a text used as an INI key must not hold the group separator.
    static wxString EncodeForIni(const wxString& text);
    // Every "_#FS#_" becomes "/".
    static wxString DecodeForIni(const wxString& text);

    // Lists. ParseInts reads the leading integer of each piece (0 when it has none), so "5,"
    // gives 5 and 0. CreateStrings puts a separator before an entry only when the text built
    // so far is not empty.
    static wxString CreateInts(const wxArrayInt& values);
    static wxArrayInt ParseInts(const wxString& strData, wchar_t separator = L',');
    static wxString CreateStrings(const wxArrayString& values, wchar_t separator);
    // The pieces between the separator texts, not trimmed; the separator must not be empty.
    static wxArrayString ParseStrings(const wxString& strData, wxString szSeparator, bool bIncludeEmpty);
    // "a b" "c" (blank-separated, double-quoted items) to a;b;c-style text: see Util.cpp.
    static wxString ConvertStringArray(const wxString& strData);
    // Whether the list holds the value, without regard to case.
    static bool FindFromList(const wxString& strValue, const wxArrayString& array);

    // Skin keywords, read without regard to case. Unknown texts are warned about and mapped
    // to the first value (RESIZE_NONE for resizing); unknown values give an empty text.
    static eAlign ParseAlign(wxString strAlign);
    static wxString CreateAlign(eAlign align);
    static eScaling ParseScaling(wxString strScaling);
    static wxString CreateScaling(eScaling scaling);
    static eEffect ParseEffect(wxString strEffect);
    static wxString CreateEffect(eEffect effect);
    static eResize ParseResize(wxString strResize);

    // Colours as "red,green,blue,alpha" in decimal (UtilGui.cpp). Each parsed component is
    // taken modulo 256, missing ones are 255.
    static wxString CreateColor(const wxColour& color);
    static wxString CreateColor(const wxColour& color, int alpha);
    static wxColour ParseColor(const wxString& strColor);
    // An opaque colour from the first three components; the fourth (255 when missing) goes
    // to alpha.
    static wxColour ParseColor(const wxString& strColor, int& alpha);
    // The components of a colour text as ParseColor reads them, each 0 to 255; usable
    // without the GUI toolkit.
    static void ParseColorComponents(const wxString& strColor, unsigned char rgba[4]);

    // Numbers. Settings and skins write "." as the decimal point in every locale.
    static double ToDouble(wxString strValue);
    static wxString FromDouble(double value);
    // The leading decimal number after leading white space; the default when the text does
    // not begin with a digit there (so "-1" gives the default).
    static long ToLong(wxString strValue, long defaultValue);
    static bool Compare(int a, int b, int tolerance);

    // URIs and buffers.
    static wxString EncodePath(const wxString& strPath);
    static wxString MakeFileURI(const wxFileName& fileName);
    // Percent-escapes decoded, then the first five characters ("file:") dropped.
    static wxFileName GetFileNameFromURI(const wxString& strURI);
    static wxString BufferToString(const wxMemoryBuffer& buffer);
    // Copies the rest of the stream into the file: written beside it and renamed over it, so a
    // failed copy leaves the file as it was. False (nothing logged) when it failed.
    [[nodiscard]] static bool WriteStreamToFile(wxInputStream& in, const wxString& strTarget);
    static wxMemoryBuffer StringToBuffer(const wxString& strData);
    // The component's iCalendar text compressed with zlib and then Base64-encoded, for
    // debug log lines; empty when there is nothing to compress.
    static wxString ComponentAsCompressedText(icalcomponent* pIcalComponent);
    // UTF-8 text, falling back to the locale's encoding; null gives an empty text.
    static wxString ConvertString(const char* szText);

    // Window ids: "Calendar.2" is copy 2 of the window "Calendar"; "Calendar." and
    // "Calendar.x" are taken whole, with 0. pValue may be null.
    static void SplitWindowID(const wxString& strID, wxString& strResult, int* pValue);
    static int CompareWindowID(const wxString& strID1, const wxString& strID2);

    // Texts. CleanText removes "[[target]]" and "[[target][name]]" link markup in place.
    static const wxString& CleanText(wxString& strText, bool bKeepLink);
    // Bidirectional text (UtilBidi.cpp). IsolateText makes a text from calendar data one
    // isolated run (FSI ... PDI) for placing among the program's own text: whatever direction
    // it has and whatever controls it holds, it never reorders the text around it. A stray PDI
    // in it is dropped, its unclosed isolates are closed before the final PDI (which closes its
    // embeddings and overrides); an empty text stays empty.
    static wxString IsolateText(const wxString& strText);
    // Appends the length characters at pText to strOut as IsolateText makes them.
    static void AppendIsolated(wxString& strOut, const wxChar* pText, size_t length);
    // A piece of a text about to be drawn on its own (one fitted line, or part of one) in the
    // program's direction: when it holds isolate marks, the isolates it starts inside of are
    // reopened, those it leaves open closed, and a mark of the program's direction (LRM or
    // RLM) leads, because the toolkit takes a line's direction from its first strong
    // character, even one inside an isolate. Texts without isolate marks are returned as they are.
    static wxString BalanceIsolates(const wxString& strText, bool bRightToLeft);
    // The text without the bidirectional controls (marks, embeddings, overrides, isolates),
    // for fonts that draw glyph by glyph.
    static wxString StripBidiControls(const wxString& strText);
    // Line breaks inserted so that no line is longer than wrapPos (at least 1).
    static wxString WrapText(const wxString& strText, int wrapPos);
    static wxString FixHotkeyString(const wxString& strFunction);
    // "U+263A" gives the character 0x263A; otherwise the first character; 0 for empty text.
    static wchar_t GetFirstChar(wxString strText);
    // The month a calendar item shows: "+1" one ahead (relative), "3" March (absolute),
    // "0" and "" the current month (relative). Expressions are evaluated.
    static void ParseShowMonth(wxString strValue, int& month, bool& absolute);
    static int CaseInsensitiveCompare(wxString* pFirst, wxString* pSecond);

    // Resources (UtilGui.cpp) and debugging.
    static wxBitmapType GetBitmapType(const wxString& strFileName);
    static wxBitmap ReadIcon(wxString strName);
    // The top-left point at which a box of the size sits in the rectangle by the alignment
    // (UtilGui.cpp): left or top edge, centred (each half truncated), or right or bottom edge;
    // a 0 x 0 rectangle places the box relative to its point.
    static wxPoint AlignCoords(eAlign align, const wxRect& rect, const wxSize& size);
    static void DumpLuaStack(lua_State* L);

    // Actions of skins, menus and the command line (Action.cpp). ParseAction and CopyAction
    // return a new action owned by the caller, or null; ParseAction logs parse errors.
    static Action* ParseAction(const wxString& strAction);
    static wxString ActionToString(const Action* pAction);
    static Action* CopyAction(const Action* pAction);
    // Opens a link target with the desktop's opener, handed over as one argument, never
    // through a shell (UtilGui.cpp). Does nothing for null.
    static void ExecuteLink(const LinkItem* pLink);
    // Hands a file, folder or address to the desktop's opener as its one argument, with no
    // shell; false when the opener could not be started.
    static bool OpenWithDesktop(const wxString& target);

    // ---- iCalendar property helpers -----------------------------------------------------
    // They take the VEVENT or VTODO itself. Readers of one value take the first property of
    // the kind and leave the output untouched when it is missing.

    static bool HasProperty(icalcomponent* pIcalComponent, icalproperty_kind kind);
    static bool GetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, wxString& strValue);
    static bool GetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, int& iValue);
    static void GetAllProperties(icalcomponent* pIcalComponent, icalproperty_kind kind, wxArrayString& strValues);
    // The DATE or DATE-TIME value as a date-time for the display zone (CTimeConverter); true
    // when it is valid (the invalid result is stored too).
    static bool GetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, wxDateTime& dtValue,
                            icaltimezone* timezone);
    // Every valid date-time value of the kind, in order.
    static void GetAllProperties(icalcomponent* pIcalComponent, icalproperty_kind kind, CDateArray& dtValues,
                                 icaltimezone* timezone);
    // Every property of the kind is replaced; an empty text only removes them.
    static void SetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, const wxString& strValue);
    static void SetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, int* pIntValue);
    // A DATE (bIsDate) or DATE-TIME value, the latter in the zone with its TZID, or in UTC
    // without a zone; a null or invalid date-time only removes the properties.
    static void SetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, wxDateTime* pDateValue,
                            bool bIsDate, icaltimezone* timezone);
    // One TEXT property for each non-empty entry.
    static void SetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, wxArrayString& arrayValues);
    static void RemoveProperty(icalcomponent* pIcalComponent, icalproperty_kind kind);

    // X- properties by exact (case-sensitive) name.
    static icalproperty* GetFirstXProperty(icalcomponent* pIcalComponent, const char* pPropertyName);
    static wxString GetXProperty(icalcomponent* pIcalComponent, const char* szProperty);
    // The text of an X- property's value as GetXProperty gives it (empty for a null property).
    static wxString GetXPropertyText(icalproperty* pProperty);
    static void SetXProperty(icalcomponent* pIcalComponent, const char* szProperty, const wxString& strValue);
    static void RemoveXProperty(icalcomponent* pIcalComponent, const char* szProperty);
    static bool TestProperty(icalproperty* pProperty);

    static wxString GetGUID(icalcomponent* pIcalComponent);
    // The UID's own bytes when they are GetGUID's text unchanged (a text value without the
    // characters text escaping changes), else null.
    static const char* GetPlainGUID(icalcomponent* pIcalComponent);
    // A new time-based (version 1) UUID, lowercase 8-4-4-4-12.
    static wxString CreateGUID();
    // The summary (or description) as a short text for menus and messages.
    static wxString GetBriefText(icalcomponent* pIcalComponent, bool bForMenu, bool bStripLinks);
    // The same from the item's first SUMMARY and DESCRIPTION properties (either may be null).
    static wxString GetBriefText(icalproperty* pSummary, icalproperty* pDescription, bool bForMenu, bool bStripLinks);
    // Whether X-TOSKAVELIN-READONLY is "1"; warns the user unless bSilent.
    static bool IsReadOnly(icalcomponent* pIcalComponent, wxWindow* pParent, bool bSilent);
    // Moves timed DTSTART, DTEND and DUE by offset minutes and turns plain BYDAY weekdays
    // with a start that crossed midnight. All-day values stay.
    static void AddTimeOffset(icalcomponent* pIcalComponent, int offset);
    static void DumpEvent(icalcomponent* pIcalComponent);
    static bool IsUTC(icaltimezone* zone);
    // Julian day number of the noon before the date; mon counts from 0.
    static int GetTruncatedJDN(int day, int mon, int year);

    // ---- Date and time text -------------------------------------------------------------

    // The settings the date texts read, on the GUI thread only. The settings refresh copies
    // them from the settings object; until it does they hold the documented defaults.
    struct DateTextSettings
    {
        wxString timeFormat;                                   // "TimeFormat"; empty: "%#H:%M"
        wxString dateFormat;                                   // "DateFormat"; empty: "%x"
        bool useTodayAndTomorrow = true;                       // "UseTodayAndTomorrow"
        int weekendDays = 65;                                  // "WeekendDays": bit n = weekday n, 128 = second Saturday
        int addYearsForCategories = 0;                         // "AddYearsForCategories": 1 = ordinal
        wxString addYearsCategoryList = "Birthday;Anniversary";   // "AddYearsCategoryList"
    };
    static DateTextSettings& GetDateTextSettings();
    // Takes the date text settings from the settings object (the global values).
    static void LoadDateTextSettings(const CConfig& config);

    // Sets the hour and minute of `time` from a typed time of day (9:30, 930, 9 p.m.); the
    // date and seconds stay. Never fails: text without digits gives 0:00.
    static void ParseTime(wxDateTime& time, const wxString& strTime);
    // Sets dtTarget to a typed date (24.12., 12/24, 1.2.2027) or day word (today, tomorrow,
    // a weekday) at local midnight; unchanged when the text holds none, invalid for a date
    // that does not exist.
    static void ParseDate(wxDateTime& dtTarget, const wxString& strDate);
    // The time of day / the date in the user's format (local time); FormatDate may give
    // "today", "tomorrow" or "yesterday" instead.
    static wxString FormatTime(const wxDateTime& time);
    static wxString FormatDate(const wxDateTime& time, bool showTodayAndTomorrow);
    // A user's format made safe for wxDateTime::Format on this platform: a stray "%" shows as
    // itself, the program's own codes %D, %HS, %HE and %HF are dropped, and the Windows flag
    // "%#" (no leading zero) becomes glibc's "%-".
    static wxString EncodeDateString(const wxString& strText);
    // Translated month (1 to 12) and weekday (0 = Sunday to 6) names; empty outside the range.
    static wxString GetMonthName(int iMonth, bool bAbbrev);
    static wxString GetWeekdayName(int iWeekday, bool bAbbrev, bool bFirstLetter, bool bTranslate);
    // The weekend mask: a weekday's bit; a date's weekday, or a second Saturday with bit 7.
    static bool IsWeekend(int weekday);
    static bool IsWeekend(const wxDateTime& dtDay);
    // Replaces [days], [weeks], [months] and [years] (optionally "=date") counted from dtStart.
    static wxString& ReplaceKeywords(wxString& strText, wxDateTime dtStart);
    // The date a keyword's date text names ("2030", "YYYY", "YYYYMMDD" with placeholders).
    static wxDateTime ExtractDate(wxString strDate, const wxDateTime& dt);
    // Minutes as "1 day 1 hour" and the like, optionally with the moment they lead to.
    static wxString FormatMinutesToString(int value, bool withCurrent);
    // "1st", "2nd", "11th", "21st", "111th" (translated).
    static wxString GetOrdinalNumber(int number);
    // " (25)" or " (25th)" for an anniversary item on dtTarget: an item whose CATEGORIES, or
    // failing that one of its calendars' visual categories, is in "AddYearsCategoryList".
    // Empty for other items and for less than one year.
    static wxString GetYearsFromStart(icalcomponent* pIcalComponent, const wxArrayString& calendarVisualCategories,
                                      icaltimezone* displayZone, const wxDateTime& dtTarget);
    static wxString GetYearsFromStart(CalendarComponent* pComponent, const wxDateTime& dtTarget);
    // Local midnight of the date; returns dt.
    static wxDateTime& ResetTime(wxDateTime& dt);
    // Moves a date by whole local days; a daylight-saving change at that hour is corrected.
    static wxDateTime& AddDays(wxDateTime& date, int iDays);
    static wxDateTime& SubtractDays(wxDateTime& date, int iDays) { return AddDays(date, -iDays); }
    // Calendar days from the local date of dtFrom to that of dtTo; 0 when either is invalid.
    [[nodiscard]] static int DifferenceInDays(const wxDateTime& dtFrom, const wxDateTime& dtTo);
    // Calendar days between two local midnights given in milliseconds since 1970 (here: the
    // day query asks it for one candidate after the other).
    [[nodiscard]] static int DaysBetweenMidnights(long long from, long long to)
    {
        const long long milliseconds = to - from;
        return static_cast<int>(std::floor((milliseconds / 86400) / 1000.0 + 0.5));
    }

    // ---- Screen geometry, dialog placement and paths ------------------------------------
    // The geometry helpers need the display: those that read the settings or the window
    // layer are in Application/Windows/UtilScreen.cpp, those that only ask the displays in
    // UtilGui.cpp; the path and build facts are in Util.cpp. GUI thread only.

    // The display scale: the screen's resolution / 96, 1 when unknown (0 or less), never
    // below 0.5.
    static double GetDPIScale();
    // A desktop window's WindowScale setting, in percent (100 without settings).
    static int GetWindowScale(wxString const& strSkin, wxString const& strID);
    // Multiplied by the window's scale (divided with bInvert), each coordinate truncated
    // toward zero; unchanged without a window, at 100 % and (having no inverse) at 0 % or less.
    static wxPoint GetScaledPosition(wxPoint pos, const CWindowBase* pWindow, bool bInvert);
    // The rectangle between the scaled top-left and the scaled last pixel.
    static wxRect GetScaledRect(wxRect rect, const CWindowBase* pWindow, bool bInvert);
    // The top-left corner at which the rectangle lies on a display's work area (pulled onto
    // the nearest one); as given when KeepOnScreen is off and bForce is false. The two
    // thresholds have no effect.
    static wxPoint MapRectangleToScreen(wxRect const& rect, int xThreshold, int yThreshold, bool bForce);
    // The rule of MapRectangleToScreen over given work areas, in display order: the corner as
    // given when an area holds the whole rectangle, else the corner moved into the area whose
    // centre is nearest (the first of equals). As given when there are no areas.
    static wxPoint MoveRectangleIntoAreas(wxRect const& rect, const std::vector<wxRect>& areas);
    // The bounding rectangle of all displays.
    static wxRect GetVirtualDesktopSize();
    // The smallest left and top coordinates of all displays, each at most 0.
    static wxPoint GetScreenOffset();
    // Places, sizes and maximises a dialog from its remembered place (strType and strName
    // stand for the skin name and window id of the per-window settings); a first opening gets
    // sizeDefault (times the display scale) and is centred. Several open dialogs of a kind
    // cascade by 20 x offsetMultiplier pixels. With bNoSize nothing stored is applied.
    static void PlaceDialog(wxTopLevelWindow* pWindow, wxString const& strType, wxString const& strName,
                            int offsetMultiplier, wxSize sizeDefault, bool bNoSize);
    // Remembers a dialog's place and saves the settings at once; a maximised dialog keeps its
    // last normal place, a minimised one changes nothing.
    static void SaveWindowPosition(wxString const& strGroup, wxString const& strName, wxTopLevelWindow const* pWindow);

    // The full path of the running program file.
    static wxString GetExecutablePath();
    // Appends "/" unless the text ends with "/" or a backslash; an empty text becomes "/".
    static void AddPathSeparator(wxString& strPath);
    // The text up to and including its last backslash or, without one, its last "/"; empty
    // when it has neither.
    static wxString ExtractPath(wxString strFilePath);
    // "major.minor", with ".patch" when the patch number is not 0.
    static wxString GetVersionNumber();
    static bool Is64Bit() { return sizeof(void*) == 8; }

    // ---- Seed of the stored-password encoding -------------------------------------------

    // The seed file "randomseed" of a settings folder.
    static wxString GetRandomSeedPath(const wxString& settingsFolder);
    // Its first 4 bytes; nothing when it cannot be read or holds fewer than 4 bytes.
    static wxMemoryBuffer GetRandomSeed(const wxString& settingsFolder);
    // Writes a new 4-byte seed (mode 0600, through a temporary file renamed over the old one)
    // and returns it; nothing when the file cannot be written. A new seed makes every value
    // stored with the old one unreadable: only the stored-password encoding calls this, and
    // only when no seed exists.
    static wxMemoryBuffer CreateRandomSeed(const wxString& settingsFolder);

    // ---- Capability flags of calendars --------------------------------------------------

    // The SUPPORT_* bits of a calendar for events / tasks: its source type's bits, less
    // SUPPORT_WRITE while the calendar is read-only; 0 for no calendar.
    static int GetHandlerEventFlags(const CCalendarHandler* pHandler);
    static int GetHandlerTaskFlags(const CCalendarHandler* pHandler);
    static int GetHandlerFlags(const CCalendarHandler* pHandler, bool bTodo);
    // The bits of an item: the AND over its enabled calendars of their bits for its kind; 0 when
    // none of its calendars is enabled.
    static int GetHandlerFlags(const CalendarComponent* pComponent);
};
