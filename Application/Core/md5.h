#pragma once
// MD5 message digest (RFC 1321). The state lives in the caller's context, so every function is
// reentrant and may run on any thread.
//
//     context_md5_t ctx;
//     MD5Init(&ctx);
//     MD5Update(&ctx, data, len);   // as often as needed
//     MD5Final(digest, &ctx);       // 16 bytes; the context is wiped

#include <cstdint>

struct context_md5_t
{
    uint32_t buf[4];        // chaining state A, B, C, D
    uint32_t bits[2];       // message length in bits, low word first; wraps at 2^64
    unsigned char in[64];   // the block being filled
};

void MD5Init(context_md5_t* ctx);
void MD5Update(context_md5_t* ctx, const unsigned char* buf, unsigned int len);
void MD5Final(unsigned char* digest, context_md5_t* ctx);
// One compression step: in is the 64-byte block as sixteen little-endian 32-bit words.
void MD5Transform(uint32_t* buf, const uint32_t* in);
