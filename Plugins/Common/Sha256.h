#pragma once
// SHA-256 (FIPS 180-4) of a byte string, for the code challenge of an OAuth sign-in: the one
// digest the sources need, so the program needs no cryptography library of its own.
#include <array>
#include <cstddef>
#include <cstdint>

class CSha256
{
public:
    static constexpr size_t c_DigestBytes = 32;
    [[nodiscard]] static std::array<uint8_t, c_DigestBytes> Digest(const void* data, size_t length);
};
