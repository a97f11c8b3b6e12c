/*
 * Both directions take the same steps: the salt is appended to the caller's key, Setup turns that
 * key into a state, and Crypt XORs the keystream over a copy of the input. XOR undoes itself, so
 * Decrypt gets the text back once it has read the same salt from the front of the data.
 */
#include "Application/Core/Cipher.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>
#include <utility>

#include "Application/Core/Log.h"

wxMemoryBuffer CCipher::Encrypt(const wxMemoryBuffer& data, wxMemoryBuffer& key)
{
    wxMemoryBuffer result;
    unsigned char salt[SALT_LENGTH];
    if (!RandomBytes(salt, SALT_LENGTH))
        return result;
    // The caller's buffer itself grows by 10 bytes, so another call needs the key without this
    // salt.
    key.AppendData(salt, SALT_LENGTH);

    result.AppendData(salt, SALT_LENGTH);
    result.AppendData(data.GetData(), data.GetDataLen());
    State state = Setup(key);
    Crypt(state, static_cast<unsigned char*>(result.GetData()) + SALT_LENGTH, data.GetDataLen());
    state.fill(0);
    return result;
}

wxMemoryBuffer CCipher::Decrypt(const wxMemoryBuffer& data, wxMemoryBuffer& key)
{
    wxMemoryBuffer result;
    // Exactly 10 bytes are a salt with nothing behind it: the result is empty and key stays as it
    // was.
    if (data.GetDataLen() <= SALT_LENGTH)
        return result;
    const unsigned char* bytes = static_cast<const unsigned char*>(data.GetData());
    key.AppendData(bytes, SALT_LENGTH);

    const size_t size = data.GetDataLen() - SALT_LENGTH;
    result.AppendData(bytes + SALT_LENGTH, size);
    State state = Setup(key);
    Crypt(state, static_cast<unsigned char*>(result.GetData()), size);
    state.fill(0);
    return result;
}

CCipher::State CCipher::Setup(const wxMemoryBuffer& key)
{
    State state;
    for (size_t i = 0; i < state.size(); ++i)
        state[i] = static_cast<unsigned char>(i);
    const unsigned char* k = static_cast<const unsigned char*>(key.GetData());
    const size_t length = key.GetDataLen();
    unsigned char j = 0;
    // A short key repeats: with 14 bytes, step 14 takes k[0] again.
    for (size_t i = 0; i < state.size(); ++i)
    {
        // An empty key leaves the key bytes out of the schedule.
        j = static_cast<unsigned char>(j + state[i] + (length ? k[i % length] : 0));
        std::swap(state[i], state[j]);
    }
    return state;
}

void CCipher::Crypt(State& state, unsigned char* data, size_t size)
{
    unsigned char i = 0;
    unsigned char j = 0;
    for (size_t n = 0; n < size; ++n)
    {
        // Both indexes wrap from 255 to 0 through the cast, so they stay inside the 256 entries.
        i = static_cast<unsigned char>(i + 1);
        j = static_cast<unsigned char>(j + state[i]);
        std::swap(state[i], state[j]);
        data[n] ^= state[static_cast<unsigned char>(state[i] + state[j])];
    }
}

bool CCipher::RandomBytes(unsigned char* out, size_t count)
{
    while (count > 0)
    {
        // One call may deliver fewer bytes than asked for, so the loop continues behind those
        // received; a call interrupted by a signal is repeated.
        const ssize_t got = getrandom(out, count, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            CLog::ErrorArgs("No random bytes from the system: %s", wxString::FromUTF8(strerror(errno)));
            return false;
        }
        out += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}
