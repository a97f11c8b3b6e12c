/*
 * Wraps one nlohmann JSON value and reads JSON text more tolerantly than that library's parser.
 * Text goes through Normalise, which rewrites the tolerated forms, and then to the strict parser;
 * a failure gives a JSON null and, if asked for, an error line. The value sits behind a pointer
 * that the constructors fill and assignments keep filled, so the methods use it without a null
 * test. Members and items are handed out as copies, so changing one leaves its parent as it was.
 */
#include "Plugins/Common/JSONValue.h"

#include <cctype>
#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace
{

// Sign, point and letters together keep a number such as -1.5e+3 in one word, so no comma is put
// inside it. The cast is needed because isalnum is undefined for negative char values.
bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '+' || c == '-' || c == '.';
}

bool StartsValue(char c)
{
    return c == '"' || c == '{' || c == '[' || IsWordChar(c);
}

// Turns the tolerated forms into strict JSON: comments become blanks, bare words that are
// true, false or null in another letter case are lowered, raw line breaks and tabs inside
// strings are escaped, and a comma goes between two values that follow each other without one.
// Line numbers stay as they were (a comment keeps its line breaks).
std::string Normalise(const std::string& in)
{
    std::string out;
    out.reserve(in.size() + 16);
    bool afterValue = false;   // the last thing outside strings and blanks ended a value
    size_t i = 0;
    const size_t n = in.size();
    while (i < n)
    {
        const char c = in[i];
        if (c == '/' && i + 1 < n && in[i + 1] == '/')
        {
            while (i < n && in[i] != '\n')
            {
                out += ' ';
                ++i;
            }
            continue;
        }
        if (c == '/' && i + 1 < n && in[i + 1] == '*')
        {
            out += "  ";
            i += 2;
            // A comment that is never closed runs to the end of the text.
            while (i < n && !(in[i] == '*' && i + 1 < n && in[i + 1] == '/'))
            {
                out += in[i] == '\n' ? '\n' : ' ';
                ++i;
            }
            if (i < n)
            {
                out += "  ";
                i += 2;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        {
            out += c;
            ++i;
            continue;
        }
        // {"a":1 "b":2} becomes {"a":1 ,"b":2}: the 1 sets afterValue, the blank keeps it, and the
        // quote of "b" starts a value. After the name "a" comes a colon, which starts none, so no
        // comma goes there.
        if (afterValue && StartsValue(c))
            out += ',';
        if (c == '"')
        {
            out += c;
            ++i;
            while (i < n && in[i] != '"')
            {
                // A backslash is copied together with its follower, so an escaped quote does not
                // end the string and an escaped backslash does not escape the quote after it.
                if (in[i] == '\\' && i + 1 < n)
                {
                    out += in[i];
                    out += in[i + 1];
                    i += 2;
                    continue;
                }
                if (in[i] == '\n')
                    out += "\\n";
                else if (in[i] == '\r')
                    out += "\\r";
                else if (in[i] == '\t')
                    out += "\\t";
                else
                    out += in[i];
                ++i;
            }
            // A string that is never closed gets no quote added, so the strict parser still
            // reports it.
            if (i < n)
            {
                out += '"';
                ++i;
            }
            afterValue = true;
            continue;
        }
        if (IsWordChar(c))
        {
            size_t end = i;
            while (end < n && IsWordChar(in[end]))
                ++end;
            std::string word = in.substr(i, end - i);
            std::string lower;
            for (char w : word)
                lower += static_cast<char>(std::tolower(static_cast<unsigned char>(w)));
            // TRUE becomes true, while any other word passes unchanged, so an unquoted name still
            // fails in the strict parser.
            out += (lower == "true" || lower == "false" || lower == "null") ? lower : word;
            i = end;
            afterValue = true;
            continue;
        }
        out += c;
        ++i;
        // Only a closing bracket ends a value here. A comma, colon or opening bracket clears the
        // flag, so no second comma is added after one already there.
        afterValue = c == '}' || c == ']';
    }
    return out;
}

}   // namespace

CJSONValue::CJSONValue() : m_Value(std::make_unique<Json>()) {}
CJSONValue::CJSONValue(const wxString& text) : m_Value(std::make_unique<Json>(std::string(text.utf8_str()))) {}
CJSONValue::CJSONValue(const char* text) : m_Value(std::make_unique<Json>(std::string(text ? text : ""))) {}
CJSONValue::CJSONValue(long long number) : m_Value(std::make_unique<Json>(number)) {}
CJSONValue::CJSONValue(int number) : m_Value(std::make_unique<Json>(number)) {}
CJSONValue::CJSONValue(double number) : m_Value(std::make_unique<Json>(number)) {}
CJSONValue::CJSONValue(bool value) : m_Value(std::make_unique<Json>(value)) {}
CJSONValue::CJSONValue(Json&& value) : m_Value(std::make_unique<Json>(std::move(value))) {}
CJSONValue::~CJSONValue() = default;
CJSONValue::CJSONValue(const CJSONValue& other) : m_Value(std::make_unique<Json>(*other.m_Value)) {}
// The new value starts as JSON null and is swapped, so the moved-from object holds a null and can
// still be used. Because of noexcept, a failed allocation here ends the program.
CJSONValue::CJSONValue(CJSONValue&& other) noexcept : m_Value(std::make_unique<Json>())
{
    m_Value.swap(other.m_Value);
}

CJSONValue& CJSONValue::operator=(const CJSONValue& other)
{
    if (this != &other)
        *m_Value = *other.m_Value;
    return *this;
}

CJSONValue& CJSONValue::operator=(CJSONValue&& other) noexcept
{
    // The other object receives this one's former value, which lives on until that object is
    // destroyed or assigned.
    m_Value.swap(other.m_Value);
    return *this;
}

CJSONValue CJSONValue::NewArray()
{
    return CJSONValue(Json::array());
}

CJSONValue CJSONValue::NewObject()
{
    return CJSONValue(Json::object());
}

// The text "null" and a failed parse both give a JSON null; only the errors tell them apart.
CJSONValue CJSONValue::Parse(const std::string& utf8, wxArrayString* errors)
{
    if (errors)
        errors->Clear();
    // The strict reader stops at the first fault; its message names the place.
    try
    {
        return CJSONValue(Json::parse(Normalise(utf8)));
    }
    catch (const Json::exception& e)
    {
        if (errors)
        {
            // The reader quotes what it read last, which may be a token cut off in a reply: the
            // place of the fault is all the log gets.
            std::string text = e.what();
            const std::string quote = "; last read: '";
            const size_t read = text.find(quote);
            if (read != std::string::npos)
            {
                // In "bad; last read: 'abc'; expected end" read is 3 and expected is 20, the
                // closing quote, so 18 characters go and "bad; expected end" remains. The search
                // runs from the back because the quoted text might contain the same words. Without
                // an expected part, everything from read on is cut.
                const size_t expected = text.rfind("'; expected ");
                text.erase(read, expected != std::string::npos && expected >= read + quote.size() - 1
                                     ? expected + 1 - read
                                     : std::string::npos);
            }
            errors->Add(wxString::FromUTF8(text));
        }
    }
    return CJSONValue();
}

CJSONValue CJSONValue::Parse(const wxString& text, wxArrayString* errors)
{
    return Parse(std::string(text.utf8_str()), errors);
}

CJSONValue::Type CJSONValue::GetType() const
{
    switch (m_Value->type())
    {
    case Json::value_t::boolean: return TYPE_BOOL;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return TYPE_NUMBER;
    case Json::value_t::string: return TYPE_STRING;
    case Json::value_t::array: return TYPE_ARRAY;
    case Json::value_t::object: return TYPE_OBJECT;
    default: return TYPE_NULL;
    }
}

bool CJSONValue::HasMember(const wxString& name) const
{
    return m_Value->is_object() && m_Value->contains(std::string(name.utf8_str()));
}

CJSONValue CJSONValue::Member(const wxString& name) const
{
    if (!m_Value->is_object())
        return CJSONValue();
    const auto it = m_Value->find(std::string(name.utf8_str()));
    if (it == m_Value->end())
        return CJSONValue();
    // Parentheses matter here: with braces nlohmann may take the value for an initializer list and
    // wrap it in an array.
    return CJSONValue(Json(*it));
}

wxArrayString CJSONValue::MemberNames() const
{
    // The names come in the order the members were inserted, since ordered_json does not sort
    // them.
    wxArrayString names;
    if (m_Value->is_object())
        for (const auto& item : m_Value->items())
            names.Add(wxString::FromUTF8(item.key()));
    return names;
}

bool CJSONValue::SetMember(const wxString& name, const CJSONValue& value)
{
    // A default-constructed value turns into an object with its first member, as Append turns it
    // into an array. A value of another kind is left unchanged and gives false.
    if (m_Value->is_null())
        *m_Value = Json::object();
    if (!m_Value->is_object())
        return false;
    (*m_Value)[std::string(name.utf8_str())] = *value.m_Value;
    return true;
}

bool CJSONValue::RemoveMember(const wxString& name)
{
    return m_Value->is_object() && m_Value->erase(std::string(name.utf8_str())) > 0;
}

size_t CJSONValue::Size() const
{
    // The kind is tested because nlohmann counts a string or number as one element.
    return (m_Value->is_array() || m_Value->is_object()) ? m_Value->size() : 0;
}

CJSONValue CJSONValue::Item(size_t index) const
{
    if (!m_Value->is_array() || index >= m_Value->size())
        return CJSONValue();
    return CJSONValue(Json((*m_Value)[index]));
}

bool CJSONValue::Append(const CJSONValue& value)
{
    if (m_Value->is_null())
        *m_Value = Json::array();
    if (!m_Value->is_array())
        return false;
    m_Value->push_back(*value.m_Value);
    return true;
}

wxString CJSONValue::StringMember(const wxString& name) const
{
    const CJSONValue member = Member(name);
    // A number is not converted: for a member 5 this gives an empty text, while AsText on that
    // member gives "5".
    return member.IsString() ? member.AsText() : wxString();
}

wxString CJSONValue::AsText() const
{
    switch (GetType())
    {
    case TYPE_NULL: return "null";
    case TYPE_BOOL: return m_Value->get<bool>() ? "true" : "false";
    case TYPE_STRING: return wxString::FromUTF8(m_Value->get_ref<const std::string&>());
    // Numbers, arrays and objects come out as compact JSON. With the replace handler, invalid
    // UTF-8 turns into the replacement character, where the default would throw.
    default: return wxString::FromUTF8(m_Value->dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

long long CJSONValue::AsInteger(long long fallback) const
{
    if (m_Value->is_number_integer())
        return m_Value->get<long long>();
    if (m_Value->is_number_float())
    {
        // A number beyond the range (read as a float) gives the nearest end of it; the cast
        // alone would be undefined.
        const double number = m_Value->get<double>();
        if (std::isnan(number))
            return fallback;
        // As a double this constant rounds up to 2^63, the first value too large for the cast, so
        // the test must include equality. Below the limits the cast drops the fraction: 2.9 gives
        // 2 and -2.9 gives -2.
        if (number >= 9223372036854775807.0)
            return LLONG_MAX;
        if (number <= -9223372036854775808.0)
            return LLONG_MIN;
        return static_cast<long long>(number);
    }
    if (m_Value->is_string())
    {
        long long number = 0;
        // The whole trimmed text must be an integer: " 42 " gives 42, while "4.5" and an empty
        // text give the fallback.
        if (wxString::FromUTF8(m_Value->get_ref<const std::string&>()).Trim().Trim(false).ToLongLong(&number))
            return number;
    }
    return fallback;
}

// Numbers are not taken as truth values, so 1 gives the fallback. Text matches in either letter
// case but is not trimmed, so " true" gives the fallback too.
bool CJSONValue::AsBool(bool fallback) const
{
    if (m_Value->is_boolean())
        return m_Value->get<bool>();
    if (m_Value->is_string())
    {
        const wxString text = wxString::FromUTF8(m_Value->get_ref<const std::string&>());
        if (text.IsSameAs("true", false))
            return true;
        if (text.IsSameAs("false", false))
            return false;
    }
    return fallback;
}

std::string CJSONValue::Write(bool styled) const
{
    // An indent of 3 puts members on lines of their own, and -1 writes everything on one line.
    // Unlike AsText, a string keeps its quotes and escapes here, so the result can be parsed
    // again.
    return m_Value->dump(styled ? 3 : -1, ' ', false, Json::error_handler_t::replace);
}
