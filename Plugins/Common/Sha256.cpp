#include "Plugins/Common/Sha256.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include <openssl/opensslv.h>
#include <openssl/sha.h>

#include "Application/Core/Log.h"

namespace
{
using DigestFunction = decltype(&SHA256);

DigestFunction Function()
{
    static std::once_flag once;
    static DigestFunction function = nullptr;
    std::call_once(once, [] {
        // The soname of the OpenSSL the program was built against.
        const std::string name = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
        void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
        {
            const char* reason = dlerror();
            CLog::ErrorArgs("%s could not be loaded, so no sign-in can be made: %s", wxString(name),
                            wxString::FromUTF8(reason ? reason : ""));
            return;
        }
        function = reinterpret_cast<DigestFunction>(dlsym(library, "SHA256"));
        if (!function)
            CLog::ErrorArgs("%s has no function SHA256, so no sign-in can be made", wxString(name));
    });
    return function;
}
}   // namespace

bool CSha256::Digest(const void* data, size_t length, std::array<uint8_t, c_DigestBytes>& digest)
{
    static_assert(c_DigestBytes == SHA256_DIGEST_LENGTH);
    const DigestFunction sha256 = Function();
    if (!sha256)
        return false;
    sha256(static_cast<const unsigned char*>(data), length, digest.data());
    return true;
}
