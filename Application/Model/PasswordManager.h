#pragma once
// CPasswordManager: passwords, OAuth codes and tokens are written to the settings file only in
// an encoded form, and read back from it:
//   "rs:" + Base64(salt + RC4(value))  key: the 4 bytes of the seed file "randomseed" + salt
//   "os:" + Base64(key-store blob)     this platform has no key store: never written, not readable
//   Base64 without a prefix            legacy form, key: the machine identifier + salt; read only
// The value encrypted is its UTF-8 text followed by one zero byte; a decoded text of any other
// form (wrong key, cut short, not Base64) gives the empty value. It is an obfuscation bound
// to the settings folder, not protection against someone who can read the whole folder.
//
// When the seed file cannot be created or read, values are encoded under a seed that is kept in
// memory for this run only (they read back until the program ends), never under a key made of
// the stored salt alone; the error is logged once. A stored value without a known prefix is
// always read as the legacy form: one that does not decode under the machine identifier gives
// the empty value, never the stored text itself.
//
// Callable from the GUI thread and from the calendar sources' threads.

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include <wx/buffer.h>
#include <wx/string.h>

class CPasswordManager
{
public:
    // Gives the 20-byte machine identifier of the legacy form.
    typedef std::function<wxMemoryBuffer()> MachineIdSource;

    // The machine identifier: the 20 serial-number bytes of the identify data of the first IDE
    // disk "/dev/hda", as the drive stores them; 20 zero bytes when that disk cannot be opened
    // or does not answer. Read once and then returned from a cache under a lock; any thread.
    // The desktop windows and the functions for calendar sources hand this one out.
    static wxMemoryBuffer GetMachineID();

    // settingsFolder holds the seed file; useCustomPasswordEncoding is the setting of that
    // name (false tries the platform key store first); machineId gives the machine identifier
    // (GetMachineID unless a test gives its own).
    CPasswordManager(const wxString& settingsFolder, bool useCustomPasswordEncoding,
                     MachineIdSource machineId = MachineIdSource());

    // Nothing to prepare on this platform.
    void Initialize();
    // Follows the setting when the settings are reloaded.
    void SetUseCustomPasswordEncoding(bool use);

    // The stored text of a value; empty only when no random bytes could be had (logged).
    wxString StorePassword(const wxString& value, const wxString& service);
    // The value of a stored text; empty when it cannot be decoded.
    wxString RestorePassword(const wxString& text, const wxString& service);

    // The hooks of a platform key store; there is none here, so both return false.
    bool EncryptData(const wxMemoryBuffer& in, wxMemoryBuffer& out, const wxString& service);
    bool DecryptData(const wxMemoryBuffer& in, wxMemoryBuffer& out, const wxString& service);

private:
    // The seed to encode with: the seed file's, a new seed file's, or the one of this run.
    wxMemoryBuffer SeedForStoring();
    // The keys to try for an "rs:" text, the seed file's first.
    std::vector<wxMemoryBuffer> SeedsForRestoring();
    // Logs, once per run, that values are kept for this run only.
    void UseSessionSeed(const wxString& why);

    const wxString m_SettingsFolder;
    const MachineIdSource m_MachineId;

    std::atomic<bool> m_UseCustomEncoding;
    std::mutex m_SeedGuard;         // guards reading and creating the seed file, and the two below
    wxMemoryBuffer m_SessionSeed;   // the seed of this run when the file cannot be used
    bool m_SessionSeedLogged = false;
};
