// The shared pieces of an OAuth sign-in: the proof key and form-encoded bodies.
#include <set>

#include <gtest/gtest.h>

#include "Plugins/Common/OAuth.h"

namespace
{
TEST(OAuth, VerifierAndChallenge)
{
    // The example pair of the proof-key standard.
    EXPECT_EQ(COAuth::Challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    std::set<wxString> seen;
    for (int i = 0; i < 8; ++i)
    {
        const wxString verifier = COAuth::NewVerifier();
        ASSERT_EQ(verifier.length(), 43U);
        EXPECT_EQ(verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), wxString::npos);
        seen.insert(verifier);
    }
    EXPECT_EQ(seen.size(), 8U);
}

TEST(OAuth, FormBodyEncodesEveryValue)
{
    EXPECT_EQ(COAuth::FormBody({{"code", "4/0A&b=c+d e%"}, {"redirect_uri", "http://127.0.0.1:35423"},
                                {"name", wxString::FromUTF8("Zoë")}, {"empty", ""}}),
              "code=4%2F0A%26b%3Dc%2Bd%20e%25&redirect_uri=http%3A%2F%2F127.0.0.1%3A35423&name=Zo%C3%AB&empty=");
    EXPECT_EQ(COAuth::Escape("a-._~Z9"), "a-._~Z9");
}

}   // namespace
