/*
 * Computes a 16-byte MD5 digest from a message fed in pieces. MD5Update counts the length, joins
 * leftover bytes in ctx->in with new data and passes full 64-byte blocks on to MD5Transform;
 * MD5Final pads the message through MD5Update and writes out the state. The low bits of ctx->bits
 * also tell how many bytes wait in ctx->in, so the two must change together. MD5Final zeroes the
 * context, so MD5Init must run again before another message.
 */
#include "Application/Core/md5.h"

#include <cstring>

namespace
{
// n must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined; c_Shift holds 4
// to 23.
inline uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// The four auxiliary functions of RFC 1321, section 3.4.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// T[i] = floor(2^32 * |sin(i + 1)|), the sine table of the RFC.
const uint32_t c_Sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Shift amounts per round, four per round, repeated over the round's sixteen steps.
const int c_Shift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Builds the word byte by byte, so neither the host's byte order nor the alignment of p matters:
// bytes 01 02 03 04 give 0x04030201.
uint32_t ReadLittleEndian(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void WriteLittleEndian(unsigned char* p, uint32_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

void TransformBlock(uint32_t* state, const unsigned char* block)
{
    uint32_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = ReadLittleEndian(block + 4 * i);
    MD5Transform(state, words);
}
}   // namespace

void MD5Init(context_md5_t* ctx)
{
    ctx->buf[0] = 0x67452301;
    ctx->buf[1] = 0xefcdab89;
    ctx->buf[2] = 0x98badcfe;
    ctx->buf[3] = 0x10325476;
    ctx->bits[0] = 0;
    ctx->bits[1] = 0;
}

void MD5Transform(uint32_t* buf, const uint32_t* in)
{
    uint32_t a = buf[0], b = buf[1], c = buf[2], d = buf[3];
    for (int step = 0; step < 64; ++step)
    {
        const int round = step / 16;
        uint32_t mixed;
        int word;
        switch (round)
        {
        case 0:
            mixed = F(b, c, d);
            word = step;
            break;
        case 1:
            mixed = G(b, c, d);
            // Step 16 takes word 81 % 16 = 1 and step 17 word 6. The factors 5, 3 and 7 are odd,
            // so a round reads each of the sixteen words once.
            word = (1 + 5 * step) % 16;
            break;
        case 2:
            mixed = H(b, c, d);
            word = (5 + 3 * step) % 16;
            break;
        default:
            mixed = I(b, c, d);
            word = (7 * step) % 16;
            break;
        }
        // a = b + ((a + fn(b, c, d) + X[k] + T[i]) <<< s), then the registers rotate.
        const uint32_t sum = a + mixed + in[word] + c_Sine[step];
        const uint32_t next = b + RotateLeft(sum, c_Shift[round][step % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The result is added to the state the block started from, so each block depends on those
    // before it and blocks must come in message order.
    buf[0] += a;
    buf[1] += b;
    buf[2] += c;
    buf[3] += d;
}

void MD5Update(context_md5_t* ctx, const unsigned char* buf, unsigned int len)
{
    // Bytes already waiting in the block buffer.
    unsigned int filled = (ctx->bits[0] >> 3) & 0x3f;

    const uint32_t addedLow = static_cast<uint32_t>(len) << 3;
    const uint32_t oldLow = ctx->bits[0];
    ctx->bits[0] = oldLow + addedLow;
    if (ctx->bits[0] < oldLow)
        ++ctx->bits[1];
    // The shift by 3 above loses the top three bits of len, which belong in the high word:
    // 0x20000000 bytes add 0 to the low word and 1 here.
    ctx->bits[1] += static_cast<uint32_t>(len) >> 29;

    if (filled > 0)
    {
        const unsigned int room = 64 - filled;
        // With 60 bytes waiting and len 70, 4 bytes complete the block, 64 are hashed straight
        // from the caller's buffer and 2 are kept. When len equals room the block is full and must
        // be hashed now, as the count then says that nothing waits.
        if (len < room)
        {
            std::memcpy(ctx->in + filled, buf, len);
            return;
        }
        std::memcpy(ctx->in + filled, buf, room);
        TransformBlock(ctx->buf, ctx->in);
        buf += room;
        len -= room;
    }
    while (len >= 64)
    {
        TransformBlock(ctx->buf, buf);
        buf += 64;
        len -= 64;
    }
    if (len > 0)
        std::memcpy(ctx->in, buf, len);
}

void MD5Final(unsigned char* digest, context_md5_t* ctx)
{
    // The length is taken before padding changes the count.
    unsigned char length[8];
    WriteLittleEndian(length, ctx->bits[0]);
    WriteLittleEndian(length + 4, ctx->bits[1]);

    // One 0x80 byte, then zeros up to 56 bytes modulo 64, then the 64-bit length.
    const unsigned int filled = (ctx->bits[0] >> 3) & 0x3f;
    // Gives 1 to 64 bytes, so pad is long enough: 55 waiting bytes need 1, 56 need 64 and 63 need
    // 57. From 56 on, the length goes into a further block.
    const unsigned int padding = filled < 56 ? 56 - filled : 120 - filled;
    unsigned char pad[64] = {0x80};
    MD5Update(ctx, pad, padding);
    // These 8 bytes fill the block exactly, so it is hashed within this call and ctx->buf is
    // final.
    MD5Update(ctx, length, 8);

    for (int i = 0; i < 4; ++i)
        WriteLittleEndian(digest + 4 * i, ctx->buf[i]);
    // Nothing of the message may stay behind in memory.
    volatile unsigned char* wipe = reinterpret_cast<volatile unsigned char*>(ctx);
    // The writes are volatile so that the compiler keeps them although the context is not read
    // again here.
    for (size_t i = 0; i < sizeof(*ctx); ++i)
        wipe[i] = 0;
}
