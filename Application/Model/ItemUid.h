#pragma once
// CItemUid: an item's UID as the store's maps keep it. A text of the toolkit takes 48 bytes
// and four bytes a character on the heap (some 200 bytes for a usual UID); this keeps one
// pointer to the characters in UTF-8 with their length. It is made from a wxString and gives
// one back, so the maps are asked and read with texts as before.
//
// Every wxString has its own key and gives itself back: each character is written as UTF-8
// writes its code point, also those UTF-8 has no room for (surrogates, values past U+10FFFF,
// U+0000), so that no two texts meet in one key.

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

class CItemUid
{
public:
    CItemUid() = default;
    // Not explicit: a wxString (or what makes one) looks a UID up in the maps as before.
    CItemUid(const wxString& text);
    CItemUid(const char* text) : CItemUid(wxString(text)) {}
    CItemUid(const wchar_t* text) : CItemUid(wxString(text)) {}
    CItemUid(const std::string& text) : CItemUid(wxString(text)) {}
    // The key of the text these bytes spell, each below 0x80 (ASCII), made without the text.
    static CItemUid FromAscii(const char* text, size_t length);
    CItemUid(const CItemUid& other);
    CItemUid(CItemUid&& other) noexcept : m_Bytes(other.m_Bytes) { other.m_Bytes = nullptr; }
    CItemUid& operator=(const CItemUid& other);
    CItemUid& operator=(CItemUid&& other) noexcept;
    ~CItemUid() { delete[] m_Bytes; }

    // The text it was made from.
    operator wxString() const { return ToString(); }
    [[nodiscard]] wxString ToString() const;
    [[nodiscard]] std::string ToStdString() const { return ToString().ToStdString(); }

    [[nodiscard]] bool empty() const { return Length() == 0; }
    [[nodiscard]] size_t Hash() const;
    friend bool operator==(const CItemUid& a, const CItemUid& b);
    friend bool operator!=(const CItemUid& a, const CItemUid& b) { return !(a == b); }
    // With a text, as the texts compare (so that neither side's conversion is a better match).
    friend bool operator==(const CItemUid& a, const wxString& b) { return a == CItemUid(b); }
    friend bool operator!=(const CItemUid& a, const wxString& b) { return !(a == b); }
    friend bool operator==(const wxString& a, const CItemUid& b) { return b == a; }
    friend bool operator!=(const wxString& a, const CItemUid& b) { return !(b == a); }
    friend bool operator==(const CItemUid& a, const char* b) { return a == wxString(b); }
    friend bool operator!=(const CItemUid& a, const char* b) { return !(a == b); }
    friend bool operator==(const char* a, const CItemUid& b) { return b == a; }
    friend bool operator!=(const char* a, const CItemUid& b) { return !(b == a); }

private:
    // The bytes after the length.
    [[nodiscard]] const char* Data() const { return m_Bytes ? m_Bytes + sizeof(uint32_t) : ""; }
    [[nodiscard]] uint32_t Length() const;

    // Null for the empty text; else the length (uint32_t, unaligned) and the bytes.
    char* m_Bytes = nullptr;
};

// The hash of the store's maps. Not noexcept, so the maps keep each entry's hash beside it
// and a look-up compares hashes before it reads a key's bytes.
struct CItemUidHash
{
    size_t operator()(const CItemUid& uid) const { return uid.Hash(); }
};
