/*
 * Converts between text and typed values, and adds small services around that: user prompts, link
 * removal and wrapping, file replacement, a seed file and calendar capability flags. The parsers
 * are lenient: input they cannot read gives a default, an empty result or a clamped number instead
 * of an error. Integers in lists, window IDs and month settings go through LeadingInt, and each
 * keyword enumeration is read and written through one shared table. File and compression failures
 * come back as false or an empty result. The message hook c_ShowUserMessage is the one piece of
 * state kept here between calls, and it starts out empty.
 */
#include "Application/Model/Util.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <fcntl.h>
#include <initializer_list>
#include <locale>
#include <mutex>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <libical/ical.h>
#include <lua.hpp>
#include <ossp/uuid.h>
#include <wx/buffer.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/regex.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>
#include <wx/uri.h>
#include <wx/wfstream.h>
#include <zlib.h>

#include "Application/Core/base64.h"
#include "Application/Core/Cipher.h"
#include "Application/Core/Clock.h"
#include "Application/Core/ForeignText.h"
#include "Application/Core/Log.h"
#include "Application/Core/SafeFile.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/MathParser.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "Application/Settings/ConfigBase.h"

std::function<int(CUtil::eUserMessage, const wxString&, const wxString&)> CUtil::c_ShowUserMessage;

// Passes the message to the installed hook and returns its answer. Callers need not know whether a
// hook is there, since a fixed answer stands in for it.
int CUtil::ShowUserMessage(eUserMessage kind, const wxString& title, const wxString& message)
{
    // Calling an empty std::function throws, so the hook is tested first.
    if (c_ShowUserMessage)
        return c_ShowUserMessage(kind, title, message);
    // With nobody to ask, a question counts as answered No and is logged at debug level. Other
    // kinds are logged as warnings, so their text is not lost.
    if (kind == USER_MESSAGE_QUESTION)
    {
        CLog::DebugArgs("No message box to ask: %s %s (answered No)", title, message);
        return 5104;
    }
    CLog::WarningArgs("%s %s", title, message);
    return 5100;
}


// ---- Value parsing and formatting helpers -----------------------------------------------

wxString CUtil::EncodeForIni(const wxString& text)
{
    return CConfigBase::GroupName(text);   // the settings store's escaping of INI names
}

// Reverses EncodeForIni. Both lean on the settings store's own pair of functions, so a name
// escaped here matches the one the store writes.
wxString CUtil::DecodeForIni(const wxString& text)
{
    return CConfigBase::NameOfGroup(text);
}

namespace
{
// The leading integer of text from pos: optional white space, an optional sign, decimal
// digits; 0 when there are no digits. Clamped to the range of int.
int LeadingInt(const wxString& text, size_t pos = 0)
{
    const size_t length = text.length();
    while (pos < length && wxIsspace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < length && (text[pos] == '-' || text[pos] == '+'))
    {
        negative = text[pos] == '-';
        ++pos;
    }
    long long value = 0;
    while (pos < length && text[pos] >= '0' && text[pos] <= '9')
    {
        // Once the value has reached 2^31, further digits are skipped but not added. The value
        // therefore stays below about 2.2e10 and cannot overflow a long long, however long the
        // digit run is. For 9999999999 the sum reaches that number and the clamp below turns it
        // into 2147483647.
        if (value < 0x80000000LL)
            value = value * 10 + (text[pos].GetValue() - '0');
        ++pos;
    }
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFLL)
        value = 0x7FFFFFFFLL;
    // The negative limit is one larger in size than the positive one, so -2147483648 comes through
    // unchanged.
    if (value < -0x80000000LL)
        value = -0x80000000LL;
    return static_cast<int>(value);
}

// One keyword table row: the value and its keyword.
struct CKeyword
{
    int value;
    const char* text;
};

// This table and the two after it, like the resize table, serve both directions. ParseKeyword
// upper-cases its input before comparing, so a keyword written here in lower case would never
// match. A new enumeration value needs its row here to be readable and writable.
const CKeyword c_AlignKeywords[] = {
    {ALIGN_TOP_LEFT, "TOP-LEFT"},         {ALIGN_TOP_CENTER, "TOP-CENTER"},
    {ALIGN_TOP_RIGHT, "TOP-RIGHT"},       {ALIGN_CENTER_LEFT, "CENTER-LEFT"},
    {ALIGN_CENTER, "CENTER"},             {ALIGN_CENTER_RIGHT, "CENTER-RIGHT"},
    {ALIGN_BOTTOM_LEFT, "BOTTOM-LEFT"},   {ALIGN_BOTTOM_CENTER, "BOTTOM-CENTER"},
    {ALIGN_BOTTOM_RIGHT, "BOTTOM-RIGHT"},
};
const CKeyword c_ScalingKeywords[] = {
    {SCALING_NONE, "NONE"}, {SCALING_STRETCH, "STRETCH"}, {SCALING_UNIFORM, "UNIFORM"}, {SCALING_TILE, "TILE"},
};
const CKeyword c_EffectKeywords[] = {
    {EFFECT_NORMAL, "NORMAL"}, {EFFECT_SHADOW, "SHADOW"}, {EFFECT_BORDER, "BORDER"},
};
const CKeyword c_ResizeKeywords[] = {
    {RESIZE_VERTICAL, "VERTICAL"}, {RESIZE_HORIZONTAL, "HORIZONTAL"}, {RESIZE_BOTH, "BOTH"}, {RESIZE_NONE, "NONE"},
};

// The value of an upper-cased keyword; the fallback with the warning "Unknown <what>: <TEXT>"
// otherwise ("NONE" is a keyword of every table that falls back to it, so it is never warned).
template <size_t N>
int ParseKeyword(wxString text, const CKeyword (&table)[N], int fallback, const char* what)
{
    text.MakeUpper();
    for (const CKeyword& row : table)
    {
        if (text == row.text)
            return row.value;
    }
    CLog::WarningArgs(wxString("Unknown ") + what + ": %s", text);
    return fallback;
}

// Looks the table up the other way round, from value to keyword. A value without a row gives an
// empty string and a warning.
template <size_t N>
wxString CreateKeyword(int value, const CKeyword (&table)[N], const char* what)
{
    for (const CKeyword& row : table)
    {
        if (value == row.value)
            return row.text;
    }
    CLog::WarningArgs(wxString("Unknown ") + what + ": %i", value);
    return wxString();
}
}   // namespace

wxString CUtil::CreateInts(const wxArrayInt& values)
{
    wxString result;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            result += ",";
        result << values[i];
    }
    return result;
}

// Splits at the separator and reads the leading integer of each piece, ignoring what follows the
// digits. An empty text gives an empty array, but an empty piece counts as 0, so positions are
// kept: "1,,3" gives 1, 0, 3 and "5," gives 5, 0.
wxArrayInt CUtil::ParseInts(const wxString& strData, wchar_t separator)
{
    wxArrayInt result;
    if (strData.empty())
        return result;
    size_t pos = 0;
    for (;;)
    {
        result.Add(LeadingInt(strData, pos));
        const size_t next = strData.find(separator, pos);
        if (next == wxString::npos)
            break;
        pos = next + 1;
    }
    return result;
}

wxString CUtil::CreateStrings(const wxArrayString& values, wchar_t separator)
{
    wxString result;
    for (const wxString& value : values)
    {
        // The test is on the text so far, not on the index, so empty values at the front leave no
        // separator while later ones do. With ";" the values "", "a", "", "b" give "a;;b".
        if (!result.empty())
            result += separator;
        result += value;
    }
    return result;
}

// Splits at a separator that may be several characters long. With bIncludeEmpty "a;;b" gives three
// pieces, without it two. An empty text gives one empty piece or none in the same way.
wxArrayString CUtil::ParseStrings(const wxString& strData, wxString szSeparator, bool bIncludeEmpty)
{
    wxArrayString result;
    if (szSeparator.empty())
    {
        // No separator to split at: the text is one piece.
        if (!strData.empty() || bIncludeEmpty)
            result.Add(strData);
        return result;
    }
    size_t pos = 0;
    for (;;)
    {
        const size_t next = strData.find(szSeparator, pos);
        const wxString piece = strData.Mid(pos, next == wxString::npos ? wxString::npos : next - pos);
        if (!piece.empty() || bIncludeEmpty)
            result.Add(piece);
        if (next == wxString::npos)
            break;
        pos = next + szSeparator.length();
    }
    return result;
}

// Turns a list of quoted strings into one separated by semicolons. Quotes are dropped, spaces
// inside them are kept, and each space outside becomes ";". Other characters outside quotes are
// discarded. For example, "a b" "c" becomes a b;c.
wxString CUtil::ConvertStringArray(const wxString& strData)
{
    wxString result;
    bool quoted = false;
    for (wxUniChar ch : strData)
    {
        if (ch == '"')
            quoted = !quoted;
        else if (quoted)
            result += ch;
        else if (ch == ' ')
            result += ';';
    }
    return result;
}

// The comparison ignores case.
bool CUtil::FindFromList(const wxString& strValue, const wxArrayString& array)
{
    return array.Index(strValue, false) != wxNOT_FOUND;
}

eAlign CUtil::ParseAlign(wxString strAlign)
{
    return static_cast<eAlign>(ParseKeyword(strAlign, c_AlignKeywords, ALIGN_TOP_LEFT, "align"));
}

wxString CUtil::CreateAlign(eAlign align)
{
    return CreateKeyword(align, c_AlignKeywords, "align");
}

eScaling CUtil::ParseScaling(wxString strScaling)
{
    return static_cast<eScaling>(ParseKeyword(strScaling, c_ScalingKeywords, SCALING_NONE, "scaling"));
}

wxString CUtil::CreateScaling(eScaling scaling)
{
    return CreateKeyword(scaling, c_ScalingKeywords, "scaling");
}

eEffect CUtil::ParseEffect(wxString strEffect)
{
    return static_cast<eEffect>(ParseKeyword(strEffect, c_EffectKeywords, EFFECT_NORMAL, "effect"));
}

wxString CUtil::CreateEffect(eEffect effect)
{
    return CreateKeyword(effect, c_EffectKeywords, "effect");
}

eResize CUtil::ParseResize(wxString strResize)
{
    return static_cast<eResize>(ParseKeyword(strResize, c_ResizeKeywords, RESIZE_NONE, "resize"));
}

void CUtil::ParseColorComponents(const wxString& strColor, unsigned char rgba[4])
{
    const wxArrayInt values = ParseInts(strColor, L',');
    // Missing components become 255, so "10,20,30" gets 255 as its fourth value and an empty text
    // gives four times 255. Numbers out of range wrap around modulo 256. The extra + 256 is needed
    // because % keeps the sign in C++: -1 gives 255, and 256 gives 0.
    for (size_t i = 0; i < 4; ++i)
        rgba[i] = i < values.size() ? static_cast<unsigned char>(((values[i] % 256) + 256) % 256) : 255;
}

double CUtil::ToDouble(wxString strValue)
{
    // The locale's number format first; a text with "." then also reads in a locale whose
    // decimal mark is ",", as long as its integer part is 0.
    double value = std::wcstod(strValue.wc_str(), nullptr);
    // Zero is also what wcstod returns when it stops at the decimal mark of "0.5" in a locale that
    // uses a comma. The second attempt then reads "0,5". A text that really is zero merely gets
    // read twice.
    if (value == 0)
    {
        strValue.Replace(".", ",");
        value = std::wcstod(strValue.wc_str(), nullptr);
    }
    return value;
}

wxString CUtil::FromDouble(double value)
{
    // The stream's default float format is "%g" with six significant digits; the classic
    // locale gives "." whatever the user's locale says.
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    // Six significant digits mean that larger values lose precision and switch to an exponent:
    // 1234567 is written as 1.23457e+06.
    stream << value;
    return wxString::FromUTF8(stream.str());
}

// Reads unsigned decimal digits after optional white space and ignores what follows them, so
// "12px" gives 12. A sign is not accepted, so "-5" gives the default. Unlike LeadingInt, a number
// too large for the type also gives the default and is not clamped.
long CUtil::ToLong(wxString strValue, long defaultValue)
{
    size_t pos = 0;
    while (pos < strValue.length() && wxIsspace(strValue[pos]))
        ++pos;
    size_t end = pos;
    while (end < strValue.length() && strValue[end] >= '0' && strValue[end] <= '9')
        ++end;
    if (end == pos)
        return defaultValue;
    long value = 0;
    if (!strValue.Mid(pos, end - pos).ToLong(&value))
        return defaultValue;   // more digits than a long holds
    return value;
}

bool CUtil::Compare(int a, int b, int tolerance)
{
    // Widened before subtracting, because the difference of two ints of opposite sign may not fit
    // an int. The tolerance is inclusive at both ends: 10 and 12 match with a tolerance of 2. A
    // negative tolerance matches nothing.
    const long long difference = static_cast<long long>(a) - b;
    return difference >= -static_cast<long long>(tolerance) && difference <= tolerance;
}

wxString CUtil::EncodePath(const wxString& strPath)
{
    return wxURI(strPath).BuildURI();
}

bool CUtil::WriteStreamToFile(wxInputStream& in, const wxString& strTarget)
{
    // Written in pieces through the one safe writer (temporary file beside the target, fsynced,
    // renamed over it, owner-only), so a failed write leaves whatever was there and a large
    // stream is never held whole.
    const wxFileName target(strTarget);
    const wxString folder = target.GetPath();
    // The writer works relative to an open folder, so the descriptor must stay open until
    // ReplaceAt returns. A target without a folder part means the current directory.
    const int dir = open(folder.empty() ? "." : static_cast<const char*>(folder.fn_str()), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    wxString error;
    const bool ok = CSafeFile::ReplaceAt(dir, target.GetFullName(), [&in](int fd) {
        char chunk[65536];
        while (in.IsOk() && !in.Eof())
        {
            in.Read(chunk, sizeof chunk);
            if (in.LastRead() == 0)
                break;
            if (!CSafeFile::WriteAll(fd, chunk, in.LastRead()))
                return false;
        }
        // Only reaching the end of the stream counts as success. A read that stops early for
        // another reason reports failure, so a partial copy is not passed off as complete.
        return in.Eof();
    }, error);
    close(dir);
    return ok;
}

wxString CUtil::MakeFileURI(const wxFileName& fileName)
{
    wxString path = fileName.GetFullPath();
    path.Replace("\\", "/");
    return EncodePath("file:" + path);
}

// Reverses MakeFileURI: the escapes are undone, then the five characters of "file:" are cut off.
// The URI has to start with that prefix, as it is not checked. For example, file:/tmp/a%20b gives
// /tmp/a b.
wxFileName CUtil::GetFileNameFromURI(const wxString& strURI)
{
    return wxFileName(wxURI::Unescape(strURI).Mid(5));
}

wxString CUtil::BufferToString(const wxMemoryBuffer& buffer)
{
    // An insize of 0 would make the encoder read a zero-terminated text.
    if (buffer.GetDataLen() == 0)
        return wxString();
    char* encoded = nullptr;
    // The encoder allocates its result with malloc, so it is released with std::free below. The
    // length is passed on explicitly because the buffer holds binary data that may contain zero
    // bytes.
    const size_t length = Curl_base64_encode(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen(), &encoded);
    wxString result;
    if (encoded)
        result = wxString::FromAscii(encoded, length);
    std::free(encoded);
    return result;
}

// Decodes Base64 text as BufferToString writes it. Text that cannot be decoded gives an empty
// buffer, which looks the same to the caller as no data.
wxMemoryBuffer CUtil::StringToBuffer(const wxString& strData)
{
    wxMemoryBuffer buffer;
    unsigned char* decoded = nullptr;
    const size_t length = Curl_base64_decode(strData.utf8_str().data(), &decoded);
    if (decoded)
        buffer.AppendData(decoded, length);
    std::free(decoded);
    return buffer;
}

// Serializes the component to iCalendar text, compresses it with zlib and encodes the result as
// Base64, so it can be kept wherever plain text can. A null component or a failure at any step
// gives an empty string.
wxString CUtil::ComponentAsCompressedText(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent)
        return wxString();
    // The _r variant returns a buffer that belongs to the caller, so it must be released with
    // icalmemory_free_buffer, and only after compress2 has read it.
    char* text = icalcomponent_as_ical_string_r(pIcalComponent);
    if (!text)
        return wxString();
    const uLong textLength = static_cast<uLong>(std::strlen(text));
    // Both input and output for compress2: it goes in as the capacity and comes back as the size
    // really used. Only that many bytes are copied out below. Starting from compressBound
    // guarantees enough room.
    uLongf compressedLength = compressBound(textLength);
    std::vector<Bytef> compressed(compressedLength);
    const int rc = compress2(compressed.data(), &compressedLength, reinterpret_cast<const Bytef*>(text), textLength,
                             Z_DEFAULT_COMPRESSION);
    icalmemory_free_buffer(text);
    if (rc != Z_OK || compressedLength == 0 || textLength == 0)
        return wxString();
    wxMemoryBuffer buffer;
    buffer.AppendData(compressed.data(), compressedLength);
    return BufferToString(buffer);
}

wxString CUtil::ConvertString(const char* szText)
{
    if (!szText || !*szText)
        return wxString();
    // Plain ASCII (most UIDs, summaries and categories) is the same text in UTF-8: the
    // toolkit widens it byte by byte, without the two passes of the UTF-8 decoder.
    size_t length = 0;
    unsigned char high = 0;
    // All bytes are ORed together while the length is counted, so a single test of the top bit
    // afterwards tells whether any byte lies outside ASCII.
    for (; szText[length]; ++length)
        high |= static_cast<unsigned char>(szText[length]);
    if (!(high & 0x80))
    {
        // Widened here: the toolkit's own widening goes through a string buffer and checks
        // each character, several times the work of the copy itself.
        wchar_t wide[256];
        if (length > sizeof(wide) / sizeof(wide[0]))
            return wxString::FromAscii(szText, length);
        for (size_t i = 0; i < length; ++i)
            wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(szText[i]));
        return wxString(wide, length);
    }
    wxString result = wxString::FromUTF8(szText, length);
    // The input is known not to be empty here, so an empty result means it was not valid UTF-8.
    // The current locale's encoding is tried next, and if that fails too the caller gets an empty
    // string.
    if (result.empty())
    {
        result = wxString(szText, *wxConvCurrent);
        if (result.empty())
            CLog::Error("Failed to decode the string.");
    }
    return result;
}

// Splits a numeric instance suffix off a window ID: "Month.2" gives "Month" and 2. If nothing but
// digits does not follow the last dot, as in "Month.old" or "Month.", the ID stays whole and the
// number is 0. pValue may be null.
void CUtil::SplitWindowID(const wxString& strID, wxString& strResult, int* pValue)
{
    // The check for a character after the dot matters: the digit loop below would accept an empty
    // suffix.
    const size_t dot = strID.rfind('.');
    if (dot != wxString::npos && dot + 1 < strID.length())
    {
        const wxString suffix = strID.Mid(dot + 1);
        bool digits = true;
        for (wxUniChar ch : suffix)
            digits = digits && ch >= '0' && ch <= '9';
        if (digits)
        {
            strResult = strID.Left(dot);
            if (pValue)
                *pValue = LeadingInt(suffix);
            return;
        }
    }
    strResult = strID;
    if (pValue)
        *pValue = 0;
}

// Compares the names without their instance numbers and without regard to case, so "Month.1" and
// "month.2" are equal.
int CUtil::CompareWindowID(const wxString& strID1, const wxString& strID2)
{
    wxString name1, name2;
    SplitWindowID(strID1, name1, nullptr);
    SplitWindowID(strID2, name2, nullptr);
    return name1.CmpNoCase(name2);
}

// Replaces [[target][name]] by the name, or by the target with bKeepLink, and [[target]] by the
// target. The text is changed in place, and the returned reference is the argument itself.
const wxString& CUtil::CleanText(wxString& strText, bool bKeepLink)
{
    // Only a "[[" opens a link; most texts have none.
    if (strText.find(wxS("[[")) == wxString::npos)
        return strText;
    const wxString editWord = _("edit");
    const size_t none = wxString::npos;
    size_t open = none;       // where the open link's "[[" is
    size_t nameMark = none;   // where its last "][" is
    size_t i = 0;
    // Written as i + 1 < length because the text can shrink to nothing on the way, and length() -
    // 1 would then wrap around to a huge number.
    while (i + 1 < strText.length())
    {
        const wxUniChar first = strText[i];
        const wxUniChar second = strText[i + 1];
        if (first == '[' && second == '[')
        {
            // An earlier link that was not closed is forgotten; its "[[" stays as text.
            open = i;
            nameMark = none;
            i += 2;
        }
        else if (open != none && first == ']' && second == '[')
        {
            nameMark = i;
            i += 2;
        }
        else if (open != none && first == ']' && second == ']')
        {
            // The index moves past each bracket pair it finds, so the closing pair always lies
            // beyond the opening one and these lengths cannot go below zero. In "[[a][b]]" open is
            // 0, nameMark 3 and i 6, which gives target "a" and name "b".
            const size_t targetEnd = nameMark != none ? nameMark : i;
            const wxString target = strText.Mid(open + 2, targetEnd - open - 2);
            wxString replacement;
            if (nameMark == none)
                replacement = target;
            else
            {
                const wxString name = strText.Mid(nameMark + 2, i - nameMark - 2);
                // A link whose name starts with the translated word for "edit" leaves an empty
                // replacement, so it disappears even with bKeepLink.
                if (!name.StartsWith(editWord))
                    replacement = bKeepLink ? target : name;
            }
            strText = strText.Left(open) + replacement + strText.Mid(i + 2);
            const size_t end = open + replacement.length();
            // The text around a replacement has moved together, so scanning resumes up to two
            // characters before its end to catch brackets that are now adjacent. The loop still
            // ends, since each replacement removes at least the four outer brackets.
            i = end >= 2 ? end - 2 : 0;
            open = none;
            nameMark = none;
        }
        else
            ++i;
    }
    return strText;
}

// Breaks text into lines of at most wrapPos characters. Within each window it prefers the last
// existing line break, then the last space, which the break replaces, and otherwise cuts the word.
// With width 5, "ab cdefg" becomes "ab" and "cdefg". Each pass consumes at least one character, so
// the loop ends. A width below 1 returns the text unchanged.
wxString CUtil::WrapText(const wxString& strText, int wrapPos)
{
    if (wrapPos < 1)
        return strText;
    const size_t width = static_cast<size_t>(wrapPos);
    wxString result;
    wxString rest = strText;
    while (rest.length() > width)
    {
        const wxString head = rest.Left(width);
        size_t cut = head.rfind('\n');
        if (cut != wxString::npos)
        {
            result += rest.Left(cut + 1);
            rest = rest.Mid(cut + 1);
        }
        else if ((cut = head.rfind(' ')) != wxString::npos)
        {
            result += rest.Left(cut) + "\n";
            rest = rest.Mid(cut + 1);
        }
        else
        {
            result += head + "\n";
            rest = rest.Mid(width);
        }
    }
    return result + rest;
}

// Turns an identifier such as Hotkey_Show_All into "Show All" and looks that up in the
// translations. The catalogue key is built at run time, so changing these replacements also
// changes which entries are found.
wxString CUtil::FixHotkeyString(const wxString& strFunction)
{
    wxString name = strFunction;
    name.Replace("Hotkey_", "");
    name.Replace("_", " ");
    return wxGetTranslation(name);
}

// Accepts either a literal character or a code written as U+ and hexadecimal digits: "U+41" goes
// through 4 to 4 * 16 + 1 = 65, the letter A. "U+" on its own is too short for a code and gives
// the letter U. An empty text gives 0.
wchar_t CUtil::GetFirstChar(wxString strText)
{
    if (strText.empty())
        return 0;
    if (strText.length() >= 3 && strText.StartsWith("U+"))
    {
        unsigned long code = 0;
        for (size_t i = 2; i < strText.length() && wxIsxdigit(strText[i]); ++i)
        {
            if (code > 0x10FFFF)
                break;   // past every character; further digits change nothing useful
            const wxUniChar ch = strText[i];
            const int digit = (ch >= '0' && ch <= '9') ? ch - '0' : (wxTolower(ch) - 'a' + 10);
            code = code * 16 + digit;
        }
        return static_cast<wchar_t>(code);
    }
    return static_cast<wchar_t>(strText[0].GetValue());
}

// Evaluates a month setting and decides whether it is a month number or an offset. A leading sign
// means an offset, and so does a result that is negative or 0. An empty text gives offset 0.
void CUtil::ParseShowMonth(wxString strValue, int& month, bool& absolute)
{
    if (!strValue.empty())
    {
        const bool relative = strValue[0] == '+' || strValue[0] == '-';
        if (strValue[0] == '+')
            strValue.Remove(0, 1);
        strValue = wxString::Format("%d", CMathParser::Evaluate(strValue));
        // Formatting drops the plus sign, so it is put back to keep the value recognizable as an
        // offset in the test below. With "+1" the sign is removed, 1 is evaluated, and "+1" is
        // restored, giving month 1 and absolute false.
        if (relative && !strValue.StartsWith("-"))
            strValue = "+" + strValue;
    }
    month = LeadingInt(strValue);
    absolute = !(month == 0 || strValue.StartsWith("+") || strValue.StartsWith("-"));
}

int CUtil::CaseInsensitiveCompare(wxString* pFirst, wxString* pSecond)
{
    return pFirst->CmpNoCase(*pSecond);
}

void CUtil::DumpLuaStack(lua_State* L)
{
    const int top = lua_gettop(L);
    CLog::DebugArgs("Stack size: %i", top);
    for (int i = 1; i <= top; ++i)
    {
        // Logged as Lua's negative index, counted from the top: with three values, slot 1 is shown
        // as -3 and slot 3 as -1.
        const int index = i - top - 1;
        switch (lua_type(L, i))
        {
        case LUA_TBOOLEAN:
            CLog::DebugArgs("%i - Boolean: %s", index, lua_toboolean(L, i) ? "true" : "false");
            break;
        case LUA_TNUMBER:
            CLog::DebugArgs("%i - Number: %g", index, static_cast<double>(lua_tonumber(L, i)));
            break;
        case LUA_TSTRING:
        {
            size_t size = 0;
            // lua_tolstring would convert a number in place, but this case is reached for strings
            // only, so dumping leaves the stack unchanged. The size is fetched too because Lua
            // strings may contain zero bytes.
            const char* text = lua_tolstring(L, i, &size);
            CLog::DebugArgs("%i - String: %s", index, CForeignText::FromBytes(text, size));
            break;
        }
        default:
            CLog::DebugArgs("%i - Unknown: %hs", index, lua_typename(L, lua_type(L, i)));
            break;
        }
    }
}

// ---- Screen geometry, dialog placement and paths ----------------------------------------

wxString CUtil::GetExecutablePath()
{
    return wxStandardPaths::Get().GetExecutablePath();
}

void CUtil::AddPathSeparator(wxString& strPath)
{
    if (!strPath.EndsWith("/") && !strPath.EndsWith("\\"))
        strPath += "/";
}

// Returns the folder part including its final separator, so a file name can be appended directly:
// "/a/b.txt" gives "/a/". A name without a separator gives an empty string. A slash is looked for
// only when there is no backslash.
wxString CUtil::ExtractPath(wxString strFilePath)
{
    int at = strFilePath.Find('\\', true);
    if (at == wxNOT_FOUND)
        at = strFilePath.Find('/', true);
    return at == wxNOT_FOUND ? wxString() : strFilePath.Left(static_cast<size_t>(at) + 1);
}

wxString CUtil::GetVersionNumber()
{
    wxString version = wxString::Format("%i.%i", TOSKAVELIN_VERSION_MAJOR, TOSKAVELIN_VERSION_MINOR);
    // A patch level of 0 is left out, so 3, 1, 0 reads "3.1" and 3, 1, 2 reads "3.1.2".
    if (TOSKAVELIN_VERSION_PATCH != 0)
        version += wxString::Format(".%i", TOSKAVELIN_VERSION_PATCH);
    return version;
}

// ---- Seed of the stored-password encoding -----------------------------------------------

namespace
{
// Shared by the reader and the writer of the seed file. Raising it would make seeds already stored
// too short, and GetRandomSeed treats a short file as no seed.
const size_t c_SeedLength = 4;
}   // namespace

wxString CUtil::GetRandomSeedPath(const wxString& settingsFolder)
{
    return wxFileName(settingsFolder, "randomseed").GetFullPath();
}

wxMemoryBuffer CUtil::GetRandomSeed(const wxString& settingsFolder)
{
    wxMemoryBuffer seed;
    const int fd = open(GetRandomSeedPath(settingsFolder).fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return seed;
    unsigned char bytes[c_SeedLength];
    size_t got = 0;
    while (got < c_SeedLength)
    {
        const ssize_t n = read(fd, bytes + got, c_SeedLength - got);
        // A signal may interrupt the read before any data arrives, which is no failure, so it is
        // repeated. Other errors and the end of the file leave the loop with what has been read.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    // All or nothing: a missing, unreadable or truncated file gives an empty buffer, never part of
    // a seed.
    if (got == c_SeedLength)
        seed.AppendData(bytes, c_SeedLength);
    return seed;
}

// Overwrites a seed that is already there, so call GetRandomSeed first if an existing one has to
// survive.
wxMemoryBuffer CUtil::CreateRandomSeed(const wxString& settingsFolder)
{
    wxMemoryBuffer seed;
    unsigned char bytes[c_SeedLength];
    if (!CCipher::RandomBytes(bytes, c_SeedLength))
        return seed;

    // Replaced in one step, for the owner only.
    wxString error;
    // The seed is handed out only once it has been stored. Otherwise a caller could encode with a
    // seed that the next start cannot read back.
    if (!CSafeFile::Replace(GetRandomSeedPath(settingsFolder),
                            std::string(reinterpret_cast<const char*>(bytes), c_SeedLength), error))
        return seed;
    seed.AppendData(bytes, c_SeedLength);
    return seed;
}

// ---- Capability flags of calendars ------------------------------------------------------

int CUtil::GetHandlerEventFlags(const CCalendarHandler* pHandler)
{
    if (!pHandler)
        return 0;
    const int flags = CPluginManager::GetBuiltInEventSupportFlags(pHandler->GetPlugin());
    // A read-only calendar loses the write flag, whatever its plugin supports. GetHandlerTaskFlags
    // applies the same rule to tasks.
    return pHandler->IsReadOnly() ? flags & ~SUPPORT_WRITE : flags;
}

int CUtil::GetHandlerTaskFlags(const CCalendarHandler* pHandler)
{
    if (!pHandler)
        return 0;
    const int flags = CPluginManager::GetBuiltInTaskSupportFlags(pHandler->GetPlugin());
    return pHandler->IsReadOnly() ? flags & ~SUPPORT_WRITE : flags;
}

int CUtil::GetHandlerFlags(const CCalendarHandler* pHandler, bool bTodo)
{
    return bTodo ? GetHandlerTaskFlags(pHandler) : GetHandlerEventFlags(pHandler);
}

// Gives what all enabled calendars of an item support together. One read-only calendar among them
// is enough to remove the write flag from the result.
int CUtil::GetHandlerFlags(const CalendarComponent* pComponent)
{
    if (!pComponent || !pComponent->component)
        return 0;
    // Anything other than a VEVENT is judged by the task flags.
    const bool bTodo = icalcomponent_isa(pComponent->component) != ICAL_VEVENT_COMPONENT;
    // Starts with every bit set so that the first AND keeps that calendar's flags as they are.
    // Flags 7 and 5, for instance, combine to 5.
    int flags = ~0;
    bool contributed = false;
    for (const CCalendarHandler* handler : pComponent->handlers)
    {
        if (handler && handler->IsEnabled())
        {
            flags &= GetHandlerFlags(handler, bTodo);
            contributed = true;
        }
    }
    // Without an enabled calendar the loop leaves all bits set, which would claim every
    // capability, so 0 is returned instead.
    return contributed ? flags : 0;
}

