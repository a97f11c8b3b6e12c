/*
 * Checks the MD5 and base64 code against published examples and against OpenSSL as a second
 * opinion. The helpers wrap the C interfaces, with their context and their malloc'ed output, into
 * calls that take and return strings, so most tests are tables of rows run through one loop.
 * Random data comes from generators with fixed seeds, so a failure can be repeated. The lenient
 * decoder and the strict Base64IsValid are tested separately because they disagree on purpose
 * about malformed text.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "Application/Core/base64.h"
#include "Application/Core/md5.h"

namespace
{
// Writes the high half of each byte first, so 0xd4 becomes "d4". The bytes must be unsigned, or
// values from 0x80 up would give a negative index.
std::string Hex(const unsigned char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i)
    {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// The digest of data fed in pieces of the given sizes (the last size repeats).
std::string Md5InPieces(const std::string& data, const std::vector<unsigned int>& pieces)
{
    context_md5_t ctx;
    MD5Init(&ctx);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data());
    size_t done = 0;
    size_t piece = 0;
    while (done < data.size())
    {
        // With pieces {3, 61, 7}, 80 bytes are fed as 3, 61, 7, 7 and 2. The list must not be
        // empty, since size() - 1 would wrap around, and its last entry must not be 0, or the loop
        // would never end.
        const unsigned int want = pieces[piece < pieces.size() - 1 ? piece++ : piece];
        const unsigned int take = static_cast<unsigned int>(std::min<size_t>(want, data.size() - done));
        MD5Update(&ctx, bytes + done, take);
        done += take;
    }
    unsigned char digest[16];
    MD5Final(digest, &ctx);
    return Hex(digest, sizeof(digest));
}

std::string ReferenceMd5(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr);
    return Hex(digest, size);
}

// The encoder allocates the output and the caller frees it with free. A null output becomes
// "<null>", so it cannot be mistaken for an empty text, and the length check shows that the
// returned size leaves out the closing zero.
std::string Encode(const std::string& data, size_t* length = nullptr)
{
    char* out = nullptr;
    const size_t size = Curl_base64_encode(data.data(), data.size(), &out);
    if (length)
        *length = size;
    std::string text = out ? std::string(out) : std::string("<null>");
    EXPECT_TRUE(out == nullptr || std::strlen(out) == size);
    std::free(out);
    return text;
}

// Keeps a null output apart from an empty one, which the bytes alone could not show.
struct Decoded
{
    bool null = true;
    size_t length = 0;
    std::string bytes;
};

Decoded Decode(const char* text)
{
    unsigned char* out = nullptr;
    Decoded result;
    result.length = Curl_base64_decode(text, &out);
    result.null = out == nullptr;
    if (out)
    {
        result.bytes.assign(reinterpret_cast<const char*>(out), result.length);
        EXPECT_EQ(out[result.length], 0) << "the decoded bytes end in a zero byte";
    }
    std::free(out);
    return result;
}

// The generator is passed by reference so that it moves on and successive calls give different
// data.
std::string RandomBytes(std::mt19937& random, size_t size)
{
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    return bytes;
}
}   // namespace

TEST(Md5, KnownDigestsInOneCallAndInPieces)
{
    // The test suite of RFC 1321, appendix A.5.
    struct Row
    {
        const char* text;
        const char* digest;
    };
    const Row rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        const std::string text = row.text;
        // The piece is larger than any row, so the text goes in with a single update, and the
        // empty text with none at all.
        EXPECT_EQ(Md5InPieces(text, {1u << 20}), row.digest);
        EXPECT_EQ(Md5InPieces(text, {1}), row.digest);       // byte by byte
        EXPECT_EQ(Md5InPieces(text, {3, 61, 7}), row.digest);
        EXPECT_EQ(Md5InPieces(text, {63, 1, 64}), row.digest);
    }
}

TEST(Md5, AgreesWithAnIndependentDigestAcrossBlockBoundaries)
{
    std::mt19937 random(1321);
    // MD5 appends one marker byte and eight length bytes before the last block ends. 55 + 9 = 64
    // just fits into one block, while 56 needs a second; 119 and 120 are the same step one block
    // later.
    for (size_t size : {55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 4097})
    {
        const std::string data = RandomBytes(random, size);
        // From 1 to 70, so a piece may be shorter or longer than a 64-byte block.
        const unsigned int piece = 1 + random() % 70;
        SCOPED_TRACE(testing::Message() << size << " bytes in pieces of " << piece);
        EXPECT_EQ(Md5InPieces(data, {piece}), ReferenceMd5(data));
    }
}

TEST(Md5, FinalWipesTheContext)
{
    context_md5_t ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, reinterpret_cast<const unsigned char*>("secret"), 6);
    // Six bytes are 48 bits. This shows that the context held something before MD5Final cleared
    // it.
    EXPECT_EQ(ctx.bits[0], 48u);
    unsigned char digest[16];
    MD5Final(digest, &ctx);
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(&ctx);
    for (size_t i = 0; i < sizeof(ctx); ++i)
        ASSERT_EQ(raw[i], 0) << "byte " << i;
}

TEST(Base64, EncodesWithPadding)
{
    // RFC 4648, section 10, and bytes with zeros and high bits.
    struct Row
    {
        std::string data;
        const char* text;
    };
    // Data with a zero byte needs its length spelled out, or the string would end there. The bytes
    // 00 ff fe split into the six-bit values 0, 15, 63 and 62, which gives "AP/+" and covers both
    // ends of the alphabet.
    const Row rows[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
        {std::string("\xfb\xef\xbe\0", 4), "++++AA=="},
    };
    for (const Row& row : rows)
    {
        // Starts at a length no row has, so an encoder that left it unset would be noticed.
        size_t length = 99;
        EXPECT_EQ(Encode(row.data, &length), row.text);
        EXPECT_EQ(length, std::strlen(row.text));
    }
}

TEST(Base64, SizeZeroMeansZeroTerminatedText)
{
    char* out = nullptr;
    EXPECT_EQ(Curl_base64_encode("foob", 0, &out), 8u);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "Zm9vYg==");
    std::free(out);

    EXPECT_EQ(Curl_base64_encode("", 0, &out), 0u);
    ASSERT_NE(out, nullptr) << "an empty text encodes to an empty text, not to nothing";
    EXPECT_STREQ(out, "");
    std::free(out);

    // A size whose output length cannot be counted is refused before anything is read.
    EXPECT_EQ(Curl_base64_encode("x", SIZE_MAX, &out), 0u);
    // The pointer still holds the address freed above, so null here proves that a refusal resets
    // it.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Curl_base64_encode("", 0, &out), 0u);
    ASSERT_NE(out, nullptr) << "an empty text encodes to an empty text, not to nothing";
    EXPECT_STREQ(out, "");
    std::free(out);
}

TEST(Base64, DecodesGroupsPaddingAndBadInput)
{
    struct Row
    {
        const char* text;
        bool null;
        std::string bytes;
    };
    // Where no byte comes out, the output is null and the length 0. In "Zm*v" the values 25, 38
    // and 47 of the three valid characters join to 0x199af, which gives the bytes 01 99 af.
    const Row rows[] = {
        {"Zm9vYmFy", false, "foobar"},
        {"Zm9vYmE=", false, "fooba"},
        {"Zm8=", false, "fo"},               // one "=": two bytes
        {"Zg==", false, "f"},
        {"AP/+", false, std::string("\0\xff\xfe", 3)},
        {"Zm9", true, ""},                   // three characters without padding: nothing
        {"", true, ""},
        {"=", true, ""},
        {"Zm8=Zm9v", false, "fo"},           // everything after the first "=" is ignored
        {"Zm9vY", false, "foo"},             // characters beyond the last complete group are ignored
        {"Zm9vYmFy\n", false, "foobar"},
        // A character outside the alphabet counts toward its group but adds no bits: the
        // group's bytes shift, and nothing is rejected.
        {"Zm9\nvYmFy", false, std::string("\x01\x99\xbd\xbd\x89\x85", 6)},
        {"Zm*v", false, std::string("\x01\x99\xaf", 3)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        const Decoded decoded = Decode(row.text);
        EXPECT_EQ(decoded.null, row.null);
        EXPECT_EQ(decoded.length, row.bytes.size());
        EXPECT_EQ(decoded.bytes, row.bytes);
    }
}

TEST(Base64, RoundTripAgreesWithAnIndependentEncoder)
{
    std::mt19937 random(4648);
    // Starts at 1 because size 0 has a meaning of its own for the encoder, and an empty text
    // decodes to null.
    for (size_t size = 1; size < 200; size += 1 + random() % 9)
    {
        const std::string data = RandomBytes(random, size);
        const std::string text = Encode(data);
        // Every three bytes, or part of three, take four characters, plus one for the closing zero
        // that EVP_EncodeBlock writes: 4 bytes need 4 * 2 + 1 = 9.
        std::vector<unsigned char> reference(4 * ((size + 2) / 3) + 1);
        EVP_EncodeBlock(reference.data(), reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(size));
        EXPECT_EQ(text, reinterpret_cast<const char*>(reference.data()));
        const Decoded decoded = Decode(text.c_str());
        EXPECT_EQ(decoded.bytes, data) << size << " bytes";
    }
}

TEST(Base64, StrictCheck)
{
    struct Row
    {
        const char* text;
        bool valid;
    };
    // Valid text comes in full groups of four, with at most two "=" and those at the very end.
    // "Zm8=Zm9v" and the text with a line break are refused here although the decoder takes bytes
    // from both, and "-" and "_" are not part of this alphabet.
    const Row rows[] = {
        {"", true},          {"Zm9vYmFy", true}, {"Zm8=", true},    {"Zg==", true},     {"Zm9", false},
        {"Zg===", false},    {"Z===", false},    {"Zm=8", false},   {"Zm9v\nYmFy", false}, {"Zm 8", false},
        {"Zm8=Zm9v", false}, {"-_==", false},    {"++//", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Base64IsValid(row.text), row.valid) << row.text;
    EXPECT_FALSE(Base64IsValid(nullptr));
}
