#include "Application/Model/PasswordManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/hdreg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Application/Core/base64.h"
#include "Application/Core/Cipher.h"
#include "Application/Core/Log.h"
#include "Application/Core/StringTypes.h"
#include "Application/Model/Util.h"

namespace
{
const wxString c_SeedPrefix = "rs:";
const wxString c_KeyStorePrefix = "os:";
const size_t c_SeedLength = 4;

// Secrets do not stay behind in freed memory.
void Wipe(void* data, size_t size)
{
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}

void Wipe(wxMemoryBuffer& buffer)
{
    Wipe(buffer.GetData(), buffer.GetDataLen());
    buffer.Clear();
}

// A copy of its own: copies of a wxMemoryBuffer share their bytes, and the cipher extends the
// key it is given.
wxMemoryBuffer Copy(const wxMemoryBuffer& buffer)
{
    wxMemoryBuffer copy;
    copy.AppendData(buffer.GetData(), buffer.GetDataLen());
    return copy;
}

wxString ToBase64(const wxMemoryBuffer& bytes)
{
    if (bytes.IsEmpty())
        return wxString();
    char* out = nullptr;
    const size_t length = Curl_base64_encode(static_cast<const char*>(bytes.GetData()), bytes.GetDataLen(), &out);
    if (!out)
        return wxString();
    const wxString text = wxString::FromAscii(out, length);
    std::free(out);
    return text;
}

// The bytes of strict Base64; nothing for any other text.
wxMemoryBuffer FromBase64(const wxString& text)
{
    wxMemoryBuffer bytes;
    if (!text.IsAscii())
        return bytes;
    const wxScopedCharBuffer ascii = text.ToAscii();
    if (!Base64IsValid(ascii.data()))
        return bytes;
    unsigned char* out = nullptr;
    const size_t length = Curl_base64_decode(ascii.data(), &out);
    if (out)
    {
        bytes.AppendData(out, length);
        Wipe(out, length);
        std::free(out);
    }
    return bytes;
}

// The value of decrypted bytes: exactly the form that is encrypted, a UTF-8 text followed by
// one zero byte at the end. Anything else (a wrong key, a text cut short, a text that was never
// encoded) gives false and nothing rather than garbage.
bool PlainText(const wxMemoryBuffer& plain, wxString& value)
{
    value.clear();
    const char* bytes = static_cast<const char*>(plain.GetData());
    const size_t size = plain.GetDataLen();
    if (size == 0 || bytes[size - 1] != 0 || std::memchr(bytes, 0, size) != bytes + size - 1)
        return false;
    value = wxString::FromUTF8(bytes, size - 1);
    return size == 1 || !value.empty();   // FromUTF8 gives nothing for bytes that are not UTF-8
}

// Decrypts salt and ciphertext under seed + salt.
bool DecryptText(const wxMemoryBuffer& data, const wxMemoryBuffer& seed, wxString& value)
{
    wxMemoryBuffer key = Copy(seed);
    wxMemoryBuffer plain = CCipher::Decrypt(data, key);
    const bool ok = PlainText(plain, value);
    Wipe(key);
    Wipe(plain);
    return ok;
}
}   // namespace

wxMemoryBuffer CPasswordManager::GetMachineID()
{
    static std::mutex guard;   // guards the two below
    static bool filled = false;
    static unsigned char identifier[20];
    std::lock_guard<std::mutex> lock(guard);
    if (!filled)
    {
        struct hd_driveid drive;
        std::memset(&drive, 0, sizeof(drive));
        const int device = open("/dev/hda", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (device >= 0)
        {
            if (ioctl(device, HDIO_GET_IDENTITY, &drive) != 0)
                std::memset(&drive, 0, sizeof(drive));
            close(device);
        }
        static_assert(sizeof(drive.serial_no) == sizeof(identifier), "the identifier is the serial number");
        std::memcpy(identifier, drive.serial_no, sizeof(identifier));
        filled = true;
    }
    wxMemoryBuffer copy;
    copy.AppendData(identifier, sizeof(identifier));
    return copy;
}

CPasswordManager::CPasswordManager(const wxString& settingsFolder, bool useCustomPasswordEncoding,
                                   MachineIdSource machineId)
    : m_SettingsFolder(settingsFolder), m_MachineId(machineId ? std::move(machineId) : MachineIdSource(&GetMachineID)),
      m_UseCustomEncoding(useCustomPasswordEncoding)
{
}

void CPasswordManager::Initialize()
{
}

void CPasswordManager::SetUseCustomPasswordEncoding(bool use)
{
    m_UseCustomEncoding = use;
}

wxString CPasswordManager::StorePassword(const wxString& value, const wxString& service)
{
    wxMemoryBuffer plain;
    {
        // Only a password UTF-8 cannot hold is copied (to mend it): no second copy of the rest.
        const bool valid = std::all_of(value.begin(), value.end(), [](const wxUniChar& ch) {
            return IsUnicodeScalar(static_cast<wxUint32>(ch.GetValue()));
        });
        wxString mended;
        if (!valid)
        {
            mended = value;
            (void)MakeUnicodeScalars(mended);
            CLog::Warning("The password holds characters that are not valid text; each is stored as U+FFFD");
        }
        wxScopedCharBuffer utf8 = (valid ? value : mended).utf8_str();
        plain.AppendData(utf8.data(), utf8.length());
        Wipe(utf8.data(), utf8.length());
    }
    plain.AppendByte(0);

    wxString stored;
    wxMemoryBuffer blob;
    if (!m_UseCustomEncoding && EncryptData(plain, blob, service))
    {
        stored = c_KeyStorePrefix + ToBase64(blob);
    }
    else
    {
        wxMemoryBuffer key = SeedForStoring();
        if (!key.IsEmpty())
            blob = CCipher::Encrypt(plain, key);
        Wipe(key);
        if (blob.IsEmpty())
            CLog::ErrorArgs("The password for %s could not be encoded", service);
        else
            stored = c_SeedPrefix + ToBase64(blob);
    }
    Wipe(plain);
    return stored;
}

wxString CPasswordManager::RestorePassword(const wxString& text, const wxString& service)
{
    wxString value;
    if (text.StartsWith(c_KeyStorePrefix))
    {
        wxMemoryBuffer blob = FromBase64(text.Mid(c_KeyStorePrefix.length()));
        wxMemoryBuffer plain;
        if (DecryptData(blob, plain, service))
            (void)PlainText(plain, value);
        else
            CLog::ErrorArgs("Failed to decrypt the data: %s", text);
        Wipe(plain);
        return value;
    }

    if (text.StartsWith(c_SeedPrefix))
    {
        const wxMemoryBuffer data = FromBase64(text.Mid(c_SeedPrefix.length()));
        if (data.GetDataLen() <= CCipher::SALT_LENGTH)
            return value;
        std::vector<wxMemoryBuffer> seeds = SeedsForRestoring();
        for (const wxMemoryBuffer& seed : seeds)
        {
            if (DecryptText(data, seed, value))
                break;
        }
        for (wxMemoryBuffer& seed : seeds)
            Wipe(seed);
        return value;
    }

    // No prefix: the legacy form under the machine identifier. A text that does not decode
    // gives nothing; it is never taken as the value itself.
    const wxMemoryBuffer data = FromBase64(text);
    if (data.GetDataLen() <= CCipher::SALT_LENGTH)
        return value;
    wxMemoryBuffer machineId = Copy(m_MachineId());
    if (machineId.IsEmpty() || !DecryptText(data, machineId, value))
        value.clear();
    Wipe(machineId);
    return value;
}

bool CPasswordManager::EncryptData(const wxMemoryBuffer&, wxMemoryBuffer&, const wxString&)
{
    return false;
}

bool CPasswordManager::DecryptData(const wxMemoryBuffer&, wxMemoryBuffer&, const wxString&)
{
    return false;
}

wxMemoryBuffer CPasswordManager::SeedForStoring()
{
    std::lock_guard<std::mutex> lock(m_SeedGuard);
    wxMemoryBuffer seed = CUtil::GetRandomSeed(m_SettingsFolder);
    if (seed.GetDataLen() == c_SeedLength)
        return seed;
    if (!m_SessionSeed.IsEmpty())
        return Copy(m_SessionSeed);

    // A new seed file replaces only a missing one or a readable file that is too short: a seed
    // file that exists but cannot be read may still hold the key of stored values.
    const wxString path = CUtil::GetRandomSeedPath(m_SettingsFolder);
    struct stat info;
    const bool exists = lstat(path.fn_str(), &info) == 0;
    if (exists && !(S_ISREG(info.st_mode) && access(path.fn_str(), R_OK) == 0))
    {
        UseSessionSeed(path + " cannot be read");
        return Copy(m_SessionSeed);
    }
    seed = CUtil::CreateRandomSeed(m_SettingsFolder);
    if (seed.GetDataLen() == c_SeedLength)
        return seed;
    UseSessionSeed(path + " cannot be created");
    return Copy(m_SessionSeed);
}

std::vector<wxMemoryBuffer> CPasswordManager::SeedsForRestoring()
{
    std::lock_guard<std::mutex> lock(m_SeedGuard);
    std::vector<wxMemoryBuffer> seeds;
    wxMemoryBuffer seed = CUtil::GetRandomSeed(m_SettingsFolder);
    if (seed.GetDataLen() == c_SeedLength)
        seeds.push_back(seed);
    if (!m_SessionSeed.IsEmpty())
        seeds.push_back(Copy(m_SessionSeed));
    // No seed at all: the key is the salt alone, as values were once stored without a seed.
    if (seeds.empty())
        seeds.emplace_back();
    return seeds;
}

void CPasswordManager::UseSessionSeed(const wxString& why)
{
    if (m_SessionSeed.IsEmpty())
    {
        unsigned char bytes[c_SeedLength];
        if (CCipher::RandomBytes(bytes, c_SeedLength))
            m_SessionSeed.AppendData(bytes, c_SeedLength);
        Wipe(bytes, sizeof(bytes));
    }
    if (!m_SessionSeedLogged)
    {
        m_SessionSeedLogged = true;
        CLog::ErrorArgs("The password seed file %s: passwords stored from now on can be read back only until the "
                        "program ends",
                        why);
    }
}
