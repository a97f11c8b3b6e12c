/*
 * Checks how passwords are stored and read back, using a second implementation of the stored form
 * so that a mistake made alike in the program's encoder and decoder still shows. A stored text is
 * "rs:" and the Base64 of a salt followed by the encrypted value, whose key is the seed file's
 * bytes plus that salt. Texts without a prefix are read with the machine identifier instead. Each
 * fixture test has a folder and a log capture of its own; several managers opened on one folder
 * stand for separate runs that share only the seed file.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <wx/buffer.h>
#include <wx/dir.h>
#include <wx/filefn.h>

#include "Application/Core/Cipher.h"
#include "LogCapture.h"
#include "Application/Model/PasswordManager.h"
#include "TempDir.h"
#include "Application/Model/Util.h"

namespace
{
// Vectors compare by content, so EXPECT_EQ can take whole buffers.
typedef std::vector<unsigned char> Bytes;

// RC4 as published, written apart from the program's own.
Bytes Rc4(const Bytes& key, const Bytes& data)
{
    // Holds each value from 0 to 255 once. The code below only swaps entries, so this stays true
    // throughout.
    std::vector<int> s(256);
    for (int i = 0; i < 256; ++i)
        s[i] = i;
    for (int i = 0, j = 0; i < 256; ++i)
    {
        // A short key is repeated over the 256 steps. It must not be empty, or the modulo would
        // divide by zero.
        j = (j + s[i] + key[i % key.size()]) % 256;
        std::swap(s[i], s[j]);
    }
    Bytes out;
    for (size_t n = 0, i = 0, j = 0; n < data.size(); ++n)
    {
        i = (i + 1) % 256;
        j = (j + s[i]) % 256;
        std::swap(s[i], s[j]);
        // The keystream is combined by XOR, so the same call encrypts and decrypts. The state is
        // local, and each call begins at the start of the keystream.
        out.push_back(static_cast<unsigned char>(data[n] ^ s[(s[i] + s[j]) % 256]));
    }
    return out;
}

// OpenSSL's Base64, with the padding bytes it counts taken off again.
Bytes DecodeBase64(const std::string& text)
{
    // Base64 turns four characters into three bytes, so the length of the text is more than enough
    // room.
    Bytes out(text.size());
    const int size = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    // OpenSSL reports malformed text with a negative size. The result is then empty, which the
    // callers' size checks catch before they cut off a salt.
    if (size < 0)
        return Bytes();
    // OpenSSL counts whole groups of three bytes: "YQ==" gives a size of 3, and its two padding
    // signs bring that down to the 1 real byte.
    size_t padding = 0;
    while (padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    out.resize(size_t(size) - padding);
    return out;
}

std::string EncodeBase64(const Bytes& bytes)
{
    // Four characters for every started group of three bytes, and one more for the zero that
    // OpenSSL writes at the end. Ten bytes need 4*4+1 = 17; the returned size of 16 then cuts the
    // zero off.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int size = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), bytes.data(), int(bytes.size()));
    out.resize(size_t(size));
    return out;
}

// The closing zero is part of what is encrypted. "value" becomes 6 bytes, and an empty password
// still leaves one byte behind the salt, which sets it apart from a text holding a salt alone.
Bytes Utf8WithZero(const wxString& value)
{
    const wxScopedCharBuffer utf8 = value.utf8_str();
    Bytes bytes(utf8.data(), utf8.data() + utf8.length());
    bytes.push_back(0);
    return bytes;
}

// Takes its first argument by value, so the seed or salt handed in stays as it was and can be used
// again.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What an encoder following the stored form writes: Base64 of salt + RC4(value, key + salt).
std::string IndependentEncode(const Bytes& key, const Bytes& salt, const wxString& value)
{
    // The two orders differ: the salt comes last in the key but first in the stored bytes, where a
    // reader must find it before it can decrypt.
    return EncodeBase64(Concat(salt, Rc4(Concat(key, salt), Utf8WithZero(value))));
}

Bytes ToBytes(const wxMemoryBuffer& buffer)
{
    const unsigned char* data = static_cast<const unsigned char*>(buffer.GetData());
    return Bytes(data, data + buffer.GetDataLen());
}

wxMemoryBuffer ToBuffer(const Bytes& bytes)
{
    wxMemoryBuffer buffer;
    buffer.AppendData(bytes.data(), bytes.size());
    return buffer;
}

// Mixes characters of one, two and three bytes in UTF-8, 13 characters in 21 bytes, so that a
// length counted in characters instead of bytes would cut the value.
const wxString c_Secret = wxString::FromUTF8("pä$$wörd € 日本");

// The log capture lives as long as the test, so its counts cover every manager the test makes.
class PasswordManagerTest : public ::testing::Test
{
protected:
    wxString SeedPath() const { return m_Dir.File("randomseed"); }
    // Reads the file anew on each call, so a test can compare its content before and after a step.
    std::string SeedFile() const { return CTempDir::ReadFile(SeedPath()); }

    CTempDir m_Dir;
    CLogCapture m_Log;
};
}   // namespace

TEST(Cipher, Rc4KnownKeystreams)
{
    struct Row
    {
        std::string key, plain;
        Bytes cipher;
    };
    const Row rows[] = {
        {"Key", "Plaintext", {0xbb, 0xf3, 0x16, 0xe8, 0xd9, 0x40, 0xaf, 0x0a, 0xd3}},
        {"Wiki", "pedia", {0x10, 0x21, 0xbf, 0x04, 0x20}},
        {"Secret", "Attack at dawn", {0x45, 0xa0, 0x1f, 0x64, 0x5f, 0xc3, 0x5b, 0x38, 0x35, 0x52, 0x54, 0x4b, 0x9b, 0xf5}},
    };
    for (const Row& row : rows)
    {
        CCipher::State state = CCipher::Setup(ToBuffer(Bytes(row.key.begin(), row.key.end())));
        Bytes data(row.plain.begin(), row.plain.end());
        // Works in place: the plain bytes in data are replaced by the encrypted ones.
        CCipher::Crypt(state, data.data(), data.size());
        EXPECT_EQ(data, row.cipher) << row.key;
    }
}

// The key buffer is both input and output. Encrypt appends the salt it drew, so a buffer that has
// been used once no longer holds the bare seed.
TEST(Cipher, EncryptPutsTheSaltFirstAndExtendsTheKey)
{
    const Bytes seed = {1, 2, 3, 4};
    wxMemoryBuffer key = ToBuffer(seed);
    const Bytes plain = Utf8WithZero("value");
    const Bytes encrypted = ToBytes(CCipher::Encrypt(ToBuffer(plain), key));
    // The iterator arithmetic below needs at least a whole salt, so a wrong size has to end the
    // test here.
    ASSERT_EQ(encrypted.size(), CCipher::SALT_LENGTH + plain.size());
    const Bytes salt(encrypted.begin(), encrypted.begin() + CCipher::SALT_LENGTH);
    EXPECT_EQ(ToBytes(key), Concat(seed, salt));
    EXPECT_EQ(Rc4(Concat(seed, salt), Bytes(encrypted.begin() + CCipher::SALT_LENGTH, encrypted.end())), plain);

    // Starts from the bare seed again, because key already carries the salt and Decrypt takes the
    // salt from the head of the data.
    wxMemoryBuffer again = ToBuffer(seed);
    EXPECT_EQ(ToBytes(CCipher::Decrypt(ToBuffer(encrypted), again)), plain);
    wxMemoryBuffer shortKey = ToBuffer(seed);
    EXPECT_TRUE(CCipher::Decrypt(ToBuffer(salt), shortKey).IsEmpty()) << "salt alone holds no data";
}

// Decoding may depend on nothing but the text and the folder: the later managers are never
// initialized and did not write the first two texts, yet the values pass between them.
TEST_F(PasswordManagerTest, StoredTextDiffersEveryTimeAndDecodesBack)
{
    CPasswordManager passwords(m_Dir.Path(), true);
    passwords.Initialize();
    const wxString first = passwords.StorePassword(c_Secret, "Google");
    const wxString second = passwords.StorePassword(c_Secret, "Google");
    EXPECT_TRUE(first.StartsWith("rs:")) << first;
    EXPECT_TRUE(second.StartsWith("rs:")) << second;
    EXPECT_NE(first, second) << "each call draws a new salt";
    EXPECT_EQ(passwords.RestorePassword(first, "Google"), c_Secret);
    EXPECT_EQ(passwords.RestorePassword(second, "Google"), c_Secret);
    EXPECT_EQ(passwords.RestorePassword(passwords.StorePassword("", "x"), "x"), "");
    // A character UTF-8 cannot hold (the toolkit's lenient decoding of bad bytes makes them)
    // is stored as U+FFFD instead of stopping the encoding.
    wxString odd = "ab";
    odd += wxUniChar(0x124EDA);
    const wxString oddStored = passwords.StorePassword(odd, "x");
    EXPECT_EQ(passwords.RestorePassword(oddStored, "x"), wxString("ab") + wxUniChar(0xFFFD));

    // A second run with the same folder reads them too.
    CPasswordManager restarted(m_Dir.Path(), true);
    EXPECT_EQ(restarted.RestorePassword(first, "Google"), c_Secret);
    // No key store here: the other setting gives the same form.
    CPasswordManager keyStoreFirst(m_Dir.Path(), false);
    // Both managers use the seed file in the same folder, which is why the first can read what
    // this one stored.
    const wxString third = keyStoreFirst.StorePassword(c_Secret, "Google");
    EXPECT_TRUE(third.StartsWith("rs:"));
    EXPECT_EQ(passwords.RestorePassword(third, "Google"), c_Secret);
    // Replacing the odd character above is not reported as an error either.
    EXPECT_EQ(m_Log.Count("ERROR"), 0) << m_Log.All();
}

TEST_F(PasswordManagerTest, SeedFileIsFourPrivateBytesAndNeverRewritten)
{
    CPasswordManager passwords(m_Dir.Path(), true);
    EXPECT_FALSE(wxFileExists(SeedPath())) << "the seed is made when a value is first stored";
    (void)passwords.StorePassword("one", "s");
    const std::string seed = SeedFile();
    EXPECT_EQ(seed.size(), 4u);
    struct stat info;
    // A failed stat would leave info unset, so the mode may only be looked at after this check.
    ASSERT_EQ(stat(SeedPath().fn_str(), &info), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    (void)passwords.StorePassword("two", "s");
    // The seed is part of the key of every stored text, so writing a new one would make the first
    // value unreadable.
    EXPECT_EQ(SeedFile(), seed);
    wxArrayString files;
    EXPECT_EQ(wxDir::GetAllFiles(m_Dir.Path(), &files), 1u) << "no temporary file is left behind";
}

TEST_F(PasswordManagerTest, AnIndependentDecoderReadsWhatWasStored)
{
    CPasswordManager passwords(m_Dir.Path(), true);
    const wxString stored = passwords.StorePassword(c_Secret, "CalDAV");
    const std::string seedText = SeedFile();
    ASSERT_EQ(seedText.size(), 4u);
    const Bytes seed(seedText.begin(), seedText.end());

    // Skips the three characters of "rs:". The secret gives 21 bytes and a zero, so the decoded
    // blob is 10 + 22 = 32 bytes long.
    const Bytes blob = DecodeBase64(stored.Mid(3).ToStdString());
    // Ten bytes are the salt; anything to decrypt has to come after them.
    ASSERT_GT(blob.size(), 10u);
    const Bytes salt(blob.begin(), blob.begin() + 10);
    const Bytes cipher(blob.begin() + 10, blob.end());
    EXPECT_EQ(Rc4(Concat(seed, salt), cipher), Utf8WithZero(c_Secret));

    // And the other way: a text written by the independent encoder is read by the program.
    const Bytes otherSalt = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    const std::string written = "rs:" + IndependentEncode(seed, otherSalt, "other secret");
    EXPECT_EQ(passwords.RestorePassword(written, "CalDAV"), "other secret");
}

TEST_F(PasswordManagerTest, KeyStoreFormCannotBeReadHere)
{
    CPasswordManager passwords(m_Dir.Path(), false);
    EXPECT_EQ(passwords.RestorePassword("os:x", "Google"), "");
    EXPECT_TRUE(m_Log.Contains("ERROR: Failed to decrypt the data: os:x")) << m_Log.All();
    // Well-formed Base64 of 20 bytes fails just like the malformed text above, so the outcome does
    // not hang on the encoding.
    EXPECT_EQ(passwords.RestorePassword("os:" + wxString(EncodeBase64(Bytes(20, 7))), "Google"), "");
    EXPECT_EQ(m_Log.Count("Failed to decrypt the data: os:"), 2);
}

// A text that cannot be decoded gives an empty value. Handing the text back would pass it off as a
// password.
TEST_F(PasswordManagerTest, BadTextsDecodeToNothingAndNeverToThemselves)
{
    CPasswordManager passwords(m_Dir.Path(), true);
    const wxString good = passwords.StorePassword("secret value", "s");
    ASSERT_TRUE(good.StartsWith("rs:"));
    // The value with its zero takes 13 bytes and the salt 10. These 23 bytes make 32 characters,
    // the last a padding sign, so one more "=" gives 33, which is no multiple of four.
    const wxString body = good.Mid(3);

    struct Row
    {
        wxString text;
        wxString value;
    };
    const Row rows[] = {
        {"rs:", ""},
        {"rs:not base64!", ""},
        {"rs:" + body.Left(4) + "\n" + body.Mid(4), ""},   // a line break is not Base64
        {"rs:" + body + "=", ""},
        {"rs:" + body.Left(body.length() - 4), ""},         // cut short: the length no longer fits
        {"rs:" + wxString(EncodeBase64(Bytes(10, 1))), ""}, // salt only
        {"rs:" + body, "secret value"},
        // Without a known prefix a text is the legacy form; one that does not decode gives
        // nothing, never the text as a clear value.
        {"", ""},
        {"hunter2", ""},
        {"QUJD", ""},
        {wxString::FromUTF8("clear ünïcode"), ""},
        {wxString(EncodeBase64(Bytes(30, 0x41))), ""},
        {wxString(EncodeBase64(Bytes(10, 0x41))), ""},   // salt only
    };
    for (const Row& row : rows)
        EXPECT_EQ(passwords.RestorePassword(row.text, "s"), row.value) << row.text;
    // Unlike the "os:" form, these texts are turned down without an error line.
    EXPECT_EQ(m_Log.Count("ERROR"), 0) << m_Log.All();
}

// A text without a prefix is keyed by the machine identifier plus its salt. The encoder of this
// file writes such texts, as StorePassword gives the "rs:" form in these tests.
TEST_F(PasswordManagerTest, LegacyTextsUseTheMachineIdentifier)
{
    const Bytes machineId(20, 0x5a);
    const Bytes salt = {1, 1, 2, 3, 5, 8, 13, 21, 34, 55};
    const wxString legacy = IndependentEncode(machineId, salt, c_Secret);

    // The identifier comes from a function handed to the constructor, so the outcome does not
    // depend on the machine running the test.
    CPasswordManager passwords(m_Dir.Path(), true, [&] { return ToBuffer(machineId); });
    EXPECT_EQ(passwords.RestorePassword(legacy, "s"), c_Secret);
    // RC4 has no failure of its own: a wrong key just yields other bytes. The manager has to turn
    // those into an empty value.
    CPasswordManager otherMachine(m_Dir.Path(), true, [] { return ToBuffer(Bytes(20, 0x11)); });
    EXPECT_EQ(otherMachine.RestorePassword(legacy, "s"), "") << "not readable here: nothing, not the text";

    // Without an identifier of its own the manager takes this machine's.
    const Bytes here = ToBytes(CPasswordManager::GetMachineID());
    const wxString written = IndependentEncode(here, salt, "on this machine");
    EXPECT_EQ(CPasswordManager(m_Dir.Path(), true).RestorePassword(written, "s"), "on this machine");
    EXPECT_FALSE(wxFileExists(SeedPath())) << "reading never makes a seed";
}

TEST(MachineIdTest, TwentyBytesTheSameOnEveryCallAndThread)
{
    const Bytes first = ToBytes(CPasswordManager::GetMachineID());
    ASSERT_EQ(first.size(), 20u);
    // Without an IDE disk that answers, the identifier is 20 zero bytes.
    if (access("/dev/hda", R_OK) != 0)
    {
        EXPECT_EQ(first, Bytes(20, 0));
    }
    // Sized before the threads start, since each thread keeps a reference to its element and
    // growing the vector would move the elements.
    std::vector<Bytes> seen(8);
    std::vector<std::thread> threads;
    for (Bytes& bytes : seen)
        threads.emplace_back([&bytes] { bytes = ToBytes(CPasswordManager::GetMachineID()); });
    // The results may be read only after every thread has ended. Each wrote to its own element, so
    // no lock is needed.
    for (std::thread& thread : threads)
        thread.join();
    for (const Bytes& bytes : seen)
        EXPECT_EQ(bytes, first);
    // A caller changing its copy leaves the cache alone.
    wxMemoryBuffer copy = CPasswordManager::GetMachineID();
    // Changes the first byte of the returned buffer; the next call must still give the identifier
    // as it was.
    static_cast<unsigned char*>(copy.GetData())[0] ^= 0xff;
    EXPECT_EQ(ToBytes(CPasswordManager::GetMachineID()), first);
}

TEST_F(PasswordManagerTest, WithoutASeedFileValuesLastForThisRunOnly)
{
    // This folder is never created, so no seed file can be written in it.
    const wxString folder = m_Dir.File("not-there");
    CPasswordManager passwords(folder, true);
    const wxString first = passwords.StorePassword(c_Secret, "s");
    const wxString second = passwords.StorePassword("second", "s");
    EXPECT_TRUE(first.StartsWith("rs:"));
    // Both values come back although no file exists, so the manager keeps one seed in memory for
    // its lifetime.
    EXPECT_EQ(passwords.RestorePassword(first, "s"), c_Secret);
    EXPECT_EQ(passwords.RestorePassword(second, "s"), "second");
    // Two values were stored, but the failure is reported once.
    EXPECT_EQ(m_Log.Count("ERROR: The password seed file " + folder + "/randomseed cannot be created"), 1) << m_Log.All();
    EXPECT_FALSE(wxFileExists(folder + "/randomseed"));

    // Not under a key made of the stored salt alone: a later run cannot read them.
    const Bytes blob = DecodeBase64(first.Mid(3).ToStdString());
    ASSERT_GT(blob.size(), 10u);
    const Bytes salt(blob.begin(), blob.begin() + 10);
    // With an empty seed the key would be the salt alone, and the salt stands readable at the head
    // of the text. Decrypting with just the salt must therefore not give the value.
    EXPECT_NE(Rc4(salt, Bytes(blob.begin() + 10, blob.end())), Utf8WithZero(c_Secret));
    // A new manager on the same folder stands for the next run, which has no access to the seed
    // held in memory.
    CPasswordManager restarted(folder, true);
    EXPECT_NE(restarted.RestorePassword(first, "s"), c_Secret);
}

TEST_F(PasswordManagerTest, ASeedFileThatCannotBeReadIsNotReplaced)
{
    // A directory under the seed's name exists but cannot be read as a file, which sets this case
    // apart from a seed that is merely absent.
    ASSERT_TRUE(wxMkdir(SeedPath()));   // in the way, and not readable as a file
    CPasswordManager passwords(m_Dir.Path(), true);
    const wxString stored = passwords.StorePassword("value", "s");
    EXPECT_EQ(passwords.RestorePassword(stored, "s"), "value");
    (void)passwords.StorePassword("again", "s");
    // Storing twice gives one report, and the value above could still be read back within this
    // run.
    EXPECT_EQ(m_Log.Count("ERROR: The password seed file " + SeedPath() + " cannot be read"), 1) << m_Log.All();
    EXPECT_TRUE(wxDirExists(SeedPath()));
}

TEST_F(PasswordManagerTest, ShortOrDeletedSeedFileIsMadeAnew)
{
    // Two bytes are less than the four a seed has, so the file counts as having no seed and is
    // written anew.
    ASSERT_TRUE(CTempDir::WriteFile(SeedPath(), "ab"));
    CPasswordManager passwords(m_Dir.Path(), true);
    const wxString stored = passwords.StorePassword(c_Secret, "s");
    EXPECT_EQ(SeedFile().size(), 4u);
    EXPECT_EQ(passwords.RestorePassword(stored, "s"), c_Secret);

    ASSERT_EQ(unlink(SeedPath().fn_str()), 0);
    // The same manager could read this text a moment ago. Once the file is gone it no longer can,
    // so a seed that came from a file is not served from memory after the file is deleted.
    EXPECT_NE(passwords.RestorePassword(stored, "s"), c_Secret);
    const wxString next = passwords.StorePassword("next", "s");
    EXPECT_EQ(SeedFile().size(), 4u);
    EXPECT_EQ(passwords.RestorePassword(next, "s"), "next");
    EXPECT_NE(passwords.RestorePassword(stored, "s"), c_Secret) << "the new seed does not read the old texts";
    EXPECT_EQ(m_Log.Count("ERROR"), 0) << m_Log.All();
}

// If two threads each made a seed, only one could remain in the file, and values encrypted with
// the other would be lost. Reading all eight back shows that they shared one.
TEST_F(PasswordManagerTest, ThreadsStoringTheirFirstValuesShareOneSeed)
{
    CPasswordManager passwords(m_Dir.Path(), true);
    const int count = 8;
    // One slot per thread, sized in advance, so the threads never write to the same element or
    // make the vector grow.
    std::vector<wxString> stored(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] { stored[i] = passwords.StorePassword(wxString::Format("secret %d", i), "s"); });
    for (std::thread& thread : threads)
        thread.join();
    // wxLog holds back messages from other threads until the main thread flushes them, so an error
    // raised in a thread could otherwise be missed by the count.
    m_Log.Flush();
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(passwords.RestorePassword(stored[i], "s"), wxString::Format("secret %d", i));
    EXPECT_EQ(m_Log.Count("ERROR"), 0) << m_Log.All();
}

TEST_F(PasswordManagerTest, NoSecretReachesTheLog)
{
    // A distinctive text, so that finding it in the log can only mean the value was written there.
    const wxString secret = "planted-secret-4711";
    CPasswordManager passwords(m_Dir.File("not-there"), true);   // the error path logs too
    const wxString stored = passwords.StorePassword(secret, "s");
    (void)passwords.RestorePassword(stored, "s");
    (void)passwords.RestorePassword("rs:garbage", "s");
    // A folder that exists takes the ordinary path with a seed file, after the failing one above.
    CPasswordManager elsewhere(m_Dir.Path(), true);
    (void)elsewhere.RestorePassword(elsewhere.StorePassword(secret, "s"), "s");
    m_Log.Flush();
    // An empty log would pass the next check without proving anything, so something must have been
    // logged first.
    EXPECT_GT(m_Log.Lines().size(), 0u);
    EXPECT_FALSE(m_Log.Contains(secret)) << m_Log.All();
}
