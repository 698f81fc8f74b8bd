/*
 * Checks the MD5 digest, the cache paths built from it and the percent-encoding of URLs, without a
 * server. The digest is pinned to published answers first, and the later tests then use
 * digestOfString() as their reference.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/net/SHCacheManager.h"
#include "game/net/SHMd5.h"
#include "game/net/SHUrlEncoding.h"

using namespace SHSupports;

struct Md5Case {
    const char* text;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Md5Case kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(SHMd5, MatchesTheRfc1321TestSuite) {
    for (const auto& c : kRfc1321) EXPECT_EQ(SHMd5::digestOfString(c.text), c.digest) << '"' << c.text << '"';
}

TEST(SHMd5, PiecewiseAppendEqualsOneAppendAcrossBlockEdges) {
    // Lengths around the 56- and 64-byte padding edges, fed in awkward pieces.
    for (std::size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
        std::string text;
        // Gives a, h, o, v, c and so on. Neighbouring bytes differ, so a lost or shifted byte
        // changes the digest.
        for (std::size_t i = 0; i < length; ++i) text += char('a' + i * 7 % 26);
        md5_state_t state;
        md5_init(&state);
        // 13 does not divide 64, so pieces straddle the block edge: the fifth covers bytes 52 to
        // 64. The last piece is cut to what is left, 3 bytes for length 55.
        for (std::size_t off = 0; off < length; off += 13)
            md5_append(&state, reinterpret_cast<const md5_byte_t*>(text.data()) + off, std::min<std::size_t>(13, length - off));
        md5_byte_t digest[16];
        md5_finish(&state, digest);
        // 32 digits and a terminator. Each snprintf writes two digits and a null, which the next
        // one overwrites.
        char hex[33];
        for (int i = 0; i < 16; ++i) std::snprintf(hex + i * 2, 3, "%02x", digest[i]);
        EXPECT_EQ(std::string(hex), SHMd5::digestOfString(text)) << length;
    }
}

TEST(SHMd5, CacheKeyIsTheDigestAndThePathHoldsNothingOfTheUrl) {
    SHCacheManager* cache = SHCacheManager::shareManager();
    // The manager is shared, so its path is put back at the end for later tests.
    const std::string saved = cache->getCachePath();
    EXPECT_EQ(cache->keyForURL(""), "d41d8cd98f00b204e9800998ecf8427e");
    cache->setCachePath("/tmp/cache");
    const std::string hostile = "http://x/../../etc/passwd?a=/b\\c";
    // The path was set without a final slash, and one is added.
    EXPECT_EQ(cache->fullFilePathForURL(hostile.c_str()), "/tmp/cache/" + SHMd5::digestOfString(hostile));
    cache->setCachePath(saved);
}

TEST(SHUrlEncoding, EscapesAndUnescapesWholeStrings) {
    const std::pair<const char*, const char*> cases[] = {
        {"a b&c", "a%20b%26c"}, {"plain-._~09AZ", "plain-._~09AZ"}, {"=/?#%", "%3D%2F%3F%23%25"}, {"", ""}};
    for (auto [plain, escaped] : cases) {
        EXPECT_EQ(SHUrlEncoding::encoding(plain), escaped);
        EXPECT_EQ(SHUrlEncoding::decoding(escaped), plain);
    }
    // The length is given because a plain literal would end at the zero byte, which decoding has
    // to keep.
    EXPECT_EQ(SHUrlEncoding::decoding("a%00b"), std::string("a\0b", 3));
}
