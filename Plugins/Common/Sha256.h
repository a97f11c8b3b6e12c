#pragma once
// SHA-256 of a byte string, for the code challenge of an OAuth sign-in. The digest is OpenSSL's;
// its library is loaded at the first digest, as libcurl (which uses it too) is loaded at the
// first transfer, so a program reading only local calendars maps neither.
#include <array>
#include <cstddef>
#include <cstdint>

class CSha256
{
public:
    static constexpr size_t c_DigestBytes = 32;
    // False (logged) when the library or its function cannot be loaded.
    [[nodiscard]] static bool Digest(const void* data, size_t length, std::array<uint8_t, c_DigestBytes>& digest);
};
