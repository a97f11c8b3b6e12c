#pragma once
// Base64 with the standard alphabet and "=" padding (RFC 4648, section 4). No state is kept,
// so the functions may run on any thread. Buffers they return are allocated with malloc and
// released by the caller with free.

#include <cstddef>

// Encodes insize bytes of inp; an insize of 0 means inp is a zero-terminated text and its
// length is used. *outptr receives a zero-terminated text without line breaks; the result is
// its length. Out of memory: *outptr is null and the result 0.
size_t Curl_base64_encode(const char* inp, size_t insize, char** outptr);

// Decodes the zero-terminated text src. It is read up to its first "=", and every complete
// group of four characters gives three bytes (fewer in a padded last group). Characters
// outside the alphabet are not rejected: they count toward their group but add no bits.
// *outptr receives the bytes followed by one zero byte; the result is their number. No
// complete group, or out of memory: *outptr is null and the result 0.
size_t Curl_base64_decode(const char* src, unsigned char** outptr);

// Whether src is strict Base64: only alphabet characters, a length that is a multiple of
// four, and at most two "=" at the very end. The empty text is valid.
bool Base64IsValid(const char* src);
