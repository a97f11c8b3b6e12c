#pragma once
// CiCalendarFile: a local calendar file held as its own bytes, for reading and for changes
// that leave everything else in the file exactly as it was.
//
// How this works: Parse reads the text leniently, as other calendar programs do, and records,
// for every VCALENDAR, the byte ranges of its property lines and of each child component (with
// the child's kind, UID, line and whether it is an overridden occurrence). Changes never touch
// those bytes: a replaced or removed child is marked, new children and lines are kept as new
// text beside the ranges, and Serialize copies the original ranges around them.
//
// Leniency: a text that is not UTF-8 is decoded first (UTF-16 with a byte-order mark; a line
// that is not UTF-8 takes its stray bytes as Windows-1252, which covers Latin-1), and the
// object then holds the UTF-8 text, which is what a rewrite writes. A child whose BEGIN/END
// structure is broken is marked damaged: it is never parsed, matched, replaced or removed, and
// its bytes stay as they are; one whose END is missing ends where the next event, task, journal,
// free/busy or time zone begins, so the children after it are read. A VCALENDAR that is never closed, and text outside any VCALENDAR,
// are kept as plain text and not read. Each of these is noted in GetWarnings. Only a text
// without any closed VCALENDAR (and not empty or blank), or one holding NUL bytes that is not
// UTF-16, is refused as a whole, so it is never rewritten.
//
// No toolkit types here: the class uses the standard library and libical only, so the
// fuzzing target builds it alone. Not thread-safe while it changes; its const operations
// (ParseChild among them) may run on several threads at once.

#include <cstddef>
#include <functional>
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
        std::string uid;         // the UID as read and as a write keeps it (StoredUid); empty when none
        std::string tzid;        // for a VTIMEZONE: its TZID value
        size_t line = 0;         // number of its BEGIN line in the text as read
        bool hasRecurrenceId = false;
        bool damaged = false;    // broken structure: kept as it is, never read
        bool unclosed = false;   // damaged, its END missing: the calendar's END closed it
        bool cut = false;        // damaged, its END missing: the next child's BEGIN closed it
        bool removed = false;
        bool replaced = false;   // newText stands in for the original range
        bool added = false;      // not in the original file; newText only
        Span span;               // original bytes (BEGIN line to END line)
        std::string newText;
    };

    // Told, while Parse goes on, of each child that its END has just closed, undamaged, in file
    // order, so that its text can be read before the rest of the file is split: its span (into
    // the bytes given to Parse), kind and occurrence flag are final, but the child is only kept
    // if its VCALENDAR is closed too. A text that is decoded (IsConverted) gives no calls.
    typedef std::function<void(const Child&)> ChildClosed;

    // Parses the whole file. False, with a reason in error, when the text holds no calendar
    // that can be read (see above); the object is then empty. An empty or blank text is a valid
    // file without calendars.
    [[nodiscard]] bool Parse(const std::string& bytes, std::string& error, const ChildClosed& closed = ChildClosed());
    // What the last Parse read leniently, one sentence each, with the line it concerns.
    const std::vector<std::string>& GetWarnings() const { return m_Warnings; }
    // Whether the text was decoded from another encoding (Serialize then gives UTF-8, not the
    // bytes that were read).
    bool IsConverted() const { return m_Converted; }
    // Per calendar, per child: kind, UID and damage, as a text to compare two files' layout.
    std::string DescribeLayout() const;

    size_t GetCalendarCount() const { return m_Calendars.size(); }
    size_t GetChildCount(size_t calendar) const { return m_Calendars[calendar].children.size(); }
    const Child& GetChild(size_t calendar, size_t child) const { return m_Calendars[calendar].children[child]; }

    // The child's current text (original bytes, or its new text).
    std::string GetChildText(size_t calendar, size_t child) const;
    // The child parsed by libical (a new component the caller frees); null for a damaged child
    // and when libical does not give a component of the child's kind.
    [[nodiscard]] icalcomponent* ParseChild(size_t calendar, size_t child) const;
    // A child's text parsed by libical, as ParseChild does: null unless it gives a component
    // of the kind (upper case, e.g. "VEVENT").
    [[nodiscard]] static icalcomponent* ParseText(const std::string& text, const std::string& kind);
    // A UID as it reads back after libical wrote it: without the backspaces, form feeds and
    // carriage returns its writer leaves out and the spaces and tabs a read trims off its ends,
    // and with U+FFFD for each byte that is not UTF-8.
    // A component parsed here holds its UID so, and so does each child's `uid`: a change of an
    // item finds the child it was read from, also after the item was written again.
    [[nodiscard]] static std::string StoredUid(const std::string& uid);

    // Changes. Components are serialised by libical, line endings made those of the file.
    void ReplaceChild(size_t calendar, size_t child, icalcomponent* component);
    // False, the child staying, when without it a child cut off before its END would have
    // nothing left to end it but an unknown component that the calendar's END closes.
    [[nodiscard]] bool RemoveChild(size_t calendar, size_t child);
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
        bool hasCut = false;             // a child was cut off before its END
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
    // The calendar's children in the order they are written (see the .cpp); pTakenIn, when
    // given, is set to the child the next read would take into another one, or to SIZE_MAX.
    static std::vector<size_t> WriteOrder(const Calendar& calendar, size_t* pTakenIn = nullptr);

    // Turns the bytes read into UTF-8 text; false (with the reason) for a text that cannot be.
    bool Decode(const std::string& bytes, std::string& error);

    std::string m_Bytes;
    std::string m_Newline = "\r\n";
    std::vector<std::string> m_Warnings;
    bool m_Converted = false;
    std::vector<Calendar> m_Calendars;
    std::vector<TopLevel> m_Top;
};
