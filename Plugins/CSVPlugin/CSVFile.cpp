/*
 * Reads comma-separated text into a compact table and writes such a table back. Read loads the
 * bytes and hands them to Parse, which brings them to UTF-8 and cuts them into records with
 * ParseLine; the first record becomes m_Headers. All other field text lies end to end in m_Text,
 * with m_FieldEnds holding where each field stops and m_RowFirstField the number of each row's
 * first field. For writing, SetHeader and AddRow fill the same members, and Write turns them into
 * text through Serialize. GuardCell on the way out and UnguardCell on the way in are a pair and
 * must change together.
 */
#include "Plugins/CSVPlugin/CSVFile.h"

#include <sys/stat.h>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include "Application/Core/Log.h"
#include "Application/Core/TextEncoding.h"
#include "Plugins/Common/API.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"

namespace
{
// Characters that make a spreadsheet take a cell for a formula.
bool StartsFormula(char c)
{
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Every NUL character becomes U+FFFD: a NUL inside a field would end its text wherever the text
// is handed on as a C string. The number replaced.
size_t ReplaceNuls(std::string& text)
{
    size_t count = 0;
    std::string replaced;
    size_t start = 0;
    for (size_t nul = text.find('\0'); nul != std::string::npos; nul = text.find('\0', start))
    {
        // The bytes between two NULs are copied in one piece. "a", NUL, "b" becomes five bytes, as
        // the replacement character takes three. Without a NUL the text is left untouched.
        replaced.append(text, start, nul - start);
        replaced += "\xEF\xBF\xBD";
        start = nul + 1;
        ++count;
    }
    if (count)
    {
        replaced.append(text, start, std::string::npos);
        text.swap(replaced);
    }
    return count;
}

wxString FromUtf8(const char* data, size_t length)
{
    // wxString::FromUTF8 gives an empty string for bytes that are not valid UTF-8, so a field
    // stored without repair would read as blank.
    return length ? wxString::FromUTF8(data, length) : wxString();
}
}   // namespace

CCSVFile::CCSVFile(const wxString& filename) : m_Filename(filename)
{
}

eCSVReadResult CCSVFile::Read()
{
    struct stat st;
    if (::stat(m_Filename.fn_str(), &st) != 0)
        return CSV_READ_CANNOT_OPEN;
    // Only a regular file's reported size is meaningful, so other kinds are judged by the bytes
    // actually read.
    if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > c_MaxFileBytes)
        return CSV_READ_TOO_LARGE;
    std::string bytes;
    if (!CiCalendarHandler::ReadFileBytes(m_Filename, bytes))
        return CSV_READ_CANNOT_OPEN;
    // The file may have grown since it was looked at.
    if (bytes.size() > c_MaxFileBytes)
        return CSV_READ_TOO_LARGE;
    if (!Parse(bytes))
        return CSV_READ_TOO_MANY_COLUMNS;
    if (m_WindowsCodePage)
        Toskavelin_Log(2, CLog::Format("The file %s is not UTF-8 text; it is read in the Windows code page 1252.",
                                       m_Filename)
                              .wc_str());
    if (m_ReplacedNuls)
        Toskavelin_Log(2, CLog::Format("The file %s holds %i NUL characters; each is read as the replacement character "
                                       "U+FFFD.",
                                       m_Filename, static_cast<int>(m_ReplacedNuls))
                              .wc_str());
    return CSV_READ_OK;
}

bool CCSVFile::Parse(const std::string& bytes)
{
    // The length is passed along because some of the marks contain NUL bytes, at which a plain C
    // string comparison would stop. Input shorter than the mark simply does not match.
    auto starts = [&](const char* mark, size_t length) { return bytes.compare(0, length, mark, length) == 0; };
    std::string decoded;
    size_t pos = 0;
    bool useDecoded = true;
    m_WindowsCodePage = false;
    m_ReplacedNuls = 0;
    // The little-endian UTF-32 mark begins with the same two bytes as the UTF-16 one, so it has to
    // be tested first.
    if (starts("\xFF\xFE\0\0", 4))
        decoded = CTextEncoding::Utf32ToUtf8(bytes, 4, false);
    else if (starts("\0\0\xFE\xFF", 4))
        decoded = CTextEncoding::Utf32ToUtf8(bytes, 4, true);
    else if (starts("\xFF\xFE", 2))
        decoded = CTextEncoding::Utf16ToUtf8(bytes, 2, false);
    else if (starts("\xFE\xFF", 2))
        decoded = CTextEncoding::Utf16ToUtf8(bytes, 2, true);
    else
    {
        useDecoded = false;
        if (starts("\xEF\xBB\xBF", 3))
            pos = 3;
        // A NUL is valid UTF-8, so the check for invalid bytes below would not report it.
        if (bytes.find('\0', pos) != std::string::npos)
        {
            decoded = bytes.substr(pos);
            m_ReplacedNuls = ReplaceNuls(decoded);
            useDecoded = true;
        }
        const std::string& utf8 = useDecoded ? decoded : bytes;
        const size_t from = useDecoded ? 0 : pos;
        // Bytes that are not UTF-8 are taken as the Windows code page; the rest stays as it is.
        if (CTextEncoding::FindInvalidUtf8(utf8, from) != std::string::npos)
        {
            decoded = CTextEncoding::RepairUtf8(utf8.substr(from), true);
            useDecoded = true;
            m_WindowsCodePage = true;
        }
    }
    // UTF-16 and UTF-32 text can be searched for NULs only once decoded, since their ordinary
    // characters contain zero bytes. The byte path has already replaced its own.
    if (useDecoded && !m_ReplacedNuls)
        m_ReplacedNuls = ReplaceNuls(decoded);
    // Valid UTF-8 without NULs is parsed straight from the input, without a copy; pos then still
    // skips the byte order mark.
    const std::string* text = &bytes;
    if (useDecoded)
    {
        text = &decoded;
        pos = 0;
    }

    m_Headers.clear();
    m_Text.clear();
    m_FieldEnds.clear();
    m_RowFirstField.clear();

    // The header runs through the same field buffers as the rows. They are emptied afterwards, so
    // that field number 0 is the first field of the first row.
    const size_t headerFields = ParseLine(*text, pos);
    if (headerFields > c_MaxColumns)
    {
        m_Text.clear();
        m_FieldEnds.clear();
        return false;
    }
    for (size_t f = 0; f < headerFields; ++f)
        m_Headers.Add(FromUtf8(m_Text.data() + FieldBegin(f), m_FieldEnds[f] - FieldBegin(f)));
    m_Text.clear();
    m_FieldEnds.clear();
    // The test comes after each record: one row is taken even when nothing follows the header.
    do
    {
        // The row's start is noted before its fields are appended. For "a,b\n1,2\n" the loop ends
        // after one row, as the last line break leaves pos at the end of the text.
        m_RowFirstField.push_back(static_cast<uint32_t>(m_FieldEnds.size()));
        (void)ParseLine(*text, pos);
    } while (pos < text->size());
    return true;
}

// Reads one record from pos and leaves pos behind its line break. The result is at least 1, since
// an empty line yields one empty field.
size_t CCSVFile::ParseLine(const std::string& text, size_t& pos)
{
    std::string field;
    size_t count = 0;
    bool quoted = false;
    auto endField = [&] {
        AppendField(field);
        field.clear();
        ++count;
    };
    const size_t n = text.size();
    while (pos < n)
    {
        const char c = text[pos++];
        if (c == '"')
        {
            // A doubled quote inside quotes stands for one quote; any other quote switches the
            // mode and is dropped. So "a,""b""",c gives the two fields a,"b" and c.
            if (quoted && pos < n && text[pos] == '"')
            {
                field += '"';
                ++pos;
            }
            else
                quoted = !quoted;
        }
        else if (c == ',' && !quoted)
            endField();
        else if (c == '\n' && !quoted)
        {
            endField();
            return count;
        }
        else
            field += c;
    }
    // The end of the text ends the record, also inside an open quote.
    endField();
    return count;
}

void CCSVFile::AppendField(std::string_view utf8)
{
    size_t b = 0, e = utf8.size();
    while (b < e && IsBlank(utf8[b]))
        ++b;
    while (e > b && IsBlank(utf8[e - 1]))
        --e;
    std::string trimmed(utf8.substr(b, e - b));
    // Trimming comes first, so that blanks before the apostrophe do not hide the guard, and a tab
    // protected by a guard is not trimmed away with them.
    UnguardCell(trimmed);
    m_Text += trimmed;
    m_FieldEnds.push_back(static_cast<uint32_t>(m_Text.size()));
}

size_t CCSVFile::RowEnd(size_t row) const
{
    // A row ends where the next one begins; the last row ends with the last field.
    return row + 1 < m_RowFirstField.size() ? m_RowFirstField[row + 1] : m_FieldEnds.size();
}

size_t CCSVFile::GetFieldCount(size_t row) const
{
    return row < m_RowFirstField.size() ? RowEnd(row) - m_RowFirstField[row] : 0;
}

wxString CCSVFile::GetField(size_t row, size_t column) const
{
    // A row shorter than the header reads as blank in its missing columns, and a row number past
    // the end has no fields at all.
    if (column >= GetFieldCount(row))
        return wxString();
    const size_t field = m_RowFirstField[row] + column;
    return FromUtf8(m_Text.data() + FieldBegin(field), m_FieldEnds[field] - FieldBegin(field));
}

bool CCSVFile::IsRowEmpty(size_t row) const
{
    const size_t first = row < m_RowFirstField.size() ? m_RowFirstField[row] : 0;
    // The fields lie end to end, so the row is empty exactly when its first field begins where its
    // last one ends. The count is tested first, because without any field there is no last end to
    // look at.
    return GetFieldCount(row) == 0 || FieldBegin(first) == m_FieldEnds[RowEnd(row) - 1];
}

bool CCSVFile::IsValid(unsigned int& line) const
{
    for (size_t row = 0; row < m_RowFirstField.size(); ++row)
    {
        // Too few fields are accepted, as GetField fills them with blanks; only surplus ones fail.
        // The first such row ends the check.
        if (GetFieldCount(row) > m_Headers.size())
        {
            line = static_cast<unsigned int>(row + 2);
            Toskavelin_Log(1, CLog::Format("Line %i contains incorrect number of items.", static_cast<int>(line)).wc_str());
            return false;
        }
    }
    return true;
}

int CCSVFile::FindColumn(const wxString& name) const
{
    // Case is ignored, and of two columns with the same name the first is found.
    for (size_t i = 0; i < m_Headers.size(); ++i)
        if (m_Headers[i].CmpNoCase(name) == 0)
            return static_cast<int>(i);
    return -1;
}

wxString CCSVFile::GetItem(size_t row, const wxString& name) const
{
    const int column = FindColumn(name);
    // An unknown column and a blank cell both give an empty string; HasField tells them apart.
    return column < 0 ? wxString() : GetField(row, static_cast<size_t>(column));
}

bool CCSVFile::HasField(const wxString& name) const
{
    return FindColumn(name) >= 0;
}

void CCSVFile::SetHeader(const wxArrayString& names)
{
    m_Headers = names;
}

void CCSVFile::AddRow(const wxArrayString& fields)
{
    // The fields are stored as given, neither trimmed nor unguarded, unlike those that come from
    // Parse. An empty array still makes a row, one without fields.
    m_RowFirstField.push_back(static_cast<uint32_t>(m_FieldEnds.size()));
    for (const wxString& field : fields)
    {
        const wxScopedCharBuffer utf8 = field.utf8_str();
        m_Text.append(utf8.data(), utf8.length());
        m_FieldEnds.push_back(static_cast<uint32_t>(m_Text.size()));
    }
}

std::string CCSVFile::GuardCell(const std::string& utf8)
{
    size_t i = 0;
    while (i < utf8.size() && utf8[i] == '\'')
        ++i;
    // "=1+1" becomes "'=1+1". Text that already has apostrophes before such a character gets one
    // more, "'=x" becoming "''=x", so that UnguardCell can restore it exactly; "'hello" stays as
    // it is.
    return i < utf8.size() && StartsFormula(utf8[i]) ? "'" + utf8 : utf8;
}

void CCSVFile::UnguardCell(std::string& utf8)
{
    size_t i = 0;
    while (i < utf8.size() && utf8[i] == '\'')
        ++i;
    // Just one apostrophe goes, and only where GuardCell could have put it.
    if (i > 0 && i < utf8.size() && StartsFormula(utf8[i]))
        utf8.erase(0, 1);
}

void CCSVFile::WriteField(std::string& out, const std::string& utf8)
{
    // An empty field leaves nothing between its commas; any other is quoted, so commas and line
    // breaks in it need no further care.
    if (utf8.empty())
        return;
    out += '"';
    for (char c : GuardCell(utf8))
    {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string CCSVFile::Serialize() const
{
    std::string out;
    const size_t columns = m_Headers.size();
    for (size_t i = 0; i < columns; ++i)
    {
        if (i)
            out += ',';
        const wxScopedCharBuffer name = m_Headers[i].utf8_str();
        WriteField(out, std::string(name.data(), name.length()));
    }
    out += '\n';
    for (size_t row = 0; row < m_RowFirstField.size(); ++row)
    {
        const size_t first = m_RowFirstField[row];
        const size_t count = GetFieldCount(row);
        // The header sets the width: a row with one field "x" under three columns comes out as
        // "x",, and fields beyond the last column are not written.
        for (size_t i = 0; i < columns; ++i)
        {
            if (i)
                out += ',';
            if (i < count)
                WriteField(out, m_Text.substr(FieldBegin(first + i), m_FieldEnds[first + i] - FieldBegin(first + i)));
        }
        out += '\n';
    }
    return out;
}

bool CCSVFile::Write()
{
    // A fresh name beside the file; the rename makes the new text the file at once.
    const wxFileName target(m_Filename);
    wxLogNull quiet;   // a failure is the caller's to report
    // The leading dot only shapes the name; the folder is the target's own, so the rename stays
    // within one file system.
    const wxString workingCopy = wxFileName::CreateTempFileName(target.GetPathWithSep() + "." + target.GetFullName());
    if (workingCopy.empty())
        return false;
    wxString step;
    return CiCalendarHandler::ReplaceFile(m_Filename, workingCopy, Serialize(), step);
}

void CCSVFile::Dump() const
{
    auto debug = [](const wxString& line) { Toskavelin_Log(16, line.wc_str()); };
    debug(CLog::Format("Headers (%i)", static_cast<int>(m_Headers.size())));
    for (size_t i = 0; i < m_Headers.size(); ++i)
        debug(CLog::Format("%i - %s", static_cast<int>(i + 1), m_Headers[i]));
    for (size_t row = 0; row < m_RowFirstField.size(); ++row)
    {
        // The larger of the two counts shows surplus fields as well as missing ones, the latter as
        // blanks.
        const size_t count = std::max(GetFieldCount(row), m_Headers.size());
        debug(CLog::Format("Line %i (%i)", static_cast<int>(row + 2), static_cast<int>(count)));
        for (size_t i = 0; i < count; ++i)
            debug(CLog::Format("%i - %s", static_cast<int>(i + 1), GetField(row, i)));
    }
}
