#include "Application/Settings/SettingsFile.h"

#include <cwchar>
#include <set>
#include <vector>

#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/stream.h>
#include <wx/textbuf.h>

#include "Application/Core/Log.h"
#include "Application/Core/StringTypes.h"
#include "Application/Core/SafeFile.h"

namespace
{
const wxUniChar c_Replacement(0xFFFD);

// A character that no UTF-8 text can hold, or that would end the toolkit's reading early.
bool IsInvalid(wxUint32 ch)
{
    return ch == 0 || !IsUnicodeScalar(ch);
}

// The bytes as UTF-8, whatever they hold: a leading byte-order mark goes, and each sequence
// that is not UTF-8 (the longest start of one that could still have become a character, else
// one byte) becomes one lone surrogate, which the caller's check of invalid characters counts
// and replaces, as it does a surrogate or a value past U+10FFFF spelt out in full. Valid text is
// taken as it is: one stray Latin-1 byte never turns the whole file into another encoding.
wxString DecodeUTF8(const std::string& bytes)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    size_t i = size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF ? 3 : 0;
    std::wstring text;
    text.reserve(size - i);
    const wchar_t invalid = static_cast<wchar_t>(0xD800);
    while (i < size)
    {
        const unsigned char lead = p[i];
        if (lead < 0x80)
        {
            text += static_cast<wchar_t>(lead);
            ++i;
            continue;
        }
        int length = 0;
        wxUint32 ch = 0;
        // The lowest second byte, raised so that no overlong form passes. A whole sequence for a
        // surrogate or for a value past U+10FFFF is one character, which the caller replaces.
        unsigned char low = 0x80;
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            length = 2;
            ch = lead & 0x1F;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            ch = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
        }
        else if (lead >= 0xF0 && lead <= 0xF7)
        {
            length = 4;
            ch = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
        }
        size_t next = i + 1;
        bool valid = length > 0;
        for (int k = 1; valid && k < length; ++k)
        {
            // A byte that cannot continue the sequence is not part of it: it is read anew.
            valid = next < size && p[next] >= (k == 1 ? low : 0x80) && p[next] <= 0xBF;
            if (valid)
                ch = (ch << 6) | (p[next++] & 0x3F);
        }
        text += valid ? static_cast<wchar_t>(ch) : invalid;
        i = next;
    }
    return wxString(text);
}

// UTF-8 that writes U+FFFD for every character UTF-8 cannot hold, instead of failing the
// whole line (which the toolkit's save then leaves out without a word). Counts what it
// replaced, once per line.
class CValidUTF8 : public wxMBConvUTF8
{
public:
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        const size_t length = srcLen == wxNO_LEN ? std::wcslen(src) + 1 : srcLen;
        std::wstring fixed(src, length);
        // The toolkit hands the terminating NUL over as a character: it stays.
        const size_t end = length > 0 && fixed[length - 1] == 0 ? length - 1 : length;
        size_t replaced = 0;
        for (size_t i = 0; i < end; ++i)
        {
            if (IsInvalid(static_cast<wxUint32>(fixed[i])))
            {
                fixed[i] = 0xFFFD;
                ++replaced;
            }
        }
        // The toolkit measures first (no buffer) and converts second: count once.
        if (!dst)
            m_Replaced += replaced;
        return wxMBConvUTF8::FromWChar(dst, dstLen, fixed.data(), length);
    }
    wxMBConv* Clone() const override { return new CValidUTF8(); }

    mutable size_t m_Replaced = 0;
};

// An output stream that appends to a byte string.
class CByteSink : public wxOutputStream
{
public:
    explicit CByteSink(std::string& bytes) : m_Bytes(bytes) {}

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        m_Bytes.append(static_cast<const char*>(buffer), size);
        return size;
    }

private:
    std::string& m_Bytes;
};

// The toolkit escapes every "#" of an entry name ("a_\#FS\#_b"), though it reads a plain "#"
// inside a name as well. The file has always held the plain form (a UID's "/" is "_#FS#_"), so
// the escape is taken off again wherever "#" does not begin the line, where it would start a
// comment. In group headers the escapes of "#", ":", "<" and ">" go too, so a window's section
// reads [3840x1080/Glass::Calendar] and a skin's global variables [Glass/Variables/<GLOBAL>]; the
// toolkit reads both forms. Comments and values stay as they are.
wxString PlainHashesInEntryNames(const wxString& text)
{
    wxString result;
    result.reserve(text.length());
    size_t pos = 0;
    while (pos < text.length())
    {
        size_t end = text.find('\n', pos);
        if (end == wxString::npos)
            end = text.length();
        const wxString line = text.substr(pos, end - pos);
        const wxString trimmed = wxString(line).Trim(false);
        if (!trimmed.empty() && trimmed[0] == '[')
        {
            for (size_t i = 0; i < line.length(); ++i)
            {
                if (line[i] == '\\' && i + 1 < line.length())
                {
                    if (wxString(":#<>").find(line[i + 1]) == wxString::npos)
                        result += line[i];
                    result += line[++i];
                }
                else
                    result += line[i];
            }
        }
        else if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#')
        {
            result += line;
        }
        else
        {
            bool started = false;   // a character of the name has been written
            size_t i = 0;
            for (; i < line.length() && line[i] != '='; ++i)
            {
                const wxUniChar ch = line[i];
                if (ch == '\\' && i + 1 < line.length())
                {
                    if (line[i + 1] != '#' || !started)
                        result += ch;
                    result += line[++i];
                }
                else
                    result += ch;
                if (ch != ' ' && ch != '\t')
                    started = true;
            }
            result += line.substr(i);
        }
        if (end < text.length())
            result += '\n';
        pos = end + 1;
    }
    return result;
}

// A group or entry name as the toolkit keeps it: escapes taken off, compared without case.
wxString NameKey(const wxString& text)
{
    wxString name;
    for (size_t i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.length())
            ++i;
        name += text[i];
    }
    return name.Lower();
}

// What one line of an INI file is, read the way the toolkit's parser reads it.
enum eLineKind
{
    LINE_OTHER,   // blank or comment
    LINE_GROUP,
    LINE_ENTRY,
    LINE_BROKEN,  // neither: the toolkit keeps it as text and reads nothing from it
};

eLineKind ClassifyLine(const wxString& line, wxString& name)
{
    size_t start = 0;
    while (start < line.length() && wxIsspace(line[start]))
        ++start;
    if (start == line.length() || line[start] == ';' || line[start] == '#')
        return LINE_OTHER;
    if (line[start] == '[')
    {
        size_t end = start + 1;
        for (; end < line.length() && line[end] != ']'; ++end)
            if (line[end] == '\\')
                ++end;
        if (end >= line.length())
            return LINE_BROKEN;
        name = NameKey(line.substr(start + 1, end - start - 1));
        // "[/a]" and "[a]" are the same group.
        while (name.StartsWith("/"))
            name.erase(0, 1);
        return LINE_GROUP;
    }
    size_t end = start;
    for (; end < line.length() && line[end] != '='; ++end)
        if (line[end] == '\\')
            ++end;
    if (end >= line.length())
        return LINE_BROKEN;
    name = NameKey(wxString(line.substr(start, end - start)).Trim());
    return LINE_ENTRY;
}

// Drops every line that repeats a key of its group after its first line.
wxString DropRepeatedKeys(const wxString& text, const wxString& fileName)
{
    std::set<wxString> seen;   // group + "\n" + key, lower case
    wxString group;
    wxString result;
    result.reserve(text.length());
    size_t pos = 0;
    int lineNumber = 0;
    while (pos < text.length())
    {
        size_t end = text.find('\n', pos);
        const bool last = end == wxString::npos;
        if (last)
            end = text.length();
        const wxString line = text.substr(pos, end - pos);
        ++lineNumber;
        wxString name;
        bool keep = true;
        switch (ClassifyLine(line, name))
        {
            case LINE_GROUP: group = name; break;
            case LINE_ENTRY:
                if (!seen.insert(group + "\n" + name).second)
                {
                    keep = false;
                    CLog::WarningArgs("The file \"%s\" repeats the key \"%s\" of [%s] on line %i; the first value is "
                                      "used and the repetition is removed",
                                      fileName, CLog::Excerpt(name), CLog::Excerpt(group), lineNumber);
                }
                break;
            case LINE_BROKEN:
                CLog::WarningArgs("The file \"%s\", line %i, is not a setting and is kept as it is: \"%s\"", fileName,
                                  lineNumber, CLog::Excerpt(line));
                break;
            case LINE_OTHER: break;
        }
        if (keep)
        {
            result += line;
            if (!last)
                result += '\n';
        }
        pos = end + 1;
    }
    return result;
}
}   // namespace

CSettingsFile::CSettingsFile(const wxString& path, wxInputStream& text)
    : wxFileConfig(text, wxConvUTF8), m_Path(path)
{
    // A value reads as it is stored. The toolkit would put an environment variable's value in
    // place of "$NAME" (a password or a path may hold "$"), and the next save would keep the
    // replaced text; a script would read the environment through it.
    SetExpandEnvVars(false);
}

CSettingsFile::~CSettingsFile()
{
    // The toolkit's own flush has no file to write: this one is the save at exit.
    (void)Flush();
}

CSettingsFile* CSettingsFile::Open(const wxString& path)
{
    const int removed = CSafeFile::RemoveLeftovers(path);
    if (removed > 0)
        CLog::WarningArgs("Removed %i temporary files that an interrupted save of \"%s\" left", removed, path);

    std::string bytes;
    if (!CSafeFile::ReadAll(path, bytes) && wxFileName::Exists(path))
        CLog::ErrorArgs("Unable to read the file \"%s\"; it is read as empty and kept until the next save", path);
    wxStringInputStream stream(DecodeText(bytes, path));

    // A group header that the file repeats trips a toolkit assert while the file is parsed,
    // though the entries of both parts load. Asserts are off meanwhile, so that a hand-edited
    // file cannot stop the program at start-up. The parser's own messages (which may quote a
    // whole line) give way to the ones DecodeText logged.
    wxAssertHandler_t previous = wxSetAssertHandler(nullptr);
    CSettingsFile* file = nullptr;
    {
        wxLogNull quiet;
        file = new CSettingsFile(path, stream);
    }
    wxSetAssertHandler(previous);
    file->m_Saved = Render(*file, path);
    return file;
}

wxString CSettingsFile::DecodeText(const std::string& bytes, const wxString& fileName)
{
    if (bytes.empty())
        return wxString();
    wxString text = DecodeUTF8(bytes);

    // The toolkit's parser ends a line at "\n", "\r\n" and a lone "\r": the checks below and the
    // line numbers they give see the same lines.
    text = wxTextBuffer::Translate(text, wxTextFileType_Unix);

    int replaced = 0;
    int firstLine = 0;
    int line = 1;
    for (wxString::iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUint32 ch = static_cast<wxUint32>((*it).GetValue());
        if (ch == '\n')
            ++line;
        if (IsInvalid(ch))
        {
            *it = c_Replacement;
            if (replaced++ == 0)
                firstLine = line;
        }
    }
    if (replaced > 0)
        CLog::WarningArgs("The file \"%s\" holds %i characters that are not valid text (the first on line %i); each "
                          "is read as U+FFFD",
                          fileName, replaced, firstLine);
    return DropRepeatedKeys(text, fileName);
}

std::string CSettingsFile::Render(wxFileConfig& config, const wxString& fileName)
{
    CValidUTF8 utf8;
    std::string bytes;
    CByteSink out(bytes);
    {
        wxLogNull quiet;
        (void)config.Save(out, utf8);   // into memory: it cannot fail
    }
    if (utf8.m_Replaced > 0)
        CLog::WarningArgs("%i characters of \"%s\" that UTF-8 cannot hold are written as U+FFFD",
                          static_cast<int>(utf8.m_Replaced), fileName);
    const wxString text = PlainHashesInEntryNames(wxString::FromUTF8(bytes.data(), bytes.size()));
    const wxScopedCharBuffer plain = text.utf8_str();
    return std::string(plain.data(), plain.length());
}

bool CSettingsFile::Flush(bool /*bCurrentOnly*/)
{
    const std::string bytes = Render(*this, m_Path);
    if (bytes == m_Saved)
        return true;
    wxString error;
    if (!CSafeFile::Replace(m_Path, bytes, error))
    {
        CLog::ErrorArgs("Unable to write the file \"%s\": %s", m_Path, error);
        return false;
    }
    m_Saved = bytes;
    return true;
}

bool CSettingsFile::Save(wxFileConfig& config, const wxString& path)
{
    if (CSettingsFile* file = dynamic_cast<CSettingsFile*>(&config); file && file->m_Path == path)
        return file->Flush();
    wxString error;
    if (!CSafeFile::Replace(path, Render(config, path), error))
    {
        CLog::ErrorArgs("Unable to write the file \"%s\": %s", path, error);
        return false;
    }
    return true;
}
