// The shared pieces of an OAuth sign-in: the proof key, its digest and form-encoded bodies.
#include <array>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Plugins/Common/OAuth.h"
#include "Plugins/Common/Sha256.h"

namespace
{
// Pins the sign-in helpers to results known in advance, since a server compares the challenge
// exactly. The challenge is a SHA-256 digest in URL-safe base64, and the digest has a test of its
// own, which tells a wrong hash from a wrong encoding. A new verifier has no fixed value and is
// checked by its length, its alphabet and its being different each time. The consent query then
// uses the known pair again, which ties the query to the challenge.
TEST(OAuth, VerifierAndChallenge)
{
    // The example pair of the proof-key standard.
    EXPECT_EQ(COAuth::Challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    std::set<wxString> seen;
    for (int i = 0; i < 8; ++i)
    {
        const wxString verifier = COAuth::NewVerifier();
        // 43 characters hold 32 bytes in base64 without padding: 256 bits at 6 a character,
        // rounded up.
        ASSERT_EQ(verifier.length(), 43U);
        EXPECT_EQ(verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), wxString::npos);
        seen.insert(verifier);
    }
    // The set drops duplicates, so eight entries mean that no verifier was repeated.
    EXPECT_EQ(seen.size(), 8U);
}

// The standard's examples and the lengths where the padding needs a second block.
TEST(OAuth, Sha256OfEveryLength)
{
    // A block has 64 bytes, and the padding takes at least nine of them, so 55 bytes is the
    // longest text that fits in one block. The 56 letters above it and the 64 bytes below it both
    // need a second one.
    const struct
    {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
    {
        std::array<uint8_t, CSha256::c_DigestBytes> digest{};
        ASSERT_TRUE(CSha256::Digest(c.text.data(), c.text.size(), digest));
        std::string hex;
        for (const uint8_t byte : digest)
        {
            const char digits[] = "0123456789abcdef";
            // The high half of a byte comes first: 0xe3 gives "e", then "3".
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
        EXPECT_EQ(hex, c.digest) << c.text.size() << " bytes";
    }
}

TEST(OAuth, FormBodyEncodesEveryValue)
{
    // A space is sent as %20 and a real plus as %2B, so neither can be read as the other. Other
    // text is encoded by its UTF-8 bytes (ë gives %C3%AB), and an empty value keeps its name and
    // equals sign.
    EXPECT_EQ(COAuth::FormBody({{"code", "4/0A&b=c+d e%"}, {"redirect_uri", "http://127.0.0.1:35423"},
                                {"name", wxString::FromUTF8("Zoë")}, {"empty", ""}}),
              "code=4%2F0A%26b%3Dc%2Bd%20e%25&redirect_uri=http%3A%2F%2F127.0.0.1%3A35423&name=Zo%C3%AB&empty=");
    EXPECT_EQ(COAuth::Escape("a-._~Z9"), "a-._~Z9");
}

// The end of a consent address: the client and the hint escaped (the hint's "@" kept), no hint
// without an account, the challenge of the verifier.
TEST(OAuth, ConsentQueryEnd)
{
    const char* verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
    const char* challenge = "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256";
    // A bare plus in the hint could be read as a space, hence %2B in the first row. The last row
    // shows that every "@" of a hint is kept, not just the first.
    const struct
    {
        const char* clientId;
        const char* email;
        wxString query;
    } cases[] = {
        {"id 1", "ann.lee+cal@example.org",
         wxString("&response_type=code&client_id=id%201&login_hint=ann.lee%2Bcal@example.org") + challenge},
        {"dep-id", "", wxString("&response_type=code&client_id=dep-id") + challenge},
        {"a&b", "x@y@z", wxString("&response_type=code&client_id=a%26b&login_hint=x@y@z") + challenge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(COAuth::ConsentQueryEnd(c.clientId, c.email, verifier), c.query) << c.clientId;
}

}   // namespace
