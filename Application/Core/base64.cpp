/*
 * Converts between bytes and Base64 text in groups, three bytes against four characters, through a
 * 24-bit number that is cut into 6-bit or 8-bit parts. The encoder and the decoder work out the
 * exact result length first, allocate once and then fill the buffer. Decoding is lenient, so a
 * caller that must turn away malformed text has to ask Base64IsValid beforehand.
 */
#include "Application/Core/base64.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
const char c_Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, or -1.
int SextetOf(char ch)
{
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A';
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9')
        return ch - '0' + 52;
    if (ch == '+')
        return 62;
    if (ch == '/')
        return 63;
    return -1;
}

// Three bytes from one group of four characters. Padding adds six zero bits; any other
// character outside the alphabet adds none, so the group's bytes shift toward the end.
void DecodeGroup(const char* group, unsigned char* bytes)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int sextet = SextetOf(group[i]);
        if (sextet >= 0)
            bits = (bits << 6) | static_cast<uint32_t>(sextet);
        else if (group[i] == '=')
            bits <<= 6;
    }
    // "TWFu" has the values 19, 22, 5 and 46, which make 0x4D616E, the bytes of "Man".
    bytes[0] = static_cast<unsigned char>(bits >> 16);
    bytes[1] = static_cast<unsigned char>(bits >> 8);
    bytes[2] = static_cast<unsigned char>(bits);
}
}   // namespace

size_t Curl_base64_encode(const char* inp, size_t insize, char** outptr)
{
    *outptr = nullptr;
    if (insize == 0 && inp)
        insize = std::strlen(inp);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(inp);

    // Rounds up without adding to insize first, which could overflow.
    const size_t groups = insize / 3 + (insize % 3 != 0);
    // Keeps groups * 4 + 1 within size_t. An empty text has no groups and still gets a buffer with
    // just the zero byte, so a null *outptr is what tells failure from an empty result.
    if (groups > (SIZE_MAX - 1) / 4)
        return 0;
    const size_t length = groups * 4;
    char* out = static_cast<char*>(std::malloc(length + 1));
    if (!out)
        return 0;

    char* write = out;
    size_t left = insize;
    while (left > 0)
    {
        const size_t take = left < 3 ? left : 3;
        // The single byte "M" gives 0x4D0000 and becomes "TQ=="; missing bytes count as zero bits,
        // and their characters are written as "=".
        uint32_t bits = uint32_t(in[0]) << 16;
        if (take > 1)
            bits |= uint32_t(in[1]) << 8;
        if (take > 2)
            bits |= in[2];
        write[0] = c_Alphabet[(bits >> 18) & 0x3f];
        write[1] = c_Alphabet[(bits >> 12) & 0x3f];
        write[2] = take > 1 ? c_Alphabet[(bits >> 6) & 0x3f] : '=';
        write[3] = take > 2 ? c_Alphabet[bits & 0x3f] : '=';
        write += 4;
        in += take;
        left -= take;
    }
    *write = '\0';
    *outptr = out;
    return length;
}

size_t Curl_base64_decode(const char* src, unsigned char** outptr)
{
    *outptr = nullptr;
    if (!src)
        return 0;

    size_t read = 0;
    while (src[read] != '\0' && src[read] != '=')
        ++read;
    size_t padding = 0;
    if (src[read] == '=')
        padding = src[read + 1] == '=' ? 2 : 1;

    // "TQ==" has two characters and two of padding, so one group and 3 - 2 = 1 byte. In "TWFuTQ"
    // the last two characters fill no group and are dropped, leaving 3 bytes.
    const size_t groups = (read + padding) / 4;
    if (groups == 0)
        return 0;
    const size_t length = groups * 3 - padding;
    unsigned char* out = static_cast<unsigned char*>(std::malloc(length + 1));
    if (!out)
        return 0;

    unsigned char bytes[3];
    size_t written = 0;
    for (size_t group = 0; group < groups; ++group)
    {
        DecodeGroup(src + group * 4, bytes);
        // The bound on length leaves out the zero bytes that padding produced in the last group.
        for (int i = 0; i < 3 && written < length; ++i)
            out[written++] = bytes[i];
    }
    out[length] = 0;
    *outptr = out;
    return length;
}

bool Base64IsValid(const char* src)
{
    if (!src)
        return false;
    const size_t length = std::strlen(src);
    if (length % 4 != 0)
        return false;
    size_t padding = 0;
    // At most two "=" are taken off, so in "A===" the first one is left for the loop below, which
    // rejects it. The test against length keeps an empty text from being read before its start.
    while (padding < 2 && padding < length && src[length - 1 - padding] == '=')
        ++padding;
    for (size_t i = 0; i < length - padding; ++i)
    {
        if (SextetOf(src[i]) < 0)
            return false;
    }
    return true;
}
