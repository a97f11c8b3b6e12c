#include "Application/Model/Util.h"

#include <algorithm>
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
#include <zlib.h>

#include "Application/Core/base64.h"
#include "Application/Core/Cipher.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/MathParser.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "Application/Settings/ConfigBase.h"

// ---- Value parsing and formatting helpers -----------------------------------------------

wxString CUtil::EncodeForIni(const wxString& text)
{
    return CConfigBase::GroupName(text);   // the settings store's escaping of INI names
}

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
        if (value < 0x80000000LL)
            value = value * 10 + (text[pos].GetValue() - '0');
        ++pos;
    }
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFLL)
        value = 0x7FFFFFFFLL;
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
        if (!result.empty())
            result += separator;
        result += value;
    }
    return result;
}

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
    for (size_t i = 0; i < 4; ++i)
        rgba[i] = i < values.size() ? static_cast<unsigned char>(((values[i] % 256) + 256) % 256) : 255;
}

double CUtil::ToDouble(wxString strValue)
{
    // The locale's number format first; a text with "." then also reads in a locale whose
    // decimal mark is ",", as long as its integer part is 0.
    double value = std::wcstod(strValue.wc_str(), nullptr);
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
    stream << value;
    return wxString::FromUTF8(stream.str());
}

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
    const long long difference = static_cast<long long>(a) - b;
    return difference >= -static_cast<long long>(tolerance) && difference <= tolerance;
}

wxString CUtil::EncodePath(const wxString& strPath)
{
    return wxURI(strPath).BuildURI();
}

wxString CUtil::MakeFileURI(const wxFileName& fileName)
{
    wxString path = fileName.GetFullPath();
    path.Replace("\\", "/");
    return EncodePath("file:" + path);
}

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
    const size_t length = Curl_base64_encode(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen(), &encoded);
    wxString result;
    if (encoded)
        result = wxString::FromAscii(encoded, length);
    std::free(encoded);
    return result;
}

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

wxString CUtil::ComponentAsCompressedText(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent)
        return wxString();
    char* text = icalcomponent_as_ical_string_r(pIcalComponent);
    if (!text)
        return wxString();
    const uLong textLength = static_cast<uLong>(std::strlen(text));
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
    wxString result = wxString::FromUTF8(szText);
    if (result.empty())
    {
        result = wxString(szText, *wxConvCurrent);
        if (result.empty())
            CLog::Error("Failed to decode the string.");
    }
    return result;
}

void CUtil::SplitWindowID(const wxString& strID, wxString& strResult, int* pValue)
{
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

int CUtil::CompareWindowID(const wxString& strID1, const wxString& strID2)
{
    wxString name1, name2;
    SplitWindowID(strID1, name1, nullptr);
    SplitWindowID(strID2, name2, nullptr);
    return name1.CmpNoCase(name2);
}

wxString CUtil::CleanText(wxString& strText, bool bKeepLink)
{
    const wxString editWord = _("edit");
    const size_t none = wxString::npos;
    size_t open = none;       // where the open link's "[[" is
    size_t nameMark = none;   // where its last "][" is
    size_t i = 0;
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
            const size_t targetEnd = nameMark != none ? nameMark : i;
            const wxString target = strText.Mid(open + 2, targetEnd - open - 2);
            wxString replacement;
            if (nameMark == none)
                replacement = target;
            else
            {
                const wxString name = strText.Mid(nameMark + 2, i - nameMark - 2);
                if (!name.StartsWith(editWord))
                    replacement = bKeepLink ? target : name;
            }
            strText = strText.Left(open) + replacement + strText.Mid(i + 2);
            const size_t end = open + replacement.length();
            i = end >= 2 ? end - 2 : 0;
            open = none;
            nameMark = none;
        }
        else
            ++i;
    }
    return strText;
}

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

wxString CUtil::FixHotkeyString(const wxString& strFunction)
{
    wxString name = strFunction;
    name.Replace("Hotkey_", "");
    name.Replace("_", " ");
    return wxGetTranslation(name);
}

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

void CUtil::ParseShowMonth(wxString strValue, int& month, bool& absolute)
{
    if (!strValue.empty())
    {
        const bool relative = strValue[0] == '+' || strValue[0] == '-';
        if (strValue[0] == '+')
            strValue.Remove(0, 1);
        strValue = wxString::Format("%d", CMathParser::Evaluate(strValue));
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
            CLog::DebugArgs("%i - String: %hs", index, lua_tostring(L, i));
            break;
        default:
            CLog::DebugArgs("%i - Unknown: %hs", index, lua_typename(L, lua_type(L, i)));
            break;
        }
    }
}

// ---- iCalendar property helpers ---------------------------------------------------------

namespace
{
// The value of a property rendered as iCalendar text; false when it has none.
bool PropertyText(icalproperty* pProperty, wxString& strValue)
{
    char* text = icalproperty_get_value_as_string_r(pProperty);
    if (!text)
        return false;
    strValue = CUtil::ConvertString(text);
    icalmemory_free_buffer(text);
    return true;
}

icalproperty* NewTextProperty(icalproperty_kind kind, const wxString& strValue)
{
    icalproperty* pProperty = icalproperty_new(kind);
    icalproperty_set_value(pProperty, icalvalue_new_text(strValue.utf8_str().data()));
    return pProperty;
}

// Moves the DATE-TIME value of the first property of the kind by the duration. Missing,
// null, invalid and DATE values stay. On a move, the weekdays (1 Sunday to 7 Saturday) of
// the old and the new value are given back.
bool MoveTime(icalcomponent* pIcalComponent, icalproperty_kind kind, icaldurationtype duration, int& oldWeekday,
              int& newWeekday)
{
    icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, kind);
    if (!pProperty)
        return false;
    icalvalue* pValue = icalproperty_get_value(pProperty);
    if (!pValue || icalvalue_isa(pValue) != ICAL_DATETIME_VALUE)
        return false;
    const icaltimetype before = icalvalue_get_datetime(pValue);
    if (icaltime_is_null_time(before) || !icaltime_is_valid_time(before) || before.is_date)
        return false;
    const icaltimetype after = icaltime_add(before, duration);
    // The value is replaced in the property, so its TZID parameter stays as written even when
    // its zone is not one that libical can look up.
    icalproperty_set_value(pProperty, icalvalue_new_datetime(after));
    oldWeekday = icaltime_day_of_week(before);
    newWeekday = icaltime_day_of_week(after);
    return true;
}
}   // namespace

bool CUtil::HasProperty(icalcomponent* pIcalComponent, icalproperty_kind kind)
{
    return icalcomponent_get_first_property(pIcalComponent, kind) != nullptr;
}

bool CUtil::GetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, wxString& strValue)
{
    icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, kind);
    return pProperty && PropertyText(pProperty, strValue);
}

bool CUtil::GetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, int& iValue)
{
    icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, kind);
    if (!pProperty)
        return false;
    icalvalue* pValue = icalproperty_get_value(pProperty);
    if (!pValue || icalvalue_isa(pValue) != ICAL_INTEGER_VALUE)
        return false;   // a damaged file can give any kind of value
    iValue = icalvalue_get_integer(pValue);
    return true;
}

void CUtil::GetAllProperties(icalcomponent* pIcalComponent, icalproperty_kind kind, wxArrayString& strValues)
{
    strValues.clear();
    for (icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, kind); pProperty;
         pProperty = icalcomponent_get_next_property(pIcalComponent, kind))
    {
        icalvalue* pValue = icalproperty_get_value(pProperty);
        const char* text = pValue && icalvalue_isa(pValue) == ICAL_TEXT_VALUE ? icalvalue_get_text(pValue) : nullptr;
        if (text)
            strValues.Add(ConvertString(text));
    }
}

bool CUtil::GetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, wxDateTime& dtValue,
                        icaltimezone* timezone)
{
    // Only DATE and DATE-TIME values are read: a PERIOD or a damaged value counts as none.
    icaltimetype time;
    if (!CTimeConverter::GetValueTime(icalcomponent_get_first_property(pIcalComponent, kind), time))
        return false;
    dtValue = CTimeConverter::DateTimeFromIcalTime(time, timezone);
    return dtValue.IsValid();
}

void CUtil::GetAllProperties(icalcomponent* pIcalComponent, icalproperty_kind kind, CDateArray& dtValues,
                             icaltimezone* timezone)
{
    dtValues.clear();
    for (icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, kind); pProperty;
         pProperty = icalcomponent_get_next_property(pIcalComponent, kind))
    {
        icaltimetype time;
        if (!CTimeConverter::GetValueTime(pProperty, time))
            continue;
        const wxDateTime value = CTimeConverter::DateTimeFromIcalTime(time, timezone);
        if (value.IsValid())
            dtValues.push_back(value);
    }
}

void CUtil::SetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, wxDateTime* pDateValue, bool bIsDate,
                        icaltimezone* timezone)
{
    RemoveProperty(pIcalComponent, kind);
    if (!pDateValue || !pDateValue->IsValid())
        return;
    icalproperty* pProperty = icalproperty_new(kind);
    if (bIsDate)
        icalproperty_set_value(pProperty, icalvalue_new_date(CTimeConverter::IcalTimeFromDateTime(*pDateValue, true, timezone)));
    else
    {
        icalproperty_set_value(pProperty,
                               icalvalue_new_datetime(CTimeConverter::IcalTimeFromDateTime(*pDateValue, false, timezone)));
        const char* tzid = timezone ? icaltimezone_get_tzid(timezone) : nullptr;
        if (tzid && *tzid)
            icalproperty_add_parameter(pProperty, icalparameter_new_tzid(tzid));
    }
    icalcomponent_add_property(pIcalComponent, pProperty);
}

void CUtil::SetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, const wxString& strValue)
{
    RemoveProperty(pIcalComponent, kind);
    if (strValue.empty())
        return;
    const wxScopedCharBuffer utf8 = strValue.utf8_str();
    icalproperty* pProperty = nullptr;
    if (kind == ICAL_URL_PROPERTY)
        pProperty = icalproperty_new_url(utf8.data());
    else if (kind == ICAL_ATTACH_PROPERTY)
    {
        icalattach* pAttach = icalattach_new_from_url(utf8.data());
        pProperty = icalproperty_new_attach(pAttach);
        icalattach_unref(pAttach);   // the property holds its own reference
    }
    else
        pProperty = NewTextProperty(kind, strValue);
    if (pProperty)
        icalcomponent_add_property(pIcalComponent, pProperty);
}

void CUtil::SetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, int* pIntValue)
{
    RemoveProperty(pIcalComponent, kind);
    if (!pIntValue)
        return;
    icalproperty* pProperty = icalproperty_new(kind);
    icalproperty_set_value(pProperty, icalvalue_new_integer(*pIntValue));
    icalcomponent_add_property(pIcalComponent, pProperty);
}

void CUtil::SetProperty(icalcomponent* pIcalComponent, icalproperty_kind kind, wxArrayString& arrayValues)
{
    RemoveProperty(pIcalComponent, kind);
    for (const wxString& value : arrayValues)
    {
        if (!value.empty())
            icalcomponent_add_property(pIcalComponent, NewTextProperty(kind, value));
    }
}

void CUtil::RemoveProperty(icalcomponent* pIcalComponent, icalproperty_kind kind)
{
    while (icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, kind))
    {
        icalcomponent_remove_property(pIcalComponent, pProperty);
        icalproperty_free(pProperty);
    }
}

icalproperty* CUtil::GetFirstXProperty(icalcomponent* pIcalComponent, const char* pPropertyName)
{
    for (icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, ICAL_X_PROPERTY); pProperty;
         pProperty = icalcomponent_get_next_property(pIcalComponent, ICAL_X_PROPERTY))
    {
        const char* name = icalproperty_get_x_name(pProperty);
        if (name && std::strcmp(name, pPropertyName) == 0)
            return pProperty;
    }
    return nullptr;
}

wxString CUtil::GetXProperty(icalcomponent* pIcalComponent, const char* szProperty)
{
    icalproperty* pProperty = GetFirstXProperty(pIcalComponent, szProperty);
    icalvalue* pValue = pProperty ? icalproperty_get_value(pProperty) : nullptr;
    if (!pValue)
        return wxString();
    // A parsed X- property usually holds an X value; one written with VALUE=TEXT a text.
    const char* text = icalvalue_isa(pValue) == ICAL_TEXT_VALUE ? icalvalue_get_text(pValue) : icalvalue_get_x(pValue);
    if (text)
        return ConvertString(text);
    wxString rendered;
    return PropertyText(pProperty, rendered) ? rendered : wxString();
}

void CUtil::SetXProperty(icalcomponent* pIcalComponent, const char* szProperty, const wxString& strValue)
{
    RemoveXProperty(pIcalComponent, szProperty);
    icalproperty* pProperty = icalproperty_new_x(strValue.utf8_str().data());
    icalproperty_set_x_name(pProperty, szProperty);
    icalcomponent_add_property(pIcalComponent, pProperty);
}

void CUtil::RemoveXProperty(icalcomponent* pIcalComponent, const char* szProperty)
{
    // Collected first: removing while walking would move the component's own iterator.
    std::vector<icalproperty*> matches;
    for (icalproperty* pProperty = icalcomponent_get_first_property(pIcalComponent, ICAL_X_PROPERTY); pProperty;
         pProperty = icalcomponent_get_next_property(pIcalComponent, ICAL_X_PROPERTY))
    {
        const char* name = icalproperty_get_x_name(pProperty);
        if (name && std::strcmp(name, szProperty) == 0)
            matches.push_back(pProperty);
    }
    for (icalproperty* pProperty : matches)
    {
        icalcomponent_remove_property(pIcalComponent, pProperty);
        icalproperty_free(pProperty);
    }
}

bool CUtil::TestProperty(icalproperty* pProperty)
{
    wxString text;
    return pProperty && PropertyText(pProperty, text) && !text.empty();
}

wxString CUtil::GetGUID(icalcomponent* pIcalComponent)
{
    wxString guid;
    if (!GetProperty(pIcalComponent, ICAL_UID_PROPERTY, guid))
        return wxString();
    return guid;
}

wxString CUtil::CreateGUID()
{
    uuid_t* pUuid = nullptr;
    if (uuid_create(&pUuid) != UUID_RC_OK)
    {
        CLog::Error("Failed to create a UUID object.");
        return wxString();
    }
    void* data = nullptr;
    size_t length = 0;
    const bool made = uuid_make(pUuid, UUID_MAKE_V1) == UUID_RC_OK &&
                      uuid_export(pUuid, UUID_FMT_BIN, &data, &length) == UUID_RC_OK && data &&
                      length == UUID_LEN_BIN;
    uuid_destroy(pUuid);
    wxString guid;
    if (made)
    {
        const unsigned char* b = static_cast<const unsigned char*>(data);
        guid.Printf("%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2], b[3],
                    b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    }
    else
        CLog::Error("Failed to make a time-based UUID.");
    std::free(data);
    return guid;
}

wxString CUtil::GetBriefText(icalcomponent* pIcalComponent, bool bForMenu, bool bStripLinks)
{
    if (!pIcalComponent)
        return wxString();
    wxString text = ConvertString(icalcomponent_get_summary(pIcalComponent));
    bool limit = bForMenu;
    if (text.empty())
    {
        text = ConvertString(icalcomponent_get_description(pIcalComponent));
        limit = true;
    }
    if (bStripLinks)
        CleanText(text, false);
    if (limit && text.length() > 100)
        text = text.Left(97) + "...";
    if (bForMenu)
        text.Replace("&", "&&");
    return text;
}

bool CUtil::IsReadOnly(icalcomponent* pIcalComponent, wxWindow* pParent, bool bSilent)
{
    (void)pParent;
    if (!pIcalComponent)
        return false;
    // Any value marks the item: sources write "1", but a mark with another value must not make a
    // protected item writable.
    if (!GetFirstXProperty(pIcalComponent, "X-TOSKAVELIN-READONLY"))
        return false;
    if (!bSilent)
    {
        const bool isEvent = icalcomponent_isa(pIcalComponent) == ICAL_VEVENT_COMPONENT;
        const wxString title = isEvent ? _("This is a read only event.") : _("This is a read only task.");
        const wxString message = isEvent ? _("It's not possible to edit this event with Toskavelin.")
                                         : _("It's not possible to edit this task with Toskavelin.");
        CLog::DebugArgs("CDialogMessage::Warning: dialogs are not built yet (%s %s)", title, message);
    }
    return true;
}

void CUtil::AddTimeOffset(icalcomponent* pIcalComponent, int offset)
{
    const icaldurationtype duration = icaldurationtype_from_int(offset * 60);
    const bool isEvent = icalcomponent_isa(pIcalComponent) == ICAL_VEVENT_COMPONENT;
    int shift = 0;
    int oldWeekday = 0;
    int newWeekday = 0;

    if (MoveTime(pIcalComponent, ICAL_DTSTART_PROPERTY, duration, oldWeekday, newWeekday) && isEvent)
        shift = (newWeekday - oldWeekday + 7) % 7;
    if (isEvent)
        (void)MoveTime(pIcalComponent, ICAL_DTEND_PROPERTY, duration, oldWeekday, newWeekday);
    else if (MoveTime(pIcalComponent, ICAL_DUE_PROPERTY, duration, oldWeekday, newWeekday))
        shift = (newWeekday - oldWeekday + 7) % 7;
    if (shift == 0)
        return;

    // Plain weekdays follow the start across midnight; positioned ones (2MO, -1FR) stay.
    for (icalproperty* pRule = icalcomponent_get_first_property(pIcalComponent, ICAL_RRULE_PROPERTY); pRule;
         pRule = icalcomponent_get_next_property(pIcalComponent, ICAL_RRULE_PROPERTY))
    {
        icalrecurrencetype rule = icalproperty_get_rrule(pRule);
        bool changed = false;
        for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        {
            if (icalrecurrencetype_day_position(rule.by_day[i]) != 0)
                continue;
            const int weekday = icalrecurrencetype_day_day_of_week(rule.by_day[i]);
            rule.by_day[i] = static_cast<short>(((weekday - 1 + shift) % 7) + 1);
            changed = true;
        }
        if (changed)
            icalproperty_set_rrule(pRule, rule);
    }
}

void CUtil::DumpEvent(icalcomponent* pIcalComponent)
{
    char* text = icalcomponent_as_ical_string_r(pIcalComponent);
    if (!text)
        return;
    CLog::Debug(ConvertString(text));
    icalmemory_free_buffer(text);
}

bool CUtil::IsUTC(icaltimezone* zone)
{
    if (!zone)
        return false;
    if (zone == icaltimezone_get_utc_timezone())
        return true;
    const char* tzid = icaltimezone_get_tzid(zone);
    return tzid && strcasecmp(tzid, "UTC") == 0;
}

int CUtil::GetTruncatedJDN(int day, int mon, int year)
{
    const bool early = mon < 2;   // January and February count with the year before
    const int y = year + 4800 - (early ? 1 : 0);
    const int m = early ? mon + 10 : mon - 2;
    return (y / 100) * 146097 / 4 + (y % 100) * 1461 / 4 + (m * 153 + 2) / 5 + day - 32046;
}

// ---- Date and time text -----------------------------------------------------------------

namespace
{
// The "%p" texts of the locale for a morning and an afternoon hour.
wxString DesignatorText(int hour)
{
    const time_t now = static_cast<time_t>(CClock::NowSeconds());
    struct tm local;
    localtime_r(&now, &local);
    local.tm_hour = hour;
    wchar_t buffer[64];
    const size_t length = wcsftime(buffer, 64, L"%p", &local);
    return wxString(buffer, length);
}

bool ContainsAny(const wxString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
    {
        if (text.Contains(word))
            return true;
    }
    return false;
}

// wxDateTime::Format on the formats' own terms; an empty text (and an error line) on failure.
wxString FormatWith(const wxDateTime& time, const wxString& format)
{
    if (!time.IsValid())
        return wxString();
    const wxString safe = CUtil::EncodeDateString(format);
    try
    {
        return time.Format(safe);
    }
    catch (...)
    {
        CLog::ErrorArgs("wxDateTime::Format() crashed. Format: %s", safe);
        return wxString();
    }
}

bool IsDefaultFormat(const wxString& format)
{
    return format.empty() || format == "Default" || format == _("Default");
}

// A date that exists, at the given time of day; invalid otherwise (never a toolkit assert).
wxDateTime MakeDate(int day, int month, int year, int hour = 0, int minute = 0, int second = 0)
{
    if (month < 1 || month > 12 || day < 1 ||
        day > static_cast<int>(wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year)))
        return wxDateTime();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

// The same moment in another year; 29 February becomes the 28th in a common year.
wxDateTime WithYear(const wxDateTime& dt, int year)
{
    wxDateTime::Tm tm = dt.GetTm();
    const int days = wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(tm.mon), year);
    return MakeDate(std::min<int>(tm.mday, days), tm.mon + 1, year, tm.hour, tm.min, tm.sec);
}

wxString CountWithUnit(int count, const char* singular, const char* plural)
{
    return wxString::Format("%i %s", count, count == 1 ? wxGetTranslation(singular) : wxGetTranslation(plural));
}
}

CUtil::DateTextSettings& CUtil::GetDateTextSettings()
{
    static DateTextSettings settings;
    return settings;
}

void CUtil::LoadDateTextSettings(const CConfig& config)
{
    DateTextSettings& settings = GetDateTextSettings();
    settings.timeFormat = config.TimeFormat;
    settings.dateFormat = config.DateFormat;
    settings.useTodayAndTomorrow = config.UseTodayAndTomorrow;
    settings.weekendDays = config.WeekendDays.Get(wxString(), wxString());
    settings.addYearsForCategories = config.AddYearsForCategories;
    settings.addYearsCategoryList = config.AddYearsCategoryList;
}

void CUtil::ParseTime(wxDateTime& time, const wxString& strTime)
{
    if (!time.IsValid())
        return;
    const wxString am = DesignatorText(0);
    const wxString pm = DesignatorText(13);

    int value = 0;
    int digits = 0;
    for (wxUniChar c : strTime)
    {
        if (c >= '0' && c <= '9' && digits < 4)
        {
            value = value * 10 + static_cast<int>(c.GetValue() - '0');
            ++digits;
        }
    }
    int hour = value;
    int minute = 0;
    if (digits > 2 || value > 23)
    {
        hour = value / 100;
        minute = value % 100;
    }

    enum { NEITHER, MORNING, AFTERNOON } half = NEITHER;
    if (!am.empty() && strTime.Contains(am))
        half = MORNING;
    else if (!pm.empty() && strTime.Contains(pm))
        half = AFTERNOON;
    else if (ContainsAny(strTime, {"am", "AM"}))
        half = MORNING;
    else if (ContainsAny(strTime, {"pm", "PM"}))
        half = AFTERNOON;
    else if (ContainsAny(strTime, {"a.m", "A.M"}))
        half = MORNING;
    else if (ContainsAny(strTime, {"p.m", "P.M"}))
        half = AFTERNOON;
    if (half == MORNING && hour == 12)
        hour = 0;
    else if (half == AFTERNOON && hour <= 11)
        hour += 12;

    time.SetHour(static_cast<wxDateTime::wxDateTime_t>(std::min(hour, 23)));
    time.SetMinute(static_cast<wxDateTime::wxDateTime_t>(std::min(minute, 59)));
}

void CUtil::ParseDate(wxDateTime& dtTarget, const wxString& strDate)
{
    static const char* pattern =
        "[0-9]{1,2}[/.-][0-9]{1,2}([/.-][0-9]{0,4})?"
        "|(^| )(today|tomorrow)([., ]|$)"
        "|(^| )(monday|mon|tuesday|tue|wednesday|wed|thursday|thu|friday|fri|saturday|sat)([., ]|$)"
        "|(^| )(sunday|sun)( |$)";
    wxRegEx expression(pattern, wxRE_ADVANCED | wxRE_ICASE);
    if (!expression.IsValid() || !expression.Matches(strDate))
        return;
    wxString found = expression.GetMatch(strDate, 0);
    found.Trim(true).Trim(false);
    if (found.EndsWith(".") || found.EndsWith(","))
        found.RemoveLast();

    wxDateTime today = CClock::Now();
    today.ResetTime();
    dtTarget = today;

    static const char* weekdays[][2] = {{"sun", "sunday"},   {"mon", "monday"}, {"tue", "tuesday"},
                                        {"wed", "wednesday"}, {"thu", "thursday"}, {"fri", "friday"},
                                        {"sat", "saturday"}};
    if (found.IsSameAs("today", false))
        return;
    if (found.IsSameAs("tomorrow", false))
    {
        AddDays(dtTarget, 1);
        return;
    }
    for (int n = 0; n < 7; ++n)
    {
        if (found.IsSameAs(weekdays[n][0], false) || found.IsSameAs(weekdays[n][1], false))
        {
            AddDays(dtTarget, (7 + n - static_cast<int>(today.GetWeekDay())) % 7);
            return;
        }
    }

    // A numeric date: day, month, year; month first when written with "/".
    wxArrayString numbers = wxStringTokenize(found, "/.-", wxTOKEN_RET_EMPTY_ALL);
    long first = 0, second = 0, year = today.GetYear();
    numbers[0].ToLong(&first);
    if (numbers.size() > 1)
        numbers[1].ToLong(&second);
    const bool yearGiven = numbers.size() > 2 && !numbers[2].empty() && numbers[2].ToLong(&year);
    const bool monthFirst = found.Contains("/");
    const long day = monthFirst ? second : first;
    const long month = monthFirst ? first : second;
    dtTarget = MakeDate(static_cast<int>(day), static_cast<int>(month), static_cast<int>(year));
    if (dtTarget.IsValid() && !yearGiven && dtTarget < today)
        dtTarget = WithYear(dtTarget, dtTarget.GetYear() + 1);
}

wxString CUtil::FormatTime(const wxDateTime& time)
{
    const wxString& format = GetDateTextSettings().timeFormat;
    return FormatWith(time, IsDefaultFormat(format) ? wxString("%#H:%M") : format);
}

wxString CUtil::FormatDate(const wxDateTime& time, bool showTodayAndTomorrow)
{
    if (showTodayAndTomorrow && GetDateTextSettings().useTodayAndTomorrow && time.IsValid())
    {
        wxDateTime today = CClock::Now();
        today.ResetTime();
        if (time.IsSameDate(today))
            return _("today");
        if (time.IsSameDate(today + wxDateSpan::Day()))
            return _("tomorrow");
        if (time.IsSameDate(today - wxDateSpan::Day()))
            return _("yesterday");
    }
    const wxString& format = GetDateTextSettings().dateFormat;
    return FormatWith(time, IsDefaultFormat(format) ? wxString("%x") : format);
}

wxString CUtil::EncodeDateString(const wxString& strText)
{
    static const wxString codes = "aAbBcdHIjmMpPSUwWxXyYzZ%#";
    wxString result;
    for (size_t i = 0; i < strText.length(); ++i)
    {
        const wxUniChar c = strText[i];
        if (c != '%')
        {
            result += c;
            continue;
        }
        if (i + 1 >= strText.length() || codes.Find(strText[i + 1]) == wxNOT_FOUND)
        {
            result += "%%";
            continue;
        }
        // glibc reads "#" as "swap case"; "-" is its "no leading zero".
        result += strText[i + 1] == '#' ? wxString("%-") : wxString('%') + strText[i + 1];
        ++i;
    }
    for (const char* own : {"%%D", "%%HS", "%%HE", "%%HF"})
        result.Replace(own, "");
    return result.empty() ? wxString(" ") : result;
}

wxString CUtil::GetMonthName(int iMonth, bool bAbbrev)
{
    static const char* full[] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
    static const char* shortNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (iMonth < 1 || iMonth > 12)
        return wxString();
    return wxGetTranslation(bAbbrev ? shortNames[iMonth - 1] : full[iMonth - 1]);
}

wxString CUtil::GetWeekdayName(int iWeekday, bool bAbbrev, bool bFirstLetter, bool bTranslate)
{
    static const char* full[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* shortNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (iWeekday < 0 || iWeekday > 6)
        return wxString();
    wxString name = bAbbrev ? shortNames[iWeekday] : full[iWeekday];
    if (bTranslate)
        name = wxGetTranslation(name);
    return bFirstLetter ? name.Left(1) : name;
}

bool CUtil::IsWeekend(int weekday)
{
    return weekday >= 0 && weekday < 31 && ((GetDateTextSettings().weekendDays >> weekday) & 1) != 0;
}

bool CUtil::IsWeekend(const wxDateTime& dtDay)
{
    if (!dtDay.IsValid())
        return false;
    if (IsWeekend(static_cast<int>(dtDay.GetWeekDay())))
        return true;
    return dtDay.GetWeekDay() == wxDateTime::Sat && IsWeekend(7) && dtDay.GetDay() >= 8 && dtDay.GetDay() <= 14;
}

wxString& CUtil::ReplaceKeywords(wxString& strText, wxDateTime dtStart)
{
    if (!dtStart.IsValid())
        dtStart = CClock::Now();
    size_t position = 0;
    while (position < strText.length())
    {
        const size_t open = strText.find('[', position);
        if (open == wxString::npos)
            break;
        const size_t close = strText.find(']', open + 1);
        if (close == wxString::npos)
            break;
        const size_t reopen = strText.find('[', open + 1);
        if (reopen != wxString::npos && reopen < close)
        {
            position = reopen;   // a "[" before the "]" starts the keyword anew
            continue;
        }
        const wxString content = strText.Mid(open + 1, close - open - 1);
        wxDateTime reference = CClock::Now();
        const int equals = content.Find('=');
        if (equals != wxNOT_FOUND)
            reference = ExtractDate(content.Mid(equals + 1), dtStart);
        const int days = CCalendarManager::DifferenceInDays(dtStart, reference);
        const wxString keyword = content.Lower();
        int number = 0;
        if (keyword.StartsWith("days"))
            number = std::abs(days);
        else if (keyword.StartsWith("weeks"))
            number = std::abs(days / 7);
        else if (keyword.StartsWith("months"))
            number = std::abs((reference.GetYear() - dtStart.GetYear()) * 12 +
                              (static_cast<int>(reference.GetMonth()) - static_cast<int>(dtStart.GetMonth())));
        else if (keyword.StartsWith("years"))
            number = std::abs(reference.GetYear() - dtStart.GetYear());
        else
        {
            position = close + 1;
            continue;
        }
        const wxString replacement = wxString::Format("%i", number);
        strText.replace(open, close - open + 1, replacement);
        position = open + replacement.length();
    }
    return strText;
}

wxDateTime CUtil::ExtractDate(wxString strDate, const wxDateTime& dt)
{
    if (strDate.length() >= 2 && strDate.StartsWith("="))
        strDate.Remove(0, 1);
    if (!dt.IsValid())
        return dt;
    const wxDateTime now = CClock::Now();
    if (strDate.length() == 4)
    {
        long year = dt.GetYear();
        if (strDate == "YYYY")
            year = now.GetYear();
        else if (!strDate.ToLong(&year))
            year = dt.GetYear();
        const wxDateTime result = WithYear(dt, static_cast<int>(year));
        return result.IsValid() ? result : dt;
    }
    if (strDate.length() != 8)
        return dt;

    const wxString yearText = strDate.Mid(0, 4), monthText = strDate.Mid(4, 2), dayText = strDate.Mid(6, 2);
    const bool yearPlaceholder = yearText == "YYYY";
    const bool monthPlaceholder = monthText == "MM";
    long year = 0, month = 0, day = 0;
    if (yearPlaceholder)
        year = now.GetYear();
    else if (!yearText.ToLong(&year))
        year = 0;
    if (monthPlaceholder)
        month = now.GetMonth() + 1;
    else if (!monthText.ToLong(&month))
        month = 0;
    if (dayText == "DD")
        day = now.GetDay();
    else if (!dayText.ToLong(&day))
        day = 0;
    wxDateTime result = MakeDate(static_cast<int>(day), static_cast<int>(month), static_cast<int>(year), 12);
    // A day the month does not have (31 April) counts as malformed too.
    if (day < 1 || day > 31 || month < 1 || month > 12 || year <= 0 || !result.IsValid())
    {
        CLog::Warning("Incorrect date format (YYYYMMDD): " + strDate);
        return dt;
    }
    if ((monthPlaceholder || yearPlaceholder) && result < now)
    {
        if (yearPlaceholder)
            result = WithYear(result, result.GetYear() + 1);
        else
            result += wxDateSpan::Month();
    }
    return result;
}

wxString CUtil::FormatMinutesToString(int value, bool withCurrent)
{
    wxArrayString parts;
    if (value == 0)
        parts.Add(CountWithUnit(0, "minute", "minutes"));
    else if (value > 0)
    {
        const int days = value / 1440, hours = (value / 60) % 24, minutes = value % 60;
        if (days > 0)
            parts.Add(CountWithUnit(days, "day", "days"));
        if (hours > 0)
            parts.Add(CountWithUnit(hours, "hour", "hours"));
        if (minutes > 0)
            parts.Add(CountWithUnit(minutes, "minute", "minutes"));
    }
    wxString text = wxJoin(parts, ' ', 0);
    if (withCurrent)
    {
        const wxDateTime now = CClock::Now();
        const wxDateTime then = now + wxTimeSpan::Minutes(value);
        text += " (";
        text += then.IsSameDate(now) ? FormatTime(then) : FormatDate(then, false) + " " + FormatTime(then);
        text += ")";
    }
    return text;
}

wxString CUtil::GetOrdinalNumber(int number)
{
    const wxString numberText = wxString::Format("%i", number);
    const wxArrayString exceptions = wxStringTokenize(_("11th;12th;13th;1st;2nd;3rd"), ";", wxTOKEN_STRTOK);
    for (const wxString& exception : exceptions)
    {
        wxString digits;
        for (wxUniChar c : exception)
        {
            if (c >= '0' && c <= '9')
                digits += c;
        }
        if (!digits.empty() && numberText.length() >= digits.length() && numberText.EndsWith(digits))
        {
            wxString result = exception;
            result.Replace(digits, numberText, false);
            return result;
        }
    }
    return wxString::Format(_("%ith"), number);
}

wxString CUtil::GetYearsFromStart(icalcomponent* pIcalComponent, const wxArrayString& calendarVisualCategories,
                                  icaltimezone* displayZone, const wxDateTime& dtTarget)
{
    if (!pIcalComponent || !dtTarget.IsValid())
        return wxString();
    const DateTextSettings& settings = GetDateTextSettings();
    CStringSet entries, translated;
    for (const wxString& entry : wxStringTokenize(settings.addYearsCategoryList, ";", wxTOKEN_STRTOK))
    {
        entries.insert(entry.Lower());
        translated.insert(wxGetTranslation(entry).Lower());
    }

    bool qualifies = false;
    for (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_CATEGORIES_PROPERTY);
         property && !qualifies; property = icalcomponent_get_next_property(pIcalComponent, ICAL_CATEGORIES_PROPERTY))
    {
        icalvalue* value = icalproperty_get_value(property);
        const char* text = value ? icalvalue_get_text(value) : nullptr;
        if (!text)
            continue;
        const wxString category = wxString::FromUTF8(text).Lower();
        qualifies = entries.count(category) > 0 || translated.count(category) > 0;
    }
    for (size_t i = 0; i < calendarVisualCategories.size() && !qualifies; ++i)
        qualifies = entries.count(calendarVisualCategories[i].Lower()) > 0;
    if (!qualifies)
        return wxString();

    const icaltimetype start = icalcomponent_get_dtstart(pIcalComponent);
    if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start))
        return wxString();
    const wxDateTime dtStart = CTimeConverter::DateTimeFromIcalTime(start, displayZone);
    if (!dtStart.IsValid())
        return wxString();
    const long years = ((dtTarget - dtStart).GetDays() + 100) / 365;
    if (years < 1)
        return wxString();
    if (settings.addYearsForCategories == 1)
        return wxString::Format(" (%s)", GetOrdinalNumber(static_cast<int>(years)));
    return wxString::Format(" (%i)", static_cast<int>(years));
}

wxString CUtil::GetYearsFromStart(CalendarComponent* pComponent, const wxDateTime& dtTarget)
{
    if (!pComponent)
        return wxString();
    wxArrayString visualCategories;
    for (const CCalendarHandler* handler : pComponent->handlers)
    {
        if (handler)
            visualCategories.Add(handler->GetVisualCategory());
    }
    return GetYearsFromStart(pComponent->component, visualCategories, CTimeConverter::FindTimeZone(pComponent),
                             dtTarget);
}

wxDateTime& CUtil::ResetTime(wxDateTime& dt)
{
    if (dt.IsValid())
        dt.ResetTime();
    return dt;
}

wxDateTime& CUtil::AddDays(wxDateTime& date, int iDays)
{
    if (!date.IsValid())
        return date;
    const int hour = date.GetHour();
    date.Add(wxDateSpan::Days(iDays));
    if (date.GetHour() != hour)
    {
        // A daylight-saving change at that hour moved the clock: bring the date onto the day
        // it was moved to.
        CLog::DateTime(LOG_DEBUG, "CUtil::AddDays: DST problem. ", date, false);
        date.Add(wxTimeSpan::Hours(2));
    }
    return date;
}

// ---- Screen geometry, dialog placement and paths ----------------------------------------

wxString CUtil::GetExecutablePath()
{
    return wxStandardPaths::Get().GetExecutablePath();
}

// ---- Seed of the stored-password encoding -----------------------------------------------

namespace
{
const size_t c_SeedLength = 4;

// Writes all of the bytes; false on any failure.
bool WriteAll(int fd, const unsigned char* bytes, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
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
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got == c_SeedLength)
        seed.AppendData(bytes, c_SeedLength);
    return seed;
}

wxMemoryBuffer CUtil::CreateRandomSeed(const wxString& settingsFolder)
{
    wxMemoryBuffer seed;
    unsigned char bytes[c_SeedLength];
    if (!CCipher::RandomBytes(bytes, c_SeedLength))
        return seed;

    const wxString path = GetRandomSeedPath(settingsFolder);
    // mkstemp makes the file with mode 0600 and never opens an existing one.
    wxCharBuffer temp = (path + ".XXXXXX").fn_str();
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return seed;
    bool written = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, bytes, c_SeedLength) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (!written || rename(temp.data(), path.fn_str()) != 0)
    {
        unlink(temp.data());
        return seed;
    }
    seed.AppendData(bytes, c_SeedLength);
    return seed;
}

// ---- Capability flags of calendars ------------------------------------------------------

int CUtil::GetHandlerEventFlags(const CCalendarHandler* pHandler)
{
    if (!pHandler)
        return 0;
    const int flags = CPluginManager::GetBuiltInEventSupportFlags(pHandler->GetPlugin());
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

int CUtil::GetHandlerFlags(const CalendarComponent* pComponent)
{
    if (!pComponent || !pComponent->component)
        return 0;
    const bool bTodo = icalcomponent_isa(pComponent->component) != ICAL_VEVENT_COMPONENT;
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
    return contributed ? flags : 0;
}
