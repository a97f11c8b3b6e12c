#pragma once
// CCipher: the cipher of the stored-password encoding. RC4 (ARC4) with the standard key
// schedule over a key of any length; the keystream is used from its first byte. Every
// encryption draws a fresh 10-byte salt from the operating system's random source and puts it
// in front of the ciphertext; the key used is the caller's key followed by the salt.
// No state is kept between calls: callable from any thread.

#include <array>
#include <cstddef>

#include <wx/buffer.h>

class CCipher
{
public:
    static const size_t SALT_LENGTH = 10;

    typedef std::array<unsigned char, 256> State;

    // The salt followed by the encryption of data under key + salt; key is extended by the
    // salt. Nothing when no random bytes can be had.
    static wxMemoryBuffer Encrypt(const wxMemoryBuffer& data, wxMemoryBuffer& key);
    // For data longer than the salt: key is extended by the first 10 bytes of data, and the
    // decryption of the rest under it is returned. Otherwise nothing.
    static wxMemoryBuffer Decrypt(const wxMemoryBuffer& data, wxMemoryBuffer& key);

    // The RC4 state after the key schedule.
    static State Setup(const wxMemoryBuffer& key);
    // XORs the keystream of a fresh state into the data, in place.
    static void Crypt(State& state, unsigned char* data, size_t size);

    // Fills the bytes from the operating system's cryptographic random source.
    [[nodiscard]] static bool RandomBytes(unsigned char* out, size_t count);
};
