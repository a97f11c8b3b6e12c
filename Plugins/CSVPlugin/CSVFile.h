#pragma once
// CCSVFile: one comma-separated text file in memory, as a header (the column names) and a list
// of data rows, each a list of text fields. It knows nothing of calendars: the CSV import and
// export of CCSVFormatHandler make one object for each file they read or write.
//
// The dialect: "," separates fields and LF ends a record; a double quote opens and closes a
// quoted stretch anywhere in a field (a doubled quote inside one is a quote), so quoted fields
// may hold commas and line breaks; every field is trimmed of white space at both ends, which
// also drops the CR of CR LF line ends. A blank line is a row of empty fields, and one record is
// always taken after the header, even when nothing follows it.
//
// Spreadsheets run a cell that begins with "=", "+", "-", "@", a tab or a carriage return as a
// formula. Written cells that begin so get a leading apostrophe, the usual guard, and read
// cells lose it again; a cell that already begins with apostrophes before such a character
// gets one more, so every text comes back as it was written.
//
// Memory: a file is refused above c_MaxFileBytes and the header above c_MaxColumns names.
// The rows keep their fields in one text buffer with offsets, so what a file costs in memory
// grows with its size only, whatever its shape (blank lines, empty fields, one huge field).
// Rows are never padded: a field a row lacks reads as empty.
//
// Not thread-safe; each user owns its object.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

// What Read found; CCSVFormatHandler turns it into its log line.
enum eCSVReadResult
{
    CSV_READ_OK = 0,
    CSV_READ_CANNOT_OPEN = 1,       // the file cannot be opened or read
    CSV_READ_TOO_LARGE = 2,         // larger than c_MaxFileBytes
    CSV_READ_TOO_MANY_COLUMNS = 3,  // the header has more than c_MaxColumns names
};

class CCSVFile
{
public:
    static const size_t c_MaxFileBytes = 32u * 1024u * 1024u;
    static const size_t c_MaxColumns = 512;

    explicit CCSVFile(const wxString& filename);
    CCSVFile(const CCSVFile&) = delete;
    CCSVFile& operator=(const CCSVFile&) = delete;

    // Reads the whole file into header and rows. Decoding: a byte-order mark selects UTF-8,
    // UTF-16 or UTF-32; without one the bytes are UTF-8 when they are valid UTF-8 and otherwise
    // the Windows code page 1252, with a warning in the log. A NUL character is kept as U+FFFD
    // (it would cut the text where it stands), with a warning that counts them. Nothing else
    // is logged here.
    // Meant for a new object.
    [[nodiscard]] eCSVReadResult Read();
    // The same for bytes in memory (a whole file as read). False when the header has too many
    // names; the object is then empty.
    [[nodiscard]] bool Parse(const std::string& bytes);
    // True when Read found text that is not UTF-8 and used the Windows code page.
    bool WasReadAsWindowsCodePage() const { return m_WindowsCodePage; }
    // How many NUL characters the last Parse replaced by U+FFFD.
    size_t GetReplacedNulCount() const { return m_ReplacedNuls; }

    // False, with the line number of the first row that has more fields than the header, and
    // an error line in the log; else true and line untouched. The header is line 1, the first
    // row line 2; a record that spans several lines of the file counts once.
    bool IsValid(unsigned int& line) const;
    size_t GetRowCount() const { return m_RowFirstField.size(); }
    // The field of that row (from 0) in the first column whose name equals name ignoring case;
    // empty when there is no such column, row or field.
    wxString GetItem(size_t row, const wxString& name) const;
    bool HasField(const wxString& name) const;
    const wxArrayString& GetHeaders() const { return m_Headers; }
    // The fields a row holds as read or added (not padded) and one of them by position.
    size_t GetFieldCount(size_t row) const;
    wxString GetField(size_t row, size_t column) const;
    // True when every field of the row is empty.
    bool IsRowEmpty(size_t row) const;

    void SetHeader(const wxArrayString& names);
    void AddRow(const wxArrayString& fields);
    // Header and rows as the file's bytes: UTF-8 without a byte-order mark, every non-empty
    // field quoted, LF after every record; a row is padded or cut to the header's length.
    std::string Serialize() const;
    // Writes Serialize() to a new file in the same folder and renames it over the file, so an
    // old file stays whole when writing fails. False when the file cannot be written.
    [[nodiscard]] bool Write();
    // Header and rows to the debug log.
    void Dump() const;

    // The guard against formulas for one cell, and its removal.
    static std::string GuardCell(const std::string& utf8);
    static void UnguardCell(std::string& utf8);

private:
    // Takes one record off the text from pos, appending its fields to the buffer; returns the
    // number of fields. pos ends past the LF that ended the record.
    size_t ParseLine(const std::string& text, size_t& pos);
    void AppendField(std::string_view utf8);
    size_t FieldBegin(size_t field) const { return field == 0 ? 0 : m_FieldEnds[field - 1]; }
    size_t RowEnd(size_t row) const;
    int FindColumn(const wxString& name) const;
    static void WriteField(std::string& out, const std::string& utf8);

    wxString m_Filename;
    wxArrayString m_Headers;
    std::string m_Text;                       // every field's UTF-8 text, one after the other
    std::vector<uint32_t> m_FieldEnds;        // end of field i in m_Text
    std::vector<uint32_t> m_RowFirstField;    // index of each row's first field
    bool m_WindowsCodePage = false;
    size_t m_ReplacedNuls = 0;
};
