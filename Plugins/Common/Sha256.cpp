/*
 * Computes a SHA-256 digest with OpenSSL's SHA256, which Function looks up in libcrypto at the
 * first call and keeps in a static, so a failed lookup is not repeated.
 */
#include "Plugins/Common/Sha256.h"

#include <string>

#include <openssl/opensslv.h>
#include <openssl/sha.h>

#include "Application/Core/DeferredLibrary.h"

namespace
{
using DigestFunction = decltype(&SHA256);

DigestFunction Function()
{
    // The soname of the OpenSSL the program was built against.
    static const std::string c_Name = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
    static CDeferredLibrary library(c_Name.c_str(), "no sign-in can be made");
    static const DigestFunction function = library.Function<DigestFunction>("SHA256");
    return function;
}
}   // namespace

bool CSha256::Digest(const void* data, size_t length, std::array<uint8_t, c_DigestBytes>& digest)
{
    // SHA256 writes SHA256_DIGEST_LENGTH bytes without asking for the room, so the array must
    // match.
    static_assert(c_DigestBytes == SHA256_DIGEST_LENGTH);
    const DigestFunction sha256 = Function();
    if (!sha256)
        return false;
    sha256(static_cast<const unsigned char*>(data), length, digest.data());
    return true;
}
