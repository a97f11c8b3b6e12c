#include "Plugins/iCalendarPlugin/iCalendarFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <libical/ical.h>

#include "Application/Core/TextEncoding.h"

namespace
{
// A component name as a message quotes it: at most a short excerpt of what the file holds (a
// name can be a whole line of many megabytes), cut at a character boundary.
std::string Quoted(const std::string& text)
{
    const size_t c_Excerpt = 60;
    if (text.size() <= c_Excerpt)
        return text;
    size_t cut = c_Excerpt;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}
}   // namespace

namespace
{
// Deeper nesting than this is not a calendar anyone writes; refusing it keeps the parsers safe.
const size_t c_MaxDepth = 16;

void MakeUpper(std::string& text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

std::string Upper(std::string text)
{
    MakeUpper(text);
    return text;
}

std::string_view TrimView(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return text.substr(b, e - b);
}

std::string Trim(std::string_view text)
{
    return std::string(TrimView(text));
}

// Whether a UID may change when libical writes it and reads it back: it has a byte its writer
// leaves out, one above ASCII that may not be UTF-8, or a space or tab at an end (a read trims
// them).
bool NeedsStoring(std::string_view uid)
{
    if (!uid.empty() && TrimView(uid).size() != uid.size())
        return true;
    for (char c : uid)
        if (c == '\b' || c == '\f' || c == '\r' || static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// The UID a UID line's value (as written, unfolded) gives: libical's reading of its escapes
// (its parser's own, on a line of the value alone), as a write keeps it.
std::string UidOfValue(std::string_view value)
{
    if (value.find('\\') == std::string_view::npos)
        return CiCalendarFile::StoredUid(std::string(value));
    std::string uid;
    const std::string text = "BEGIN:VEVENT\r\nUID:" + std::string(value) + "\r\nEND:VEVENT\r\n";
    if (icalcomponent* parsed = icalparser_parse_string(text.c_str()))
    {
        if (const char* read = icalcomponent_get_uid(parsed))
            uid = read;
        icalcomponent_free(parsed);
    }
    return CiCalendarFile::StoredUid(uid);
}

// The first of the two characters in the text from `from` on, or npos (find_first_of calls
// memchr once for every character of the text).
size_t FindEither(std::string_view text, size_t from, char a, char b)
{
    for (size_t i = from; i < text.size(); ++i)
        if (text[i] == a || text[i] == b)
            return i;
    return std::string_view::npos;
}

// Whether a name as written (any case) is the given upper-case name.
bool IsName(std::string_view name, std::string_view upper)
{
    if (name.size() != upper.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
        if (c != upper[i])
            return false;
    }
    return true;
}

// Name (trimmed, as written) and value of an unfolded content line; the value starts after the
// first colon that is not inside a quoted parameter value. False when the line has no such
// colon. Both are views into the line.
bool SplitLine(std::string_view line, std::string_view& name, std::string_view& value)
{
    const size_t nameEnd = FindEither(line, 0, ';', ':');
    if (nameEnd == std::string_view::npos)
        return false;
    name = TrimView(line.substr(0, nameEnd));
    bool quoted = false;
    for (size_t i = FindEither(line, nameEnd, ':', '"'); i != std::string_view::npos;
         i = quoted ? line.find('"', i + 1) : FindEither(line, i + 1, ':', '"'))
    {
        if (line[i] == '"')
            quoted = !quoted;
        else
        {
            value = line.substr(i + 1);
            return true;
        }
    }
    return false;
}

std::string LineNumber(size_t line)
{
    return " (line " + std::to_string(line) + ")";
}

// Whether the logical line that begins with this physical line (without its line ending) can
// be one the structure depends on: BEGIN, END, or a property that is recorded (UID,
// RECURRENCE-ID, TZID, X-WR-CALNAME, X-LIC-ERROR). The name ends at the first ';' or ':'; when
// the physical line holds neither, a folded line's name goes on in the next one, so only an
// unfolded line is then known to be none of them. Other lines are never unfolded or split.
bool MayShapeStructure(std::string_view first, bool folded)
{
    const size_t nameEnd = FindEither(first, 0, ';', ':');
    if (nameEnd == std::string_view::npos)
        return folded;
    const std::string_view name = TrimView(first.substr(0, nameEnd));
    const auto is = [&](std::string_view upper) { return IsName(name, upper); };
    switch (name.size())
    {
    case 3:
        return is("END") || is("UID");
    case 4:
        return is("TZID");
    case 5:
        return is("BEGIN");
    case 11:
        return is("X-LIC-ERROR");
    case 12:
        return is("X-WR-CALNAME");
    case 13:
        return is("RECURRENCE-ID");
    default:
        return false;
    }
}

// Components that only ever stand directly inside a VCALENDAR: one that begins inside another
// can only mean that the other was cut short.
bool IsTopLevelKind(const std::string& kind)
{
    return kind == "VEVENT" || kind == "VTODO" || kind == "VJOURNAL" || kind == "VFREEBUSY" || kind == "VTIMEZONE";
}

}   // namespace

bool CiCalendarFile::Decode(const std::string& bytes, std::string& error)
{
    const bool littleEndian = bytes.compare(0, 2, "\xFF\xFE") == 0;
    if (littleEndian || bytes.compare(0, 2, "\xFE\xFF") == 0)
    {
        m_Bytes = CTextEncoding::Utf16ToUtf8(bytes, 2, !littleEndian);
        m_Converted = true;
        m_Warnings.push_back(std::string("the text is UTF-16 (") + (littleEndian ? "little" : "big") +
                             "-endian): it is read as such, and a change writes the file as UTF-8");
    }
    else
        m_Bytes = bytes;
    const size_t start = m_Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // NUL ends the texts the parsers take; such a file is not text.
    const size_t nul = m_Bytes.find('\0', start);
    if (nul != std::string::npos)
    {
        error = "the file holds NUL bytes (offset " + std::to_string(nul) + "), so it is not text";
        return false;
    }

    // A text that is UTF-8 as a whole is UTF-8 in every unfolded line too: unfolding only drops
    // whole ASCII characters (line breaks and the space or tab after them).
    if (CTextEncoding::FindInvalidUtf8(m_Bytes, start) == std::string::npos)
        return true;

    // A logical line that is not UTF-8 once unfolded (some programs fold in the middle of a
    // character) takes its stray bytes as Windows-1252: Latin-1 and Windows exports.
    std::string repaired;
    size_t copied = 0;     // bytes of m_Bytes already in repaired
    size_t firstBad = 0;   // line of the first such logical line
    size_t lineNumber = 0;
    size_t pos = start;
    while (pos < m_Bytes.size())
    {
        const size_t groupBegin = pos;
        const size_t groupLine = lineNumber + 1;
        std::string unfolded;
        bool first = true;
        do
        {
            const size_t newline = m_Bytes.find('\n', pos);
            const size_t next = newline == std::string::npos ? m_Bytes.size() : newline + 1;
            size_t contentEnd = newline == std::string::npos ? m_Bytes.size() : newline;
            while (contentEnd > pos && m_Bytes[contentEnd - 1] == '\r')
                --contentEnd;
            ++lineNumber;
            if (first)
                unfolded.assign(m_Bytes, pos, contentEnd - pos);
            else if (contentEnd > pos)
                unfolded.append(m_Bytes, pos + 1, contentEnd - pos - 1);
            first = false;
            pos = next;
        } while (pos < m_Bytes.size() && (m_Bytes[pos] == ' ' || m_Bytes[pos] == '\t'));
        if (CTextEncoding::FindInvalidUtf8(unfolded, 0) == std::string::npos)
            continue;
        if (firstBad == 0)
            firstBad = groupLine;
        repaired.append(m_Bytes, copied, groupBegin - copied);
        repaired += CTextEncoding::RepairUtf8(m_Bytes.substr(groupBegin, pos - groupBegin), true);
        copied = pos;
    }
    if (firstBad != 0)
    {
        repaired.append(m_Bytes, copied, std::string::npos);
        m_Bytes.swap(repaired);
        m_Converted = true;
        m_Warnings.push_back("the text is not UTF-8" + LineNumber(firstBad) +
                             ": bytes that are not UTF-8 are read as Windows-1252 (Latin-1), and a change writes "
                             "the file as UTF-8");
    }
    return true;
}

bool CiCalendarFile::Parse(const std::string& bytes, std::string& error, const ChildClosed& closed)
{
    m_Bytes.clear();
    m_Calendars.clear();
    m_Top.clear();
    m_Warnings.clear();
    m_Converted = false;
    m_Newline = "\r\n";
    error.clear();
    auto refuse = [&](const std::string& reason) {
        error = reason;
        m_Bytes.clear();
        m_Calendars.clear();
        m_Top.clear();
        m_Converted = false;
        return false;
    };
    if (!Decode(bytes, error))
        return refuse(error);

    size_t pos = m_Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const size_t firstNewline = m_Bytes.find('\n');
    if (firstNewline != std::string::npos && (firstNewline == 0 || m_Bytes[firstNewline - 1] != '\r'))
        m_Newline = "\n";

    // One logical (unfolded) line at a time, with the byte range of all its physical lines.
    // A line that is not folded is read where it stands; a folded one is unfolded into text
    // when its name can matter (MayShapeStructure).
    struct Logical
    {
        std::string text;
        bool folded = false;   // continued on further physical lines
        size_t contentEnd = 0;   // end of the first physical line's content
        Span span;
        size_t number = 0;
        bool orphan = false;   // a continuation with no line to continue: never BEGIN or END
    };
    std::vector<std::string> stack;   // open components, the VCALENDAR first
    size_t rawBegin = 0;              // start of the top-level text not yet recorded
    size_t calendarLine = 0;          // line of the open VCALENDAR's BEGIN
    bool anyText = false;
    bool outsideNoted = false;        // one warning for each stretch of text outside calendars

    auto damage = [&](const std::string& why, size_t line) {
        Child& child = m_Calendars.back().children.back();
        if (child.damaged)
            return;
        child.damaged = true;
        m_Warnings.push_back("the " + Quoted(child.kind) + LineNumber(child.line) + " is broken (" + why + LineNumber(line) +
                             "): it is kept as it is and not read");
    };
    // The open VCALENDAR never closes: all of it stays plain text.
    auto abandonCalendar = [&](const std::string& why) {
        m_Warnings.push_back("the VCALENDAR" + LineNumber(calendarLine) + " " + why +
                             ": it is kept as it is and not read");
        rawBegin = m_Calendars.back().head.begin;
        m_Calendars.pop_back();
        m_Top.pop_back();
        stack.clear();
    };
    auto outside = [&](size_t line) {
        if (!outsideNoted)
            m_Warnings.push_back("text outside a VCALENDAR" + LineNumber(line) + " is kept as it is and not read");
        outsideNoted = true;
    };

    auto handle = [&](const Logical& logical) {
        anyText = true;
        const std::string_view text =
            logical.folded ? std::string_view(logical.text)
                           : std::string_view(m_Bytes).substr(logical.span.begin,
                                                              logical.contentEnd - logical.span.begin);
        std::string_view name, value;
        const bool hasValue = !logical.orphan && SplitLine(text, name, value);
        size_t depth = stack.size();
        // Only BEGIN and END name a component; other values (long descriptions) are not copied.
        const bool begins = hasValue && IsName(name, "BEGIN");
        const bool ends = hasValue && IsName(name, "END");
        const std::string kind = begins || ends ? Upper(Trim(value)) : std::string();
        const bool isBegin = begins && !kind.empty();
        const bool isEnd = ends && !kind.empty();
        if (isBegin && kind == "VCALENDAR")
        {
            if (depth > 0)
                abandonCalendar("is not closed before the next VCALENDAR begins" + LineNumber(logical.number));
            if (logical.span.begin > rawBegin)
                m_Top.push_back({false, 0, {rawBegin, logical.span.begin}});
            m_Calendars.emplace_back();
            m_Calendars.back().head.begin = logical.span.begin;
            m_Top.push_back({true, m_Calendars.size() - 1, {}});
            stack.push_back(kind);
            calendarLine = logical.number;
            outsideNoted = false;
            return;
        }
        if (depth == 0)
            return outside(logical.number);
        Calendar& calendar = m_Calendars.back();
        if (isBegin && depth >= 2 && IsTopLevelKind(kind) && IsTopLevelKind(stack[1]))
        {
            // The open child lost its END: it ends before this line, and what follows is read
            // as the calendar's next child rather than taken into the broken one.
            damage("END:" + stack[1] + " is missing before the next " + kind, logical.number);
            Child& cut = calendar.children.back();
            cut.cut = true;
            calendar.hasCut = true;
            cut.span.end = logical.span.begin;
            calendar.between.back().begin = logical.span.begin;
            stack.resize(1);
            depth = 1;
        }
        if (isBegin)
        {
            if (depth == 1)
            {
                if (calendar.children.empty())
                    calendar.head.end = logical.span.begin;
                else
                    calendar.between.back().end = logical.span.begin;
                Child& child = calendar.children.emplace_back();
                child.kind = kind;
                child.line = logical.number;
                child.span.begin = logical.span.begin;
                calendar.between.push_back({});
            }
            else if (depth >= c_MaxDepth)
                // Not followed any deeper: the child is not read at all.
                return damage("components nested too deeply", logical.number);
            stack.push_back(kind);
            return;
        }
        if (isEnd)
        {
            size_t match = depth;
            for (size_t k = depth; k-- > 0;)
            {
                if (stack[k] == kind)
                {
                    match = k;
                    break;
                }
            }
            if (match == depth)
            {
                if (depth >= 2)
                    damage("END:" + Quoted(kind) + " without its BEGIN", logical.number);
                return;   // inside the VCALENDAR itself the stray line stays as text
            }
            if (match + 1 < depth && depth >= 2)
                damage("END:" + Quoted(stack.back()) + " is missing", logical.number);
            if (match == 0)
            {
                // The VCALENDAR ends; a child still open ends before this line.
                if (depth >= 2)
                {
                    calendar.children.back().unclosed = true;
                    calendar.children.back().span.end = logical.span.begin;
                    calendar.between.back().begin = logical.span.begin;
                }
                if (calendar.children.empty())
                    calendar.head.end = logical.span.begin;
                else
                    calendar.between.back().end = logical.span.begin;
                calendar.tail = logical.span;
                rawBegin = logical.span.end;
                stack.clear();
                return;
            }
            if (match == 1)
            {
                Child& child = calendar.children.back();
                child.span.end = logical.span.end;
                calendar.between.back().begin = logical.span.end;
                if (closed && !child.damaged && !m_Converted)
                    closed(child);
            }
            stack.resize(match);
            return;
        }
        if (hasValue && IsName(name, "X-LIC-ERROR"))
            calendar.errorLines.push_back(logical.span);
        if (depth == 1)
        {
            if (hasValue && IsName(name, "X-WR-CALNAME"))
            {
                calendar.calNameLines.push_back(logical.span);
                calendar.calNameTexts.emplace_back(text);
            }
        }
        else if (depth == 2 && hasValue)
        {
            Child& child = calendar.children.back();
            if (IsName(name, "UID") && child.uid.empty())
                child.uid = UidOfValue(TrimView(value));
            else if (IsName(name, "RECURRENCE-ID"))
                child.hasRecurrenceId = true;
            else if (IsName(name, "TZID") && child.kind == "VTIMEZONE" && child.tzid.empty())
                child.tzid = Trim(value);
        }
    };

    // The physical line from pos: where the next begins and where its content ends (before
    // the line ending, every CR before the LF included).
    const auto physicalLine = [&](size_t from, size_t& next, size_t& contentEnd) {
        const size_t newline = m_Bytes.find('\n', from);
        next = newline == std::string::npos ? m_Bytes.size() : newline + 1;
        contentEnd = newline == std::string::npos ? m_Bytes.size() : newline;
        while (contentEnd > from && m_Bytes[contentEnd - 1] == '\r')
            --contentEnd;
    };
    const auto finish = [&](Logical& logical) {
        const std::string_view first =
            std::string_view(m_Bytes).substr(logical.span.begin, logical.contentEnd - logical.span.begin);
        if (logical.orphan || !MayShapeStructure(first, logical.folded))
        {
            // What handle does with a line that is none of those.
            anyText = true;
            if (stack.empty())
                outside(logical.number);
            return;
        }
        if (logical.folded)
        {
            // Each continuation line without its leading space or tab.
            logical.text.assign(first);
            size_t at = 0, contentEnd = 0;
            physicalLine(logical.span.begin, at, contentEnd);
            while (at < logical.span.end)
            {
                size_t next = 0;
                physicalLine(at, next, contentEnd);
                logical.text.append(m_Bytes, at + 1, contentEnd - at - 1);
                at = next;
            }
        }
        handle(logical);
    };

    Logical current;
    bool haveCurrent = false;
    size_t lineNumber = 0;
    while (pos < m_Bytes.size())
    {
        size_t next = 0, contentEnd = 0;
        physicalLine(pos, next, contentEnd);
        ++lineNumber;
        const bool continuation = contentEnd > pos && (m_Bytes[pos] == ' ' || m_Bytes[pos] == '\t');
        if (continuation && haveCurrent)
        {
            current.folded = true;
            current.span.end = next;
        }
        else
        {
            if (haveCurrent)
                finish(current);
            haveCurrent = false;
            if (contentEnd > pos)
            {
                current.folded = false;
                current.contentEnd = contentEnd;
                current.span = {pos, next};
                current.number = lineNumber;
                current.orphan = continuation;
                haveCurrent = true;
            }
        }
        pos = next;
    }
    if (haveCurrent)
        finish(current);
    if (!stack.empty())
        abandonCalendar("is not closed: the file ends inside " + stack.back() + " (it may be cut short)");
    if (m_Calendars.empty() && anyText)
        return refuse("it holds no complete VCALENDAR" +
                      (m_Warnings.empty() ? std::string() : " (" + m_Warnings.back() + ")"));
    if (rawBegin < m_Bytes.size())
        m_Top.push_back({false, 0, {rawBegin, m_Bytes.size()}});
    return true;
}

std::string CiCalendarFile::DescribeLayout() const
{
    std::string layout;
    for (const Calendar& calendar : m_Calendars)
    {
        layout += "VCALENDAR\n";
        for (size_t i = 0; i < calendar.addedZones.size(); ++i)
            layout += " VTIMEZONE\n";
        for (size_t i : WriteOrder(calendar))
        {
            const Child& child = calendar.children[i];
            if (!child.removed)
                layout += " " + child.kind + (child.damaged ? " damaged\n" : "\n");
        }
    }
    return layout;
}

std::string CiCalendarFile::GetChildText(size_t calendar, size_t child) const
{
    const Child& c = m_Calendars[calendar].children[child];
    if (c.added || c.replaced)
        return c.newText;
    return m_Bytes.substr(c.span.begin, c.span.end - c.span.begin);
}

icalcomponent* CiCalendarFile::ParseChild(size_t calendar, size_t child) const
{
    if (m_Calendars[calendar].children[child].damaged)
        return nullptr;
    return ParseText(GetChildText(calendar, child), m_Calendars[calendar].children[child].kind);
}

icalcomponent* CiCalendarFile::ParseText(const std::string& text, const std::string& kindName)
{
    icalcomponent* component = icalparser_parse_string(text.c_str());
    if (!component)
        return nullptr;
    const icalcomponent_kind kind = icalcomponent_string_to_kind(kindName.c_str());
    if (icalcomponent_isa(component) != kind || kind == ICAL_NO_COMPONENT)
    {
        icalcomponent_free(component);
        return nullptr;
    }
    // What is kept of the item is what it reads back as after a write. A UID that a write
    // leaves blank is none: the next read drops it and takes the next UID line, as the scan does.
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_UID_PROPERTY);
    while (property)
    {
        const char* uid = icalproperty_get_uid(property);
        if (uid && *uid && !NeedsStoring(uid))
            break;
        const std::string stored = uid ? StoredUid(uid) : std::string();
        if (!stored.empty())
        {
            if (stored != uid)
                icalproperty_set_uid(property, stored.c_str());
            break;
        }
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
        property = icalcomponent_get_first_property(component, ICAL_UID_PROPERTY);
    }
    return component;
}

std::string CiCalendarFile::StoredUid(const std::string& uid)
{
    if (!NeedsStoring(uid))
        return uid;
    std::string kept;
    for (char c : uid)
        if (c != '\b' && c != '\f' && c != '\r')
            kept += c;
    kept = Trim(kept);
    return CTextEncoding::FindInvalidUtf8(kept, 0) == std::string::npos ? kept : CTextEncoding::RepairUtf8(kept, false);
}

std::string CiCalendarFile::ToFileText(icalcomponent* component) const
{
    char* text = icalcomponent_as_ical_string_r(component);
    std::string result = NormalizeText(text ? text : "");
    icalmemory_free_buffer(text);
    return result;
}

std::string CiCalendarFile::NormalizeText(const std::string& text) const
{
    // libical can give bytes that are not UTF-8 (a backslash before a multi-byte character
    // eats its first byte). Such a line would make the file unreadable for the next read, so
    // each bad byte becomes U+FFFD and the line is folded again; good lines stay as they are.
    std::vector<std::string> physical;
    for (size_t pos = 0; pos < text.size();)
    {
        size_t newline = text.find('\n', pos);
        const size_t next = newline == std::string::npos ? text.size() : newline + 1;
        size_t end = newline == std::string::npos ? text.size() : newline;
        while (end > pos && text[end - 1] == '\r')
            --end;
        physical.push_back(text.substr(pos, end - pos));
        pos = next;
    }
    std::string out;
    for (size_t i = 0; i < physical.size();)
    {
        size_t last = i + 1;
        std::string logical = physical[i];
        while (last < physical.size() && !physical[last].empty() && (physical[last][0] == ' ' || physical[last][0] == '\t'))
            logical += physical[last++].substr(1);
        if (CTextEncoding::FindInvalidUtf8(logical, 0) == std::string::npos && logical.find('\0') == std::string::npos)
        {
            for (size_t k = i; k < last; ++k)
                out += physical[k] + m_Newline;
        }
        else
        {
            const std::string clean = CTextEncoding::RepairUtf8(logical, false);
            // Folded at 75 octets, never inside a character.
            size_t pos = 0;
            bool first = true;
            while (pos < clean.size() || first)
            {
                size_t cut = std::min(clean.size(), pos + (first ? 75 : 74));
                while (cut < clean.size() && cut > pos + 1 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80)
                    --cut;
                out += (first ? "" : " ") + clean.substr(pos, cut - pos) + m_Newline;
                pos = cut;
                first = false;
            }
        }
        i = last;
    }
    return out;
}

void CiCalendarFile::ReplaceChild(size_t calendar, size_t child, icalcomponent* component)
{
    Child& c = m_Calendars[calendar].children[child];
    c.newText = ToFileText(component);
    if (!c.added)
        c.replaced = true;
    c.removed = false;
    c.damaged = false;
    c.unclosed = false;
    c.cut = false;
    if (const char* kind = icalcomponent_kind_to_string(icalcomponent_isa(component)))
        c.kind = kind;
    const char* uid = icalcomponent_get_uid(component);
    c.uid = uid ? StoredUid(uid) : std::string();
    c.hasRecurrenceId = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

bool CiCalendarFile::RemoveChild(size_t calendar, size_t child)
{
    Calendar& cal = m_Calendars[calendar];
    Child& c = cal.children[child];
    if (c.removed)
        return true;
    c.removed = true;
    if (!cal.hasCut)
        return true;
    size_t takenIn = 0;
    (void)WriteOrder(cal, &takenIn);
    if (takenIn == static_cast<size_t>(-1))
        return true;
    c.removed = false;
    return false;
}

void CiCalendarFile::AppendChild(size_t calendar, icalcomponent* component)
{
    Calendar& cal = m_Calendars[calendar];
    Child child;
    const char* kind = icalcomponent_kind_to_string(icalcomponent_isa(component));
    child.kind = kind ? kind : "";
    if (const char* uid = icalcomponent_get_uid(component))
        child.uid = StoredUid(uid);
    child.hasRecurrenceId = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY) != nullptr;
    child.added = true;
    child.newText = ToFileText(component);
    // A last child without its END would take in whatever follows it: the new one goes first.
    const bool beforeUnclosed = !cal.children.empty() && cal.children.back().unclosed;
    cal.children.insert(cal.children.end() - (beforeUnclosed ? 1 : 0), child);
    cal.between.insert(cal.between.end() - (beforeUnclosed ? 1 : 0), Span());
}

void CiCalendarFile::AddTimeZone(size_t calendar, icalcomponent* vtimezone)
{
    Calendar& cal = m_Calendars[calendar];
    cal.addedZones.push_back(ToFileText(vtimezone));
    Child zone;
    zone.kind = "VTIMEZONE";
    if (icalproperty* tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY))
        if (const char* value = icalproperty_get_tzid(tzid))
            zone.tzid = value;
    // Listed for HasTimeZone only; its text is written with the added zones.
    zone.added = true;
    zone.removed = true;
    cal.children.push_back(zone);
    cal.between.push_back({});
}

bool CiCalendarFile::HasTimeZone(size_t calendar, const std::string& tzid) const
{
    for (const Child& child : m_Calendars[calendar].children)
        if (child.kind == "VTIMEZONE" && child.tzid == tzid && (!child.removed || child.added))
            return true;
    return false;
}

size_t CiCalendarFile::AddCalendar(const std::vector<std::string>& headerLines)
{
    Calendar calendar;
    calendar.created = true;
    calendar.newHead = "BEGIN:VCALENDAR" + m_Newline;
    for (const std::string& line : headerLines)
        calendar.newHead += line + m_Newline;
    calendar.newTail = "END:VCALENDAR" + m_Newline;
    m_Calendars.push_back(calendar);
    m_Top.push_back({true, m_Calendars.size() - 1, {}});
    return m_Calendars.size() - 1;
}

void CiCalendarFile::SetCalendarName(size_t calendar, const std::string& utf8Name)
{
    Calendar& cal = m_Calendars[calendar];
    icalproperty* property = icalproperty_new_x(utf8Name.c_str());
    icalproperty_set_x_name(property, "X-WR-CALNAME");
    char* text = icalproperty_as_ical_string_r(property);
    std::string line = text ? text : "";
    icalmemory_free_buffer(text);
    icalproperty_free(property);
    const std::string normalized = NormalizeText(line);
    // Unfolded, to compare it with the line in the file.
    std::string unfolded;
    for (size_t i = 0; i < normalized.size(); ++i)
    {
        if (normalized.compare(i, m_Newline.size(), m_Newline) == 0)
        {
            i += m_Newline.size() - 1;
            if (i + 1 < normalized.size() && (normalized[i + 1] == ' ' || normalized[i + 1] == '\t'))
                ++i;
            continue;
        }
        unfolded += normalized[i];
    }
    if (!cal.calNameTexts.empty() && cal.calNameTexts.front() == unfolded)
        return;
    cal.calNameSet = true;
    cal.calNameText = normalized;
}

void CiCalendarFile::RemoveErrorProperties(size_t calendar)
{
    m_Calendars[calendar].dropErrors = true;
}

void CiCalendarFile::CopyRange(std::string& out, const Span& range, const Calendar& calendar) const
{
    // Lines to leave out or replace inside the range, in file order.
    struct Cut
    {
        Span span;
        const std::string* text;
    };
    std::vector<Cut> cuts;
    if (calendar.dropErrors)
        for (const Span& span : calendar.errorLines)
            if (span.begin >= range.begin && span.end <= range.end)
                cuts.push_back({span, nullptr});
    if (calendar.calNameSet && !calendar.calNameLines.empty())
    {
        const Span& span = calendar.calNameLines.front();
        if (span.begin >= range.begin && span.end <= range.end)
            cuts.push_back({span, &calendar.calNameText});
    }
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.span.begin < b.span.begin; });
    size_t pos = range.begin;
    for (const Cut& cut : cuts)
    {
        if (cut.span.begin < pos)
            continue;
        out.append(m_Bytes, pos, cut.span.begin - pos);
        if (cut.text)
            out += *cut.text;
        pos = cut.span.end;
    }
    if (range.end > pos)
        out.append(m_Bytes, pos, range.end - pos);
}

std::vector<size_t> CiCalendarFile::WriteOrder(const Calendar& calendar, size_t* pTakenIn)
{
    // A child without its END reads the same again only when the same thing ends it: a cut
    // child (ended by the next child's BEGIN) must be followed by the BEGIN of an event, task,
    // journal, free/busy or time zone, an unclosed one (ended by the calendar's END) by that
    // END. Once the child after a cut one is removed, an unknown component or a stray END line
    // could follow it and be taken in, so it waits for the next such child written. The
    // unclosed child goes last. Neither has trailing text of its own: each ends where the next
    // thing begins.
    const size_t none = static_cast<size_t>(-1);
    if (pTakenIn)
        *pTakenIn = none;
    std::vector<size_t> order, held;
    order.reserve(calendar.children.size());
    size_t unclosed = none;
    for (size_t i = 0; i < calendar.children.size(); ++i)
    {
        const Child& child = calendar.children[i];
        const bool written = !child.removed;
        if (written && IsTopLevelKind(child.kind))
        {
            order.insert(order.end(), held.begin(), held.end());
            held.clear();
        }
        if (written && child.cut)
            held.push_back(i);
        else if (written && child.unclosed)
            unclosed = i;
        else
            order.push_back(i);
    }
    if (!held.empty() && unclosed != none && !IsTopLevelKind(calendar.children[unclosed].kind))
    {
        // Nothing after the cut children ends them, and the calendar's END is the unclosed
        // child's: they go ahead of the last item written before them. Without one the unclosed
        // child follows them, and the next read would take it into the last of them (which is
        // why RemoveChild refuses what would lead here).
        auto last = std::find_if(order.rbegin(), order.rend(), [&](size_t i) {
            return !calendar.children[i].removed && IsTopLevelKind(calendar.children[i].kind);
        });
        if (last != order.rend())
        {
            order.insert(last.base() - 1, held.begin(), held.end());
            held.clear();
        }
        else if (pTakenIn)
            *pTakenIn = unclosed;
    }
    order.insert(order.end(), held.begin(), held.end());
    if (unclosed != none)
        order.push_back(unclosed);
    return order;
}

std::string CiCalendarFile::Serialize() const
{
    std::string out;
    out.reserve(m_Bytes.size() + 1024);
    for (const TopLevel& top : m_Top)
    {
        if (!top.isCalendar)
        {
            out.append(m_Bytes, top.raw.begin, top.raw.end - top.raw.begin);
            continue;
        }
        const Calendar& calendar = m_Calendars[top.calendar];
        if (calendar.created)
        {
            // A calendar added after text that does not end a line starts on its own line.
            if (!out.empty() && out.back() != '\n')
                out += m_Newline;
            out += calendar.newHead;
        }
        else
            CopyRange(out, calendar.head, calendar);
        if (calendar.calNameSet && (calendar.created || calendar.calNameLines.empty()))
            out += calendar.calNameText;
        for (const std::string& zone : calendar.addedZones)
            out += zone;
        for (size_t i : WriteOrder(calendar))
        {
            const Child& child = calendar.children[i];
            if (!child.removed)
            {
                if (child.added || child.replaced)
                    out += child.newText;
                else if (child.damaged)
                    out.append(m_Bytes, child.span.begin, child.span.end - child.span.begin);   // byte for byte
                else
                    CopyRange(out, child.span, calendar);
            }
            if (!child.added)
                CopyRange(out, calendar.between[i], calendar);
        }
        if (calendar.created)
            out += calendar.newTail;
        else
            CopyRange(out, calendar.tail, calendar);
    }
    return out;
}
