// CSkinIni: the frame of the INI skin converter: the passes over the sections, the windows built
// from the collected templates, the category settings and appearances, the description, and the
// conversions every section reader shares (alignment codes, colours, pictures, fonts, the drawn
// tooltip background and the old button commands).
#include "Application/SkinReaders/SkinIni.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/tokenzr.h>

#include "Application/Calendar/ItemCalendar.h"
#include "Application/Calendar/ItemList.h"
#include "Application/Calendar/ItemListEvent.h"
#include "Application/Calendar/WindowAlarm.h"
#include "Application/Calendar/WindowTooltip.h"
#include "Application/Calendar/ItemListTooltip.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemMonth.h"
#include "Application/Items/ItemTime.h"
#include "Application/Items/ItemYear.h"
#include "Application/Model/Action.h"
#include "Application/Model/CategoryManager.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/TrayIconTarget.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementBitmapFont.h"
#include "Application/Skins/ElementFont.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Skins/SkinContext.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// The flags of the readers that the first pass ran.
enum eSectionFlag
{
    // Each value is a single bit, so m_ReadSections can hold any combination: after Days and Today
    // it is 2 | 4 = 6. A new reader needs a bit of its own, the next free one being 4096; a shared
    // bit would make one section hide another.
    FLAG_BACKGROUND = 1,
    FLAG_DAYS = 2,
    FLAG_TODAY = 4,
    FLAG_WEEKDAYS = 8,
    FLAG_MONTH = 16,
    FLAG_YEAR = 32,
    FLAG_EVENT = 64,
    FLAG_WEEKNUMBERS = 128,
    FLAG_TOOLTIP = 256,
    FLAG_TODO = 512,
    FLAG_MESSAGEBOX = 1024,
    FLAG_EVENTLIST = 2048,
};

// Lets the table below name the readers, which ReadSections calls through this. A reader takes its
// keys from wherever the configuration reader stands, so the right group must be entered before
// the call.
typedef void (CSkinIni::*SectionReader)(wxFileConfig&);

// One row ties a section name, compared without regard to case, to its reader and to the bit that
// records that it ran.
struct FixedSection
{
    const char* name;
    SectionReader reader;
    int flag;
};

// In the order the general section runs the readers of the parts still missing.
const FixedSection c_Fixed[] = {
    {"Background", &CSkinIni::ParseBackground, FLAG_BACKGROUND},
    {"Year", &CSkinIni::ParseYear, FLAG_YEAR},
    {"Month", &CSkinIni::ParseMonth, FLAG_MONTH},
    {"Days", &CSkinIni::ParseDays, FLAG_DAYS},
    {"Today", &CSkinIni::ParseToday, FLAG_TODAY},
    {"Weekdays", &CSkinIni::ParseWeekdays, FLAG_WEEKDAYS},
    {"Event", &CSkinIni::ParseEvent, FLAG_EVENT},
    {"WeekNumbers", &CSkinIni::ParseWeekNumbers, FLAG_WEEKNUMBERS},
    {"Todo", &CSkinIni::ParseTodo, FLAG_TODO},
    {"ToolTip", &CSkinIni::ParseTooltip, FLAG_TOOLTIP},
    {"MessageBox", &CSkinIni::ParseMessageBox, FLAG_MESSAGEBOX},
    {"EventList", &CSkinIni::ParseEventList, FLAG_EVENTLIST},
};

// The general section. It can hold the keys of parts that have no section of their own, so both
// ReadInfo and ReadSections treat it apart.
const char* const c_General = "Toskavelin";

// A text shorter than the prefix never matches: "button12" starts with "Button", "But" does not.
bool StartsWithNoCase(const wxString& text, const char* prefix)
{
    const wxString start(prefix);
    return text.length() >= start.length() && text.Left(start.length()).IsSameAs(start, false);
}

// The group of the configuration reader that holds a section's keys: one group, never a path.
wxString GroupOf(const wxString& strSection)
{
    // wxFileConfig takes "/" as a path separator and "." and ".." as steps in the path, so these
    // are altered: "a/b" becomes "/a_b" and ".." becomes "/_..". FillConfig and Enter both go
    // through here, so a name leads to the same group when written and when read.
    wxString group = strSection;
    group.Replace("/", "_");
    if (group == "." || group == "..")
        group.Prepend("_");
    return "/" + group;
}

// Reads the skin's text into the configuration reader, section by section, and returns the
// section names in file order (repeated ones as often as they stand, at most c_MaxSections).
// The text is parsed here rather than by the reader itself, which asserts on a repeated
// section and tells the user of every odd line: a line that holds no "=" is passed over, and
// a key repeated in a section takes the last value. A value loses its blanks around it and
// the double quotes that enclose it.
wxArrayString FillConfig(wxFileConfig& config, const wxString& text, const wxString& strFile)
{
    wxArrayString names;
    bool tooMany = false;
    bool skipping = false;
    // Both line-end characters are delimiters and empty tokens are dropped, so files with "\r\n",
    // "\n" or "\r" line ends split alike.
    wxStringTokenizer lines(text, "\r\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens())
    {
        wxString line = lines.GetNextToken();
        // Only the right end is trimmed. An indented "[Days]" therefore does not count as a
        // section header and, holding no "=", is passed over.
        line.Trim(true);
        if (line.empty())
            continue;
        if (line[0] == '[')
        {
            const wxString name = line.length() >= 2 ? line.Mid(1, line.length() - 2) : wxString();
            // Once the limit is reached, names stops growing, so this stays true to the end of the
            // text. The keys of a refused section are skipped too; otherwise they would land in
            // the group of the last accepted one.
            skipping = names.size() >= CSkinIni::c_MaxSections;
            if (skipping)
            {
                tooMany = true;
                continue;
            }
            // A repeated section is listed again but shares one group with its first occurrence.
            // Its keys are merged there before any section reader runs, so every occurrence sees
            // the same final values.
            names.Add(name);
            config.SetPath(GroupOf(name));
            continue;
        }
        const wxString start = line.Left(1);
        if (skipping || start == ";" || start == "#" || !line.Contains("="))
            continue;
        // The split is at the first "=", so "a=b=c" gives the key "a" and the value "b=c".
        wxString key = line.BeforeFirst('=');
        key.Trim(true).Trim(false);
        // A slash in the key would make the reader store the value in a subgroup.
        key.Replace("/", "_");
        // wxFileConfig refuses to write an entry whose name starts with "!" and reports an error
        // to the user, so such keys are dropped beforehand.
        if (key.empty() || key[0] == '!')
            continue;
        wxString value = line.AfterFirst('=');
        value.Trim(true).Trim(false);
        // The blanks are trimmed before the quotes go, so blanks inside the quotes survive. The
        // length check keeps a lone quote character as it is, while a pair with nothing between
        // gives an empty value.
        if (value.length() >= 2 && value[0] == '"' && value.Last() == '"')
            value = value.Mid(1, value.length() - 2);
        (void)config.Write(key, value);
    }
    // Reported once after the loop, however many sections were refused.
    if (tooMany)
        CLog::WarningArgs("The INI skin %s has more than %i sections; the later ones are not read.", strFile,
                          static_cast<int>(CSkinIni::c_MaxSections));
    config.SetPath("/");
    return names;
}

// Whether a picture name stays inside the skin's folder: relative and without "..".
bool IsInsideName(const wxString& strName)
{
    // The test works on the text alone and does not touch the disk. With backslashes turned into
    // slashes, "a\..\b" is found to hold a ".." part, and "C:x" is refused for its colon. "a..b"
    // passes, because only a whole part equal to ".." counts.
    wxString normal = strName;
    normal.Replace("\\", "/");
    if (normal.StartsWith("/") || (normal.length() >= 2 && normal[1] == ':'))
        return false;
    for (const wxString& part : wxSplit(normal, '/', 0))
        if (part == "..")
            return false;
    return true;
}

// A C library integer with base detection: "0x" hexadecimal, a leading 0 octal, else decimal;
// 0 when the text holds none.
long long CInteger(const wxString& text)
{
    // Trailing text is ignored and values beyond the range stop at its ends: "0x1F" gives 31,
    // "010" gives 8 and "12abc" gives 12.
    return std::strtoll(text.ToStdString().c_str(), nullptr, 0);
}

// The item's coordinate texts become the ones a layout evaluates again, in the item, its
// children and the row templates of a list.
void KeepCoordinates(CItem* item)
{
    item->CopyToRaw();
    item->SetWRaw(item->GetCoordinate(ItemPosition::W));
    item->SetHRaw(item->GetCoordinate(ItemPosition::H));
    // The call for each child repeats these same steps, so groups nested in groups are covered at
    // any depth.
    if (auto* group = dynamic_cast<CItemGroup*>(item))
        for (const std::unique_ptr<CItem>& child : group->GetContainedItems())
            KeepCoordinates(child.get());
    if (auto* list = dynamic_cast<CItemList*>(item))
        for (size_t kind = 0; kind <= EVENTLIST_ITEM_ITEM; ++kind)   // the row kinds the converter fills
            if (CItemGroupItem* row = list->GetGroupItem(kind))
                KeepCoordinates(row);
}

// The comparison happens in the wide type before the cast, so 5000000000 becomes INT_MAX instead
// of losing its upper bits.
int ClampInt(long long value)
{
    return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}
}   // namespace

// Keeps the path and reads nothing yet: LoadSkin opens the file, and SkinFolder derives the
// picture folder from the same path.
CSkinIni::CSkinIni(const wxString& strSkinPath, const wxString& strSkinName)
    : CSkin(strSkinName), m_FileName(strSkinPath)
{
}

CSkinIni::~CSkinIni()
{
    // The templates go before the skin they point at.
    m_TooltipItems.clear();
    m_AlarmItems.clear();
    m_EventListItems.clear();
    m_TodoListItems.clear();
    m_CalendarItems.clear();
}

// Falls back to the window context's settings when the skin context has no configuration, so
// LoadFont and CreateTooltip get a settings object in both cases.
const CConfig& CSkinIni::ReadSettings()
{
    const CConfig* config = CSkinContext::Get().GetConfig();
    return config ? *config : CWindowContext::Get().GetSettings();
}

wxString CSkinIni::SkinFolder() const
{
    // The result has no separator at its end, which is why LoadImage puts a "/" between it and the
    // picture name.
    return wxFileName(m_FileName).GetPath(wxPATH_GET_VOLUME);
}

// ---- Loading ---------------------------------------------------------------------------------

void CSkinIni::Enter(wxFileConfig& fcIniFile, const wxString& strSection)
{
    // GroupOf returns a path from the root, so this works wherever the reader stood before. For a
    // section the file does not have, the readers find no keys and use their defaults.
    fcIniFile.SetPath(GroupOf(strSection));
}

// Reads the whole file into memory, decodes it, fills the configuration reader and runs one of two
// passes: ReadInfo for the skin's description, ReadSections for the full conversion. It returns
// false when the file could not be read or the pass found nothing it accepts. The variables are
// declared in every case, also after a failure.
bool CSkinIni::LoadSkin(bool bForSkinInfo)
{
    CLog::MessageArgs("Reading INI skin %s", m_FileName);
    std::string bytes;
    bool readable = false;
    bool tooLarge = false;
    {
        // Silences wxWidgets' own messages about the file while it is opened and read. The block
        // ends before the messages below are logged, so those are not affected.
        wxLogNull quiet;
        wxFFile file(m_FileName, "rb");
        if (file.IsOpened())
        {
            // The size is checked before any memory is reserved. A failed Length gives a negative
            // number, which is treated as too large and so never reaches the cast to size_t. After
            // a refusal readable stays false and nothing is parsed.
            const wxFileOffset size = file.Length();
            tooLarge = size < 0 || static_cast<unsigned long long>(size) > c_MaxIniFile;
            if (!tooLarge)
            {
                // For an empty file the zero bytes read equal the zero bytes wanted, so it counts
                // as readable; it then yields no sections and the result is false.
                bytes.resize(static_cast<size_t>(size));
                readable = file.Read(bytes.data(), bytes.size()) == bytes.size();
            }
        }
    }
    if (tooLarge)
        CLog::ErrorArgs("The INI skin %s is refused: it is larger than %i MB.", m_FileName,
                        static_cast<int>(c_MaxIniFile >> 20));
    // In the local multibyte encoding; bytes that are not in it are read as Latin-1, so that
    // nothing of the file is lost.
    wxString text(bytes.data(), wxConvLocal, bytes.size());
    // A failed conversion leaves the string empty although there were bytes, which is how it is
    // told from an empty file. Latin-1 gives every byte a character, so the second attempt cannot
    // fail the same way.
    if (text.empty() && !bytes.empty())
    {
        CLog::WarningArgs("The INI skin %s is not in the local encoding; it is read as Latin-1.", m_FileName);
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    }

    // Declared for both passes, because GetSkinInfo copies the variables into the description.
    // CreateWindow later reads the value for the calendar window.
    CreateVariableValue("Calendar", "Visible_month", "0",
                        wxGetTranslation("Defines the month that the calendar shows. Set to +1 for the next month, "
                                         "-1 for the previous month or a value from 0 to 11 for a specific month in "
                                         "the current year."),
                        wxString(), wxString(), false);

    bool result = false;
    if (!readable)
        CLog::WarningArgs("Unable to open file: %s", m_FileName);
    else
    {
        // The braces matter: with wxString() in their place the line would declare a function.
        // Built from a stream, the configuration has no file behind it, so it neither merges in
        // settings from the disk nor writes any back.
        wxStringInputStream empty(wxString{});
        wxFileConfig config(empty, wxConvLocal);
        // A skin's value is its own text: "$HOME" in it stays as written.
        config.SetExpandEnvVars(false);
        // The names come back in file order with their repeats, and both passes walk this list
        // rather than the groups of the reader, where the repeats are merged.
        const wxArrayString sections = FillConfig(config, text, m_FileName);
        result = bForSkinInfo ? ReadInfo(config, sections) : ReadSections(config, sections);
    }
    // Runs after the pass, when the readers have finished setting up the templates. BuildWindow,
    // CreateTooltip and CreateAlarm duplicate these items, so what is missing here would be
    // missing in every window.
    for (const CItemArray* items : {&m_CalendarItems, &m_EventListItems, &m_TodoListItems, &m_AlarmItems, &m_TooltipItems})
        for (const std::unique_ptr<CItem>& item : *items)
            KeepCoordinates(item.get());

    // Both width variables are declared after the pass because their defaults are the widths it
    // found: a width of 200 is declared as "200". Moved further up, they would show the values
    // from before reading.
    CreateVariableValue("Event List", "Eventlist_width", wxString::Format("%i", static_cast<int>(m_EventListWidth)),
                        wxGetTranslation("Defines the width of the event list."), wxString(), wxString(), false);
    CreateVariableValue("Todo List", "Todolist_width", wxString::Format("%i", static_cast<int>(m_TodoListWidth)),
                        wxGetTranslation("Defines the width of the to do list."), wxString(), wxString(), false);
    return result;
}

void CSkinIni::ReadInfoWidth(wxFileConfig& fcIniFile, const wxString& strMargins, const wxString& strWidth,
                             long& lWidth)
{
    // ReadInts returns exactly four numbers here, so the indexes 0 and 2 exist even when the key
    // is missing. The width never falls below the sum of these two margins: a width of 200 with
    // 120 and 130 becomes 250. With neither key present the result is max(-1, 0) = 0.
    const wxArrayInt margins = ReadInts(fcIniFile, strMargins, 4);
    const long width = ReadNumber(fcIniFile, strWidth, -1);
    lWidth = std::max(width, static_cast<long>(margins[0] + margins[2]));
}

// Collects just the widths and the switches for the optional windows and creates no items. The
// result is true when there is a general or a Background section; other sections alone do not make
// a skin here.
bool CSkinIni::ReadInfo(wxFileConfig& fcIniFile, const wxArrayString& sections)
{
    bool result = false;
    bool sectioned = false;
    for (const wxString& name : sections)
    {
        Enter(fcIniFile, name);
        if (name.IsSameAs(c_General, false))
        {
            // Leaving the reader inside this group does no harm, because Enter starts from the
            // root for the next name.
            if (sectioned)
                continue;
            sectioned = true;   // a later general section is not read again
            ReadInfoWidth(fcIniFile, "EventListBitmapMargins", "EventListW", m_EventListWidth);
            ReadInfoWidth(fcIniFile, "TodoBitmapMargins", "TodoW", m_TodoListWidth);
            // Either key is enough: the presence of an entry decides, not its value. The list
            // windows below follow the same rule.
            if (fcIniFile.HasEntry("MessageBoxFont") || fcIniFile.HasEntry("MessageBoxBitmapName"))
                m_AlarmEnabled = true;
            if (fcIniFile.HasEntry("EventListW") || fcIniFile.HasEntry("EventListBitmapName"))
                m_EventListEnabled = true;
            if (fcIniFile.HasEntry("TodoW") || fcIniFile.HasEntry("TodoBitmapName"))
                m_TodoListEnabled = true;
            result = true;
        }
        else if (name.IsSameAs("Background", false))
        {
            // This also makes a general section that stands further down be passed over.
            sectioned = true;
            result = true;
        }
        else if (name.IsSameAs("MessageBox", false))
            m_AlarmEnabled = true;
        else if (name.IsSameAs("EventList", false))
        {
            // This sets the same member as the general section does, so when both are read, the
            // one that comes later in the file decides the width.
            ReadInfoWidth(fcIniFile, "EventListBitmapMargins", "EventListW", m_EventListWidth);
            m_EventListEnabled = true;
        }
        else if (name.IsSameAs("Todo", false))
        {
            ReadInfoWidth(fcIniFile, "TodoBitmapMargins", "TodoW", m_TodoListWidth);
            m_TodoListEnabled = true;
        }
    }
    fcIniFile.SetPath("/");
    return result;
}

// Works in two passes. The first runs the reader of every section that has its own name and notes
// the fixed ones in m_ReadSections. The second lets the general section supply the fixed parts not
// noted, and reads the profiles. The result is true as soon as the file has any section, known or
// not.
bool CSkinIni::ReadSections(wxFileConfig& fcIniFile, const wxArrayString& sections)
{
    bool result = false;
    // Cleared so that flags from an earlier load do not keep the readers from running.
    m_ReadSections = 0;
    for (const wxString& name : sections)
    {
        result = true;
        Enter(fcIniFile, name);
        if (name.IsSameAs("Days", false))
        {
            // The day grid may have been read already for a section that depends on it. With the
            // order Today, Days, the first name pulls the grid in and the second finds the flag
            // set, so the grid is not read twice.
            if (!(m_ReadSections & FLAG_DAYS))
            {
                ParseDays(fcIniFile);
                m_ReadSections |= FLAG_DAYS;
            }
        }
        else if (StartsWithNoCase(name, "Time"))
            ParseTime(fcIniFile);
        else if (StartsWithNoCase(name, "Button"))
            ParseButton(fcIniFile);
        else if (StartsWithNoCase(name, "Image"))
            ParseImage(fcIniFile);
        else
        {
            // Names that match no row, such as the general section and the profiles, leave the
            // loop without setting a flag and are dealt with in the second pass.
            for (const FixedSection& fixed : c_Fixed)
            {
                if (!name.IsSameAs(fixed.name, false))
                    continue;
                // These four need the day grid first, so it is read on demand whatever the order
                // of the sections in the file.
                const bool dependent = fixed.flag == FLAG_TODAY || fixed.flag == FLAG_WEEKDAYS ||
                                       fixed.flag == FLAG_EVENT || fixed.flag == FLAG_WEEKNUMBERS;
                if (dependent && !(m_ReadSections & FLAG_DAYS))
                {
                    // The day grid first, from its own section wherever it stands (an empty
                    // group when the file has none).
                    Enter(fcIniFile, "Days");
                    ParseDays(fcIniFile);
                    m_ReadSections |= FLAG_DAYS;
                    // ParseDays was run with the reader in the Days group, so the section's own
                    // group must be entered again. Without this the next reader would take its
                    // keys from Days.
                    Enter(fcIniFile, name);
                }
                (this->*fixed.reader)(fcIniFile);
                m_ReadSections |= fixed.flag;
                break;
            }
        }
        fcIniFile.SetPath("/");
    }

    // The general section fills in the parts that have no section; profiles take over what
    // has been read when they are reached.
    for (const wxString& name : sections)
    {
        if (name.IsSameAs(c_General, false))
        {
            // The order of the table matters here: Days stands before Today, Weekdays, Event and
            // WeekNumbers, so the grid is there for them without the check that the first pass
            // makes.
            for (const FixedSection& fixed : c_Fixed)
            {
                if (m_ReadSections & fixed.flag)
                    continue;
                // Entered anew for each reader, so that a path left behind by one does not affect
                // the next.
                Enter(fcIniFile, name);
                (this->*fixed.reader)(fcIniFile);
            }
        }
        else if (StartsWithNoCase(name, "Profile"))
        {
            // Profiles wait for this pass so that all parts with their own sections exist. A
            // profile placed before the general section in the file still runs before the parts
            // which that section fills in.
            Enter(fcIniFile, name);
            ParseProfile(fcIniFile);
        }
        fcIniFile.SetPath("/");
    }
    return result;
}

// ---- Keys ------------------------------------------------------------------------------------

long CSkinIni::ReadNumber(wxFileConfig& fcIniFile, const wxString& strKey, long lDefault, long lMin, long lMax)
{
    // There are three ways out besides the plain value. A missing key gives the default without a
    // message, a text that is not a whole number gives the default with a warning, and a number
    // outside the range gives the nearer bound with a warning. With bounds 0 and 100, "-5" gives 0
    // and "12px" gives the default. The default itself is not checked against the bounds.
    wxString text;
    if (!fcIniFile.Read(strKey, &text))
        return lDefault;
    text.Trim(true).Trim(false);
    long value = 0;
    // Base 10 is fixed, so "010" is ten here, unlike in CInteger, and "0x10" is not accepted.
    if (text.empty() || !text.ToLong(&value, 10))
    {
        CLog::WarningArgs("The key %s of the INI skin %s holds no whole number (\"%s\"); %i is used.", strKey,
                          m_SkinName, text, static_cast<int>(lDefault));
        return lDefault;
    }
    if (value < lMin || value > lMax)
    {
        const long cut = value < lMin ? lMin : lMax;
        CLog::WarningArgs("The key %s of the INI skin %s is out of range (%s); %i is used.", strKey, m_SkinName, text,
                          static_cast<int>(cut));
        return cut;
    }
    return value;
}

wxString CSkinIni::ReadText(wxFileConfig& fcIniFile, const wxString& strKey, const wxString& strDefault)
{
    wxString text;
    // The default stands in only for a missing key; a key with nothing after its "=" gives an
    // empty text.
    return fcIniFile.Read(strKey, &text) ? text : strDefault;
}

bool CSkinIni::ReadSwitch(wxFileConfig& fcIniFile, const wxString& strKey, long lDefault)
{
    // Exactly 1 means on; 2 or -1 count as off. The widest bounds are passed so that an odd number
    // gives no range warning.
    return ReadNumber(fcIniFile, strKey, lDefault, LONG_MIN, LONG_MAX) == 1;
}

wxArrayInt CSkinIni::ReadInts(wxFileConfig& fcIniFile, const wxString& strKey, size_t count)
{
    const wxString text = ReadText(fcIniFile, strKey);
    wxArrayInt values = CUtil::ParseInts(text);
    // Brings the list to the promised length, so callers can index it without a check: for a count
    // of 4, the numbers 5 and 6 become 5, 6, 0, 0, and numbers past the fourth are dropped.
    values.resize(count, 0);
    for (int& value : values)
    {
        // A number out of range is cut to the nearest limit and keeps its sign; the others in the
        // list are left alone.
        if (value < -c_MaxCoordinate || value > c_MaxCoordinate)
        {
            CLog::WarningArgs("The key %s of the INI skin %s is out of range (%s).", strKey, m_SkinName, text);
            value = value < 0 ? -c_MaxCoordinate : c_MaxCoordinate;
        }
    }
    return values;
}

bool CSkinIni::IsBitmap(wxFileConfig& fcIniFile, const wxString& strKey)
{
    // Compared with regard to case, unlike the section names: "bitmap" does not match. FillConfig
    // has already removed blanks and enclosing quotes.
    return ReadText(fcIniFile, strKey) == "BITMAP";
}

wxString CSkinIni::ReadColor(wxFileConfig& fcIniFile, const wxString& strKey)
{
    // A missing key gives an empty text, which ends up as opaque black, "0,0,0,255".
    return ParseColorString(ReadText(fcIniFile, strKey));
}

AppearanceItem* CSkinIni::MakeAppearance(const wxString& strElement, const wxString& strColor, eAlign align,
                                         int priority)
{
    // The entry is created with new and passes to the caller. Its target and padding are not set
    // here; ReadCategories sets what it needs afterwards.
    auto* appearance = new AppearanceItem;
    appearance->element = strElement;
    appearance->color = strColor;
    appearance->align = align;
    appearance->priority = priority;
    return appearance;
}

// Looks for both the ID and the type, so another item that happens to be called "days" is not
// returned. The result is null until the day grid has been read, and it still belongs to
// m_CalendarItems.
CItem* CSkinIni::FindDays() const
{
    for (const std::unique_ptr<CItem>& item : m_CalendarItems)
        if (item->GetID() == "days" && dynamic_cast<CItemCalendar*>(item.get()))
            return item.get();
    return nullptr;
}

// Ties the first corner to the window's top left and the second to its bottom right, both at
// distance 0, so the item follows the window's size.
void CSkinIni::CoverWindow(CItem* pItem)
{
    pItem->SetX1("0");
    pItem->SetY1("0");
    pItem->SetX2("0");
    pItem->SetY2("0");
    pItem->SetOrigin1(ALIGN_TOP_LEFT);
    pItem->SetOrigin2(ALIGN_BOTTOM_RIGHT);
}

// A negative coordinate is measured from the opposite side and keeps its sign in the text. For x =
// -10 and y = 5 the origin is the top right corner with the texts "-10" and "5". Zero counts as
// positive, so 0, 0 is the top left.
void CSkinIni::PlaceBySign(CItem* pItem, long x, long y)
{
    pItem->SetX1(wxString::Format("%li", x));
    pItem->SetY1(wxString::Format("%li", y));
    if (x < 0 && y < 0)
        pItem->SetOrigin1(ALIGN_BOTTOM_RIGHT);
    else if (x < 0)
        pItem->SetOrigin1(ALIGN_TOP_RIGHT);
    else if (y < 0)
        pItem->SetOrigin1(ALIGN_BOTTOM_LEFT);
    else
        pItem->SetOrigin1(ALIGN_TOP_LEFT);
}

CItemArray* CSkinIni::WindowItems(long lCode, bool bTime)
{
    // The list returned is a member of the skin and stays owned by it. Code 5 is the one case that
    // can give null, and only with bTime set, so callers that pass bTime must check the result.
    // Codes not listed lead to the calendar.
    switch (lCode)
    {
    case 1:
        return &m_TodoListItems;
    case 2:
        return &m_AlarmItems;
    case 3:
        return &m_EventListItems;
    case 5:
        return bTime ? nullptr : &m_CalendarItems;
    default:
        return &m_CalendarItems;
    }
}

// ---- Windows ---------------------------------------------------------------------------------

CWindowContainer* CSkinIni::BuildWindow(const wxString& strID, const CItemArray& templates, const wxSize& size,
                                        const wxString& strShowMonth)
{
    // The smart pointer frees the window if Create fails; on success it is released and the caller
    // receives it.
    auto window = std::make_unique<CWindowContainer>(strID, this);
    if (!window->Create())
    {
        CLog::ErrorArgs("Unable to create the native window for the window \"%s\".", strID);
        return nullptr;
    }
    window->SetDefaultWindowSize(size);
    window->SetThreshold(64);
    for (const std::unique_ptr<CItem>& item : templates)
    {
        // Each window gets its own copies, so the templates stay unchanged for the next window
        // built from them.
        CItem* copy = item->Duplicate();
        // The month to show reaches just these three item types. The list windows pass an empty
        // text for it.
        if (auto* calendar = dynamic_cast<CItemCalendar*>(copy))
            calendar->SetShowMonth(strShowMonth);
        else if (auto* month = dynamic_cast<CItemMonth*>(copy))
            month->SetShowMonth(strShowMonth);
        else if (auto* year = dynamic_cast<CItemYear*>(copy))
            year->SetShowMonth(strShowMonth);
        copy->SetWindow(window.get());
        window->AddItem(copy);
    }
    return window.release();
}

CWindowContainer* CSkinIni::CreateWindow(const wxString& strID)
{
    wxString name;
    // The split name selects the kind of window, while the variables are looked up with the whole
    // ID.
    CUtil::SplitWindowID(strID, name, nullptr);
    if (name == "Calendar")
        return BuildWindow(strID, m_CalendarItems, m_CalendarSize, GetVariableValue(strID, "Visible_month"));
    if (name == "Event List" || name == "Todo List")
    {
        const bool events = name == "Event List";
        // The variable's leading integer, 0 without one.
        const std::string text = GetVariableValue(strID, events ? "Eventlist_width" : "Todolist_width").ToStdString();
        // Clamped in the wide type before the narrowing cast, since long has 32 bits on some
        // platforms. "250px" gives 250.
        const long long value = std::strtoll(text.c_str(), nullptr, 10);
        const long width = static_cast<long>(std::max<long long>(-c_MaxCoordinate, std::min<long long>(c_MaxCoordinate, value)));
        // The -1 leaves the height undetermined; only the width is given.
        return BuildWindow(strID, events ? m_EventListItems : m_TodoListItems, wxSize(static_cast<int>(width), -1),
                           wxString());
    }
    CLog::WarningArgs("Unable to create window \"%s\".", strID);
    return nullptr;
}

CWindowTooltip* CSkinIni::CreateTooltip()
{
    // The two templates are used by position, the background first and the list second. With any
    // other number there is no tooltip, and the caller gets null without a message.
    if (m_TooltipItems.size() != 2)
        return nullptr;
    auto window = std::make_unique<CWindowTooltip>(this);
    if (!window->Create())
    {
        CLog::Error("Unable to create the native window for the tooltip.");
        return nullptr;
    }
    window->SetDefaultWindowSize(m_CalendarSize);
    window->SetThreshold(64);
    window->SetOffset(wxPoint(10, 0));
    wxArrayInt margins;
    for (int value : {0, 0, 0, 10})
        margins.Add(value);
    window->SetTextMargins(margins);

    auto* background = dynamic_cast<CItemImage*>(m_TooltipItems[0]->Duplicate());
    if (background)
    {
        background->SetWindow(window.get());
        // On false the background was not taken over, so the copy still belongs to this method and
        // is deleted here.
        if (!window->SetTooltipBackground(background))
            delete background;
    }
    auto* list = dynamic_cast<CItemListTooltip*>(m_TooltipItems[1]->Duplicate());
    if (list)
    {
        list->SetWindow(window.get());
        // Read from the settings when the window is made, so this limit is the one in force at
        // that moment.
        list->SetMaxWidth(ReadSettings().MaxTooltipWidth);
        window->AddItem(list);
        (void)window->SetTooltipList(list);
    }
    return window.release();
}

// Follows the same steps as BuildWindow but without a month to pass on. The number of templates is
// not checked, so a skin without alarm items still gets a window, with nothing in it.
CWindowAlarm* CSkinIni::CreateAlarm()
{
    auto window = std::make_unique<CWindowAlarm>(this);
    if (!window->Create())
    {
        CLog::Error("Unable to create the native window for the alarm window.");
        return nullptr;
    }
    window->SetDefaultWindowSize(wxSize(-1, -1));
    window->SetThreshold(64);
    for (const std::unique_ptr<CItem>& item : m_AlarmItems)
    {
        CItem* copy = item->Duplicate();
        copy->SetWindow(window.get());
        window->AddItem(copy);
    }
    return window.release();
}

// Uses the name that ReadElements stored, so that must have run before; until then the name is
// still empty.
void CSkinIni::InitializeTrayIcon(CTrayIcon& trayIcon)
{
    TrayIconTarget::Initialize(trayIcon, this);
    TrayIconTarget::SetElement(trayIcon, m_TrayIconName);
}

bool CSkinIni::ReadElements()
{
    m_TrayIconName = CreateDefaultTray();
    return CSkin::ReadElements();
}

// Does nothing, since an INI skin brings no scripts. The settings refresh calls this for every
// loaded skin and then calls ReadCategories, where this converter does its part.
void CSkinIni::LoadScripts(lua_State* /*luaState*/)
{
}

// ---- Categories and description --------------------------------------------------------------

void CSkinIni::ReadCategories(bool bJustSettings)
{
    CCategoryManager* manager = CSkinContext::Get().GetCategoryManager();
    if (!manager)
    {
        CLog::Debug("No category manager: the INI skin's category settings are not declared.");
        return;
    }
    // Cleared first so that a repeated call, as on each settings refresh, starts from an empty set
    // of declarations for this skin.
    manager->ClearCategorySettings(m_SkinName);
    // The description is translated for display; the name and the default stay as written, because
    // GetValue below looks the settings up by these names.
    auto declare = [&](const char* name, const char* def, const char* description) {
        auto setting = std::make_unique<CustomCategorySetting>();
        setting->strName = name;
        setting->strType = "color";
        setting->strDefault = def;
        setting->strDescription = wxGetTranslation(description);
        manager->AddCategorySetting(m_SkinName, std::move(setting));
    };
    declare("Text_color", "255,255,255", "The color of the text in calendar and in the lists.");
    declare("Tooltip_color", "0,0,0", "The color of the text in the tooltip.");
    // The settings are declared in both modes; the appearances below are built only on a full
    // read.
    if (bJustSettings)
        return;

    // Takes the array by value, so the stored paddings keep their length. An empty one comes out
    // as 0, 0, 0, 0.
    auto padded = [](wxArrayInt padding) {
        padding.resize(4, 0);
        return padding;
    };
    const wxArrayString categories = manager->GetCustomCategories(m_SkinName);
    for (const wxString& category : categories)
    {
        const wxString text = manager->GetValue(m_SkinName, category, "Text_color");
        const wxString tooltip = manager->GetValue(m_SkinName, category, "Tooltip_color");
        CAppearanceItemArray items;
        // A category gets three entries for the same element, told apart by their target. The
        // tooltip's entry uses Tooltip_color, while both lists use Text_color: with "255,0,0" for
        // the text and "0,0,0" for the tooltip, the category is red in the lists and black in the
        // tooltip.
        AppearanceItem* entry = MakeAppearance("ini.eventlist.item.font", tooltip, ALIGN_TOP_LEFT, -1000);
        entry->target = TARGET_TOOLTIP;
        items.push_back(entry);
        AppearanceItem* row = MakeAppearance("ini.eventlist.item.font", text, m_EventListAlign, -1000);
        row->target = TARGET_EVENT_LIST;
        row->padding = padded(m_EventListPadding);
        items.push_back(row);
        AppearanceItem* task = MakeAppearance("ini.eventlist.item.font", text, m_EventListAlign, -1000);
        task->target = TARGET_TODO_LIST;
        task->padding = padded(m_TodoListPadding);
        items.push_back(task);
        m_CategoryAppearances.OverwriteAppearanceItems(category, items);
    }
}

SkinInfo* CSkinIni::GetSkinInfo()
{
    // Describes what LoadSkin found, so that must come first: the switches and variables are set
    // there. The tooltip and the tray icon are reported for every INI skin, and the calendar is
    // always among the windows. The caller owns the result.
    auto* info = new SkinInfo;
    info->support = SKIN_SUPPORT_INI | SKIN_SUPPORT_TOOLTIP | SKIN_SUPPORT_TRAYICON;
    if (m_AlarmEnabled)
        info->support |= SKIN_SUPPORT_ALARM;
    info->windows.Add("Calendar");
    if (m_TodoListEnabled)
        info->windows.Add("Todo List");
    if (m_EventListEnabled)
        info->windows.Add("Event List");
    info->defaultWindows = info->windows;
    CopyVariableMap(m_Variables, info->variables);
    return info;
}

// ---- Conversions -----------------------------------------------------------------------------

eAlign CSkinIni::ConvertAlign(long lValue)
{
    // The code is a sum of a column (0 left, 1 right, 2 centre) and a row (0 top, 16 centre, 32
    // bottom): 33 = 32 + 1 is the bottom right and 18 = 16 + 2 the centre. 0 and anything that is
    // no such sum give the top left.
    switch (lValue)
    {
    case 1:
        return ALIGN_TOP_RIGHT;
    case 2:
        return ALIGN_TOP_CENTER;
    case 16:
        return ALIGN_CENTER_LEFT;
    case 17:
        return ALIGN_CENTER_RIGHT;
    case 18:
        return ALIGN_CENTER;
    case 32:
        return ALIGN_BOTTOM_LEFT;
    case 33:
        return ALIGN_BOTTOM_RIGHT;
    case 34:
        return ALIGN_BOTTOM_CENTER;
    default:
        return ALIGN_TOP_LEFT;
    }
}

wxColour CSkinIni::ParseColor(const wxString& strColor)
{
    const std::string bytes = strColor.ToStdString();
    char* end = nullptr;
    // The text is hexadecimal with red in the lowest byte, the reverse of the order used on web
    // pages: "FF8000" gives red 0, green 128 and blue 255. Bits above the lowest 24 are ignored.
    const unsigned long long value = std::strtoull(bytes.c_str(), &end, 16);
    // When not one digit could be read, end still points at the start; the colour is then opaque
    // black.
    if (end == bytes.c_str())
        return wxColour(0, 0, 0, 255);
    return wxColour(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, 255);
}

wxString CSkinIni::ParseColorString(const wxString& strColor)
{
    const wxColour color = ParseColor(strColor);
    // Gives the decimal form with the alpha last, so "FF8000" becomes "0,128,255,255". The alpha
    // is 255 throughout, since ParseColor sets no other.
    return wxString::Format("%i,%i,%i,%i", color.Red(), color.Green(), color.Blue(), color.Alpha());
}

bool CSkinIni::LoadImage(const wxString& strFile, long lFrames, long lSeparation, const wxString& strID)
{
    wxString name = strFile;
    name.Trim(true);
    // An empty name simply means that there is no picture, so it gives false without a message,
    // unlike a refused name.
    if (name.empty())
        return false;
    if (!IsInsideName(name))
    {
        CLog::ErrorArgs("The picture name \"%s\" of the INI skin %s is refused: a skin names its files inside its "
                        "own folder.",
                        name, m_SkinName);
        return false;
    }
    name.Replace("\\", "/");
    const wxString location = wxFileSystem::FileNameToURL(wxFileName(SkinFolder() + "/" + name));
    // Kept between 1 and c_MaxFrames, so 0 or a negative count becomes a single frame.
    const long frames = std::max(1L, std::min(lFrames, c_MaxFrames));
    CElementBitmap* element = nullptr;
    // The special counts are tested on the number as passed in, not on the clamped one. 10 makes a
    // font from the picture with the digits 0 to 9 as its alphabet, and lSeparation has an effect
    // in this case alone.
    if (lFrames == 10)
    {
        auto* font = new CElementBitmapFont(strID);
        font->SetAlphabet("0123456789");
        font->SetSeparation(static_cast<int>(std::max(-c_MaxCoordinate, std::min(lSeparation, c_MaxCoordinate))));
        element = font;
    }
    else
    {
        element = new CElementBitmap(strID);
        element->SetFrames(static_cast<int>(frames));
        // With 32 frames the first one is told to be ignored.
        if (lFrames == 32)
            element->IgnoreFirstFrame();
    }
    element->SetFile(location);
    element->SetFolder(SkinFolder());
    (void)AddElement(element, false);
    // True means that the name was accepted and an element added. Whether the picture exists is
    // not checked in this method.
    return true;
}

bool CSkinIni::LoadFont(const wxString& strFont, const wxString& strID)
{
    // The text is a list of values divided by "/", with the face name last. Pieces that are
    // missing leave their number at 0.
    const wxArrayString pieces = wxSplit(strFont, '/', 0);
    long long numbers[13] = {};
    for (size_t i = 0; i < 13 && i < pieces.size(); ++i)
        numbers[i] = CInteger(pieces[i]);
    // Far beyond any usable size already; kept small enough that the scaling cannot overflow.
    const long long height = std::max(-1000000LL, std::min(1000000LL, numbers[0]));
    // A negative height is in pixels at 96 to the inch and is turned into points: -16 gives 16 *
    // 72 / 96 = 12, and -13 gives 9, as the fraction is dropped. A positive height is taken as it
    // is.
    long long size = height < 0 ? (-height * 72) / 96 : height;
    // The scale is a percentage: 12 points at 150 become 18. Multiplying before dividing keeps the
    // fraction from being lost too early.
    size = size * ReadSettings().FontScale.Get(m_SkinName, wxString()) / 100;
    if (size > c_MaxFontSize || size < 0)
    {
        CLog::WarningArgs("The font \"%s\" of the INI skin %s is too large; %i points are used.", strFont, m_SkinName,
                          c_MaxFontSize);
        size = c_MaxFontSize;
    }
    const long long weight = numbers[4];
    // Without a "/" the text is not a font description, so no element is added.
    if (!strFont.Contains("/"))
        return false;
    auto* font = new CElementFont(strID);
    font->SetSize(ClampInt(size));
    font->SetFamily(70);
    font->SetStyle(numbers[5] == 1 ? 93 : 90);
    // The weight is reduced to three steps: below 400 becomes 300, 400 to 500 becomes 400, and
    // above that 700. A missing weight is 0 and so gives 300.
    font->SetWeight(weight < 400 ? 300 : weight <= 500 ? 400 : 700);
    font->SetUnderlined(numbers[6] == 1);
    font->SetFace(strFont.AfterLast('/'));
    (void)AddElement(font, false);
    return true;
}

void CSkinIni::CreateTooltipBackground(const wxString& strElement, const wxColour& colorBG)
{
    // Drawn pixel by pixel rather than with a device context, which needs a display: the body,
    // a rectangle of 50 x 30 with corners of radius 10, and the pointer below it near its left
    // end, the triangle (10, 29), (10, 39), (20, 29). Both are filled with the colour and have
    // one black outline around them together (none where they meet); outside is transparent.
    const int w = 50;
    const int h = 40;
    // Tells whether a pixel belongs to the shape. The triangle is tested first: (15, 34) gives 5 +
    // 5 = 10 and is in, (16, 34) gives 11 and is out. It also answers for points outside the
    // picture, which the outline test relies on.
    auto inside = [](int x, int y) {
        if (x >= 10 && y >= 29 && (x - 10) + (y - 29) <= 10)
            return true;
        if (x < 0 || y < 0 || x >= 50 || y >= 30)
            return false;
        // Moves the point to the nearest one in the inner rectangle from (10, 10) to (39, 19) and
        // compares the distance with the radius. (3, 3) gives 49 + 49 = 98 and is inside; (0, 0)
        // gives 200 and is outside. Away from the corners the distance never exceeds 10.
        const int cx = x < 10 ? 10 : x > 39 ? 39 : x;
        const int cy = y < 10 ? 10 : y > 19 ? 19 : y;
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 100;
    };
    wxImage image(w, h);
    // Creates the alpha channel, which must exist before single alpha values can be set.
    image.SetAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (!inside(x, y))
            {
                image.SetRGB(x, y, 0, 0, 0);
                image.SetAlpha(x, y, 0);
                continue;
            }
            // A pixel belongs to the outline when one of its four neighbours is outside the shape.
            // Because the body and the pointer are tested together, (12, 29) has (12, 30) as an
            // inside neighbour and gets no line, which leaves the join open.
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            const wxColour color = edge ? *wxBLACK : colorBG;
            image.SetRGB(x, y, color.Red(), color.Green(), color.Blue());
            image.SetAlpha(x, y, 255);
        }

    auto* element = new CElementBitmap(strElement);
    auto store = [&](const wxImage& picture, int frame) {
        auto* bitmap = new wxBitmap(picture, 32);
        // The alpha is multiplied in before the bitmap goes to the element, so all four frames are
        // stored in the same form.
        CImageTools::PreMultiplyAlpha(*bitmap);
        element->SetBitmap(bitmap, frame);
    };
    // Frame numbers start at 1. The four frames are the drawing, its two mirrorings and, as frame
    // 4, both mirrorings together, made by mirroring the picture of frame 3 once more.
    store(image, 1);
    std::unique_ptr<wxImage> right(CImageTools::Mirror(true, image));
    store(*right, 2);
    std::unique_ptr<wxImage> top(CImageTools::Mirror(false, image));
    store(*top, 3);
    std::unique_ptr<wxImage> both(CImageTools::Mirror(true, *top));
    store(*both, 4);
    (void)AddElement(element, false);
}

// Splits the command at blanks and uses at most its first two words. An empty command gives an
// action without a function, while an unknown one gives null, so callers must tell the two apart.
// The caller owns the action.
Action* CSkinIni::CreateAction(const wxString& strCommand)
{
    const wxArrayString words = wxStringTokenize(strCommand, " ", wxTOKEN_STRTOK);
    auto* action = new Action;
    if (words.empty())
        return action;
    const wxString first = words[0];
    const wxString second = words.size() > 1 ? words[1] : wxString();
    struct Command
    {
        const char* word;
        const char* function;
        const char* parameter;   // null: none
    };
    // The whole first word is compared without regard to case, so the order of the rows does not
    // matter. A second word typed by the user is ignored for these commands; the parameter comes
    // from the table.
    static const Command commands[] = {
        {"!ToskavelinShow", "Global_ShowWindow", nullptr},
        {"!ToskavelinHide", "Global_HideWindow", nullptr},
        {"!ToskavelinToggle", "Global_ToggleWindow", nullptr},
        {"!ToskavelinShowCurrent", "Global_ShowMonth", "0"},
        {"!ToskavelinShowTodo", "Global_ShowWindow", "Todo List"},
        {"!ToskavelinHideTodo", "Global_HideWindow", "Todo List"},
        {"!ToskavelinToggleTodo", "Global_ToggleWindow", "Todo List"},
        {"!ToskavelinShowEventList", "Global_ShowWindow", "Event List"},
        {"!ToskavelinHideEventList", "Global_HideWindow", "Event List"},
        {"!ToskavelinToggleEventList", "Global_ToggleWindow", "Event List"},
        {"!ToskavelinShowCalendar", "Global_ShowWindow", "Calendar"},
        {"!ToskavelinHideCalendar", "Global_HideWindow", "Calendar"},
        {"!ToskavelinToggleCalendar", "Global_ToggleWindow", "Calendar"},
        {"!ToskavelinAbout", "Global_ShowAboutDialog", nullptr},
        {"!ToskavelinEditTodo", "Global_ShowTodoDialog", nullptr},
        {"!ToskavelinAddEvent", "Global_ShowEventDialog", nullptr},
    };
    if (first.IsSameAs("!ToskavelinShowNext", false) || first.IsSameAs("!ToskavelinShowPrev", false))
    {
        // The sign makes the month relative to the current one: "!ToskavelinShowNext 2" passes
        // "+2", and "!ToskavelinShowPrev" without a number passes "-1".
        const wxString sign = first.IsSameAs("!ToskavelinShowNext", false) ? "+" : "-";
        action->function = "Global_ShowMonth";
        action->originalParameters.Add(sign + (second.empty() ? wxString("1") : second));
        return action;
    }
    if (first.IsSameAs("!ToskavelinShowMonth", false))
    {
        action->function = "Global_ShowMonth";
        // The word is passed on as typed, without a sign being added and without a check that it
        // is a number. If it is missing, the action has no parameter.
        if (!second.empty())
            action->originalParameters.Add(second);
        return action;
    }
    for (const Command& command : commands)
    {
        if (!first.IsSameAs(command.word, false))
            continue;
        action->function = command.function;
        if (command.parameter)
            action->originalParameters.Add(command.parameter);
        return action;
    }
    // The action was created before it was known whether a command matches, so it has to be
    // deleted on this way out.
    delete action;
    CLog::WarningArgs("Unable to parse command \"%s\".", strCommand);
    return nullptr;
}
