/*
 * Packs a text into one heap block, a length followed by the encoded characters, and unpacks it
 * again. Comparison and hashing work on those bytes alone, so a text must have just one encoding,
 * and FromAscii must build the same block as the wxString constructor. Decode has to mirror Encode
 * exactly, or ToString gives back another text.
 */
#include "Application/Model/ItemUid.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace
{
// The bytes of one character: UTF-8's form for its value, the longer forms of the first
// UTF-8 for values past U+10FFFF (a wxChar holds 32 bits; the top bit takes a seventh byte).
size_t Encode(uint32_t value, char* out)
{
    if (value < 0x80)
    {
        out[0] = static_cast<char>(value);
        return 1;
    }
    const size_t count = value < 0x800       ? 2
                         : value < 0x10000     ? 3
                         : value < 0x200000    ? 4
                         : value < 0x4000000   ? 5
                         : value < 0x80000000u ? 6
                                               : 7;
    static const unsigned char c_Lead[8] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
    // Filled from the end, six bits a byte: 0x20AC gives 0xAC, then 0x82, and leaves 2 for the
    // lead byte 0xE0 | 2 = 0xE2.
    for (size_t i = count - 1; i > 0; --i)
    {
        out[i] = static_cast<char>(0x80 | (value & 0x3F));
        value >>= 6;
    }
    out[0] = static_cast<char>(c_Lead[count] | value);
    return count;
}

// The character at bytes[at], as Encode wrote it; at moves past it.
uint32_t Decode(const unsigned char* bytes, size_t& at)
{
    const unsigned char lead = bytes[at++];
    if (lead < 0x80)
        return lead;
    size_t more = lead >= 0xFE ? 6 : lead >= 0xFC ? 5 : lead >= 0xF8 ? 4 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    // Keeps the lead's value bits: for 0xE2 more is 2 and the mask 0x0F, which leaves 2. A lead of
    // 0xFE carries none.
    uint32_t value = lead & (0x7F >> (more + 1));
    while (more--)
        value = (value << 6) | (bytes[at++] & 0x3F);
    return value;
}
}   // namespace

CItemUid::CItemUid(const wxString& text)
{
    if (text.empty())
        return;
    char one[7];
    // The first pass only measures, so that the block is allocated once at its exact size; the
    // second writes into it.
    size_t length = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        length += Encode(static_cast<uint32_t>((*it).GetValue()), one);
    const auto stored = static_cast<uint32_t>(length);
    m_Bytes = new char[sizeof stored + length];
    std::memcpy(m_Bytes, &stored, sizeof stored);
    char* next = m_Bytes + sizeof stored;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        next += Encode(static_cast<uint32_t>((*it).GetValue()), next);
}

CItemUid CItemUid::FromAscii(const char* text, size_t length)
{
    // An ASCII character is its own single byte in the key (Encode).
    CItemUid uid;
    // Stays null like a default key, so all empty keys are alike.
    if (length == 0)
        return uid;
    const auto stored = static_cast<uint32_t>(length);
    uid.m_Bytes = new char[sizeof stored + length];
    std::memcpy(uid.m_Bytes, &stored, sizeof stored);
    std::memcpy(uid.m_Bytes + sizeof stored, text, length);
    return uid;
}

CItemUid::CItemUid(const CItemUid& other)
{
    if (!other.m_Bytes)
        return;
    const size_t bytes = sizeof(uint32_t) + other.Length();
    m_Bytes = new char[bytes];
    std::memcpy(m_Bytes, other.m_Bytes, bytes);
}

CItemUid& CItemUid::operator=(const CItemUid& other)
{
    // The copy is complete before the old bytes go: if its allocation throws, this key is
    // unchanged.
    if (this != &other)
        *this = CItemUid(other);
    return *this;
}

CItemUid& CItemUid::operator=(CItemUid&& other) noexcept
{
    // Without this test a move onto itself would free the text and leave the key empty.
    if (this != &other)
    {
        delete[] m_Bytes;
        m_Bytes = other.m_Bytes;
        other.m_Bytes = nullptr;
    }
    return *this;
}

uint32_t CItemUid::Length() const
{
    uint32_t length = 0;
    if (m_Bytes)
        std::memcpy(&length, m_Bytes, sizeof length);
    return length;
}

wxString CItemUid::ToString() const
{
    wxString text;
    const size_t length = Length();
    const auto* bytes = reinterpret_cast<const unsigned char*>(Data());
    // An upper bound, as every character takes at least one byte.
    text.reserve(length);
    for (size_t at = 0; at < length;)
        text += wxUniChar(Decode(bytes, at));
    return text;
}

size_t CItemUid::Hash() const
{
    // The length is passed along because U+0000 is stored as a zero byte, which must not end the
    // key.
    return std::hash<std::string_view>()(std::string_view(Data(), Length()));
}

bool operator==(const CItemUid& a, const CItemUid& b)
{
    const uint32_t length = a.Length();
    // Lengths are compared first, so memcmp stays inside both blocks.
    return length == b.Length() && std::memcmp(a.Data(), b.Data(), length) == 0;
}
