/*
 * Checks md5Hex against known digests, checks that splitting the input over two update calls gives
 * the one-shot digest, and checks that misusing Md5Digest leaves its state alone while writing one
 * message per misuse to standard error.
 */
#include "text/Md5Digest.h"

#include <gtest/gtest.h>

TEST(Md5Digest, MatchesTheRfc1321TestSuite)
{
    struct Case
    {
        std::string_view input;
        std::string_view digest;
    };
    const Case cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
            "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(md5Hex(c.input), c.digest) << c.input;
}

TEST(Md5Digest, PiecewiseUpdatesGiveTheSameDigest)
{
    // Pieces that straddle the 64-byte blocks and the 56-byte padding boundary.
    std::string text(200, 'x');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 23);
    // The 200-byte text cycles through the letters a to w. Each split feeds the first piece, then
    // the rest, then finalizes, and the result is compared with md5Hex of the whole text.
    for (size_t split : { 1u, 55u, 56u, 63u, 64u, 65u, 127u }) {
        Md5Digest digest;
        digest.update(std::string_view(text).substr(0, split));
        digest.update(std::string_view(text).substr(split));
        digest.finalize();
        EXPECT_EQ(digest.hexDigest(), md5Hex(text)) << split;
    }
}

// Calls out of order. hexDigest before finalize returns empty, and update after finalize and a
// second finalize are ignored. So the digest stays that of "abc", matching the known-digest table,
// and the three messages appear in call order.
TEST(Md5Digest, MisuseChangesNothingAndSaysSoOnStandardError)
{
    Md5Digest digest;
    testing::internal::CaptureStderr();
    EXPECT_EQ(digest.hexDigest(), "");
    digest.update("abc");
    digest.finalize();
    digest.update("more");
    digest.finalize();
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(digest.hexDigest(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(errors,
        "MD5::hex_digest:  Can't get digest if you haven't finalized the digest!\n"
        "MD5::update:  Can't update a finalized digest!\n"
        "MD5::finalize:  Already finalized this digest!\n");
}
