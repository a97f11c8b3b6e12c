#pragma once
// CiCalendarFile: a local calendar file held as its own bytes, for reading and for changes
// that leave everything else in the file exactly as it was.
//
// How this works: Parse checks the structure of the whole text (UTF-8, BEGIN/END nesting, only
// VCALENDAR objects at the top) and records, for every VCALENDAR, the byte ranges of its
// property lines and of each child component (with the child's kind, UID and whether it is an
// overridden occurrence). Changes never touch those bytes: a replaced or removed child is
// marked, new children and lines are kept as new text beside the ranges, and Serialize copies
// the original ranges around them. A file that is not understood is refused as a whole, so it
// is never rewritten.
//
// No toolkit types here: the class uses the standard library and libical only, so the
// fuzzing target builds it alone. Not thread-safe; each user owns its object.

#include <cstddef>
#include <string>
#include <vector>

typedef struct icalcomponent_impl icalcomponent;

class CiCalendarFile
{
public:
    struct Span
    {
        size_t begin = 0;
        size_t end = 0;   // one past the last byte, line ending included
    };

    // One component directly inside a VCALENDAR.
    struct Child
    {
        std::string kind;        // upper case, e.g. "VEVENT", "VTIMEZONE", "X-FOO"
        std::string uid;         // unfolded UID value as written; empty when there is none
        std::string tzid;        // for a VTIMEZONE: its TZID value
        bool hasRecurrenceId = false;
        bool removed = false;
        bool replaced = false;   // newText stands in for the original range
        bool added = false;      // not in the original file; newText only
        Span span;               // original bytes (BEGIN line to END line)
        std::string newText;
    };

    // Parses the whole file. False, with a reason in error, when the text is not an iCalendar
    // file that can be read safely; the object is then empty. An empty or blank text is a valid
    // file without calendars.
    [[nodiscard]] bool Parse(const std::string& bytes, std::string& error);

    size_t GetCalendarCount() const { return m_Calendars.size(); }
    size_t GetChildCount(size_t calendar) const { return m_Calendars[calendar].children.size(); }
    const Child& GetChild(size_t calendar, size_t child) const { return m_Calendars[calendar].children[child]; }

    // The child's current text (original bytes, or its new text).
    std::string GetChildText(size_t calendar, size_t child) const;
    // The child parsed by libical (a new component the caller frees); null when libical does
    // not give a component of the child's kind.
    [[nodiscard]] icalcomponent* ParseChild(size_t calendar, size_t child) const;

    // Changes. Components are serialised by libical, line endings made those of the file.
    void ReplaceChild(size_t calendar, size_t child, icalcomponent* component);
    void RemoveChild(size_t calendar, size_t child);
    // At the end of the calendar's children.
    void AppendChild(size_t calendar, icalcomponent* component);
    // Ahead of the calendar's first child.
    void AddTimeZone(size_t calendar, icalcomponent* vtimezone);
    bool HasTimeZone(size_t calendar, const std::string& tzid) const;
    // A new VCALENDAR at the end of the file with these header lines; returns its index.
    size_t AddCalendar(const std::vector<std::string>& headerLines);
    // Sets X-WR-CALNAME of the calendar (the line is only rewritten when its text changes).
    void SetCalendarName(size_t calendar, const std::string& utf8Name);
    // Drops the parser's error properties (X-LIC-ERROR) from the calendar and its children.
    void RemoveErrorProperties(size_t calendar);

    std::string Serialize() const;
    const std::string& GetNewline() const { return m_Newline; }

private:
    struct Calendar
    {
        Span head;                       // BEGIN:VCALENDAR up to its first child
        std::vector<Span> between;       // raw text after child i (size == children)
        Span tail;                       // END:VCALENDAR line
        std::vector<Child> children;
        std::vector<Span> calNameLines;  // calendar-level X-WR-CALNAME lines
        std::vector<std::string> calNameTexts;   // their unfolded text
        std::vector<Span> errorLines;    // X-LIC-ERROR lines in the calendar and its children
        bool dropErrors = false;
        std::string calNameText;         // replacement or new X-WR-CALNAME line
        bool calNameSet = false;
        std::string newHead, newTail;    // for a calendar this object created
        bool created = false;
        std::vector<std::string> addedZones;   // new VTIMEZONE texts, ahead of the children
    };
    // Text between top-level objects: the byte-order mark, blank lines.
    struct TopLevel
    {
        bool isCalendar = false;
        size_t calendar = 0;
        Span raw;
    };

    std::string ToFileText(icalcomponent* component) const;
    // Lines in the file's line endings, every logical line valid UTF-8.
    std::string NormalizeText(const std::string& text) const;
    void CopyRange(std::string& out, const Span& range, const Calendar& calendar) const;

    std::string m_Bytes;
    std::string m_Newline = "\r\n";
    std::vector<Calendar> m_Calendars;
    std::vector<TopLevel> m_Top;
};
