#pragma once
// CJSONValue: our JSON value for the online sources and for printing, on nlohmann-json. A value
// is null, a boolean, a number, a string, an array or an object; it is copied like a string.
// Reading never throws: a member or element that is not there reads as a null value.
//
// Where a source compares or stores a member it reads it as text (AsText): a string gives
// itself, a number its decimal text, a boolean "true" or "false", a null or missing member
// "null", an array or object its compact JSON text.
//
// Parse is tolerant of what services and hand-written files send: comments (// and /* */),
// true, false and null in any letter case, a missing comma between two values or members, and
// line breaks and tabs inside strings. Anything else that is no JSON is an error with the place
// it was found; nothing read is run.
//
// Threads: a value may be used from one thread at a time.

#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>
#include <wx/arrstr.h>
#include <wx/string.h>

class CJSONValue
{
public:
    enum Type
    {
        TYPE_NULL = 0,
        TYPE_BOOL,
        TYPE_NUMBER,
        TYPE_STRING,
        TYPE_ARRAY,
        TYPE_OBJECT,
    };

    CJSONValue();
    CJSONValue(const wxString& text);   // NOLINT: a string value, as wxString converts
    CJSONValue(const char* text);       // NOLINT
    CJSONValue(long long number);       // NOLINT
    CJSONValue(int number);             // NOLINT
    CJSONValue(double number);          // NOLINT
    CJSONValue(bool value);             // NOLINT
    ~CJSONValue();
    CJSONValue(const CJSONValue& other);
    CJSONValue(CJSONValue&& other) noexcept;
    CJSONValue& operator=(const CJSONValue& other);
    CJSONValue& operator=(CJSONValue&& other) noexcept;

    [[nodiscard]] static CJSONValue NewArray();
    [[nodiscard]] static CJSONValue NewObject();

    // Parses UTF-8 text (a byte buffer as the server sent it). On failure the value is null and
    // errors holds what was wrong (line and column first); errors is cleared on success.
    [[nodiscard]] static CJSONValue Parse(const std::string& utf8, wxArrayString* errors = nullptr);
    [[nodiscard]] static CJSONValue Parse(const wxString& text, wxArrayString* errors = nullptr);

    [[nodiscard]] Type GetType() const;
    [[nodiscard]] bool IsNull() const { return GetType() == TYPE_NULL; }
    [[nodiscard]] bool IsObject() const { return GetType() == TYPE_OBJECT; }
    [[nodiscard]] bool IsArray() const { return GetType() == TYPE_ARRAY; }
    [[nodiscard]] bool IsString() const { return GetType() == TYPE_STRING; }

    // Objects: members by name (case as written), their names in the order of the text.
    [[nodiscard]] bool HasMember(const wxString& name) const;
    [[nodiscard]] CJSONValue Member(const wxString& name) const;
    [[nodiscard]] CJSONValue operator[](const wxString& name) const { return Member(name); }
    [[nodiscard]] wxArrayString MemberNames() const;
    // Makes the value an object when it is null; false (nothing changed) for any other type.
    bool SetMember(const wxString& name, const CJSONValue& value);
    bool RemoveMember(const wxString& name);

    // Arrays: the number of elements (members for an object, 0 otherwise) and the i-th one.
    [[nodiscard]] size_t Size() const;
    [[nodiscard]] CJSONValue Item(size_t index) const;
    // Makes the value an array when it is null; false (nothing changed) for any other type.
    bool Append(const CJSONValue& value);

    [[nodiscard]] wxString AsText() const;
    // The text of a member that is a string; empty for any other member or a missing one.
    [[nodiscard]] wxString StringMember(const wxString& name) const;
    // A number, or a string holding one, as an integer; fallback for anything else.
    [[nodiscard]] long long AsInteger(long long fallback = 0) const;
    // A boolean, or the text "true" or "false" in any letter case; fallback for anything else.
    [[nodiscard]] bool AsBool(bool fallback = false) const;

    // The JSON text in UTF-8: compact, or styled with a line break per member or element and
    // three spaces of indentation per level.
    [[nodiscard]] std::string Write(bool styled = false) const;

private:
    explicit CJSONValue(nlohmann::ordered_json&& value);

    std::unique_ptr<nlohmann::ordered_json> m_Value;   // never null
};
