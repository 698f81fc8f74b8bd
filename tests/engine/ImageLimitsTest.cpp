/*
 * Builds PNG and JPEG data whose headers declare chosen sizes and checks which of them the decoder
 * accepts. The PNG is assembled chunk by chunk with valid checksums, while the JPEG is a real 8 x
 * 8 picture with its declared size patched. One test expects refusal with a precise log line and
 * an image left empty, the other sends pictures exactly at the limit through encoding and decoding
 * and compares every byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/PlatformTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "TestPictures.h"

using engine::Image;
using testsupport::LogRecorder;

namespace {

uint32_t crc32(const uint8_t* p, std::size_t n) {
    uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // The term 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// A PNG whose header declares width × height, followed by `junk` bytes of IDAT that decode to
// nothing useful: what a hostile server sends.
std::vector<uint8_t> declaredPng(uint32_t width, uint32_t height, std::size_t junk) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&png](const char* type, const std::vector<uint8_t>& body) {
        // The length counts the body alone, while the checksum covers the four type letters and
        // the body. IEND therefore has length 0 but still carries a checksum of its type.
        put32(png, uint32_t(body.size()));
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), body.begin(), body.end());
        png.insert(png.end(), typed.begin(), typed.end());
        put32(png, crc32(typed.data(), typed.size()));
    };
    std::vector<uint8_t> ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    chunk("IHDR", ihdr);
    chunk("IDAT", std::vector<uint8_t>(junk, 0x5a));
    chunk("IEND", {});
    return png;
}

// A small JPEG whose frame header is made to declare width × height.
std::vector<uint8_t> declaredJpeg(uint32_t width, uint32_t height) {
    const std::string small = testsupport::jpegBytes(8, 8, 200, 40, 40);
    std::vector<uint8_t> jpeg(small.begin(), small.end());
    // After the two marker bytes come a two-byte length and one precision byte, so height starts
    // at offset 5 and width at 7, high byte first: 4097 is written as 0x10, 0x01. The loop bound
    // keeps offset 8 inside the data.
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
            break;
        }
    return jpeg;
}

TEST(ImageLimitsTest, PicturesOverTheLimitAreRefusedFromTheirHeader) {
    struct Case {
        const char* format;
        uint32_t width, height;
    } cases[] = {{"png", 16384, 16384}, {"png", 4097, 1}, {"png", 1, 4097}, {"png", 100000, 3},
                 {"jpeg", 16384, 16384}, {"jpeg", 4097, 8}, {"jpeg", 8, 4097}};
    for (const Case& c : cases) {
        LogRecorder logs;
        const std::vector<uint8_t> bytes = std::string(c.format) == "png" ? declaredPng(c.width, c.height, 1 << 20)
                                                                           : declaredJpeg(c.width, c.height);
        Image image;
        EXPECT_FALSE(image.initWithImageData(bytes.data(), bytes.size(), "huge")) << c.format << " " << c.width << "x"
                                                                                   << c.height;
        // The PNG body could not be decoded anyway, so a false result alone proves little; this
        // message shows that the declared size was the reason.
        EXPECT_EQ(logs.count("huge is " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                             ", larger than the 4096 x 4096 allowed"),
                  1)
            << c.format;
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_TRUE(image.getData().empty());
        // The PNG and JPEG cases at 16384 x 16384 expect the same text, each in its own recorder,
        // so the log-once state is cleared between cases.
        engine::resetLogOnce();
    }
}

TEST(ImageLimitsTest, PicturesAtTheLimitStillDecode) {
    for (auto [w, h] : {std::pair{4096, 1}, std::pair{1, 4096}}) {
        Image source;
        std::vector<uint8_t> rgba(std::size_t(w) * h * 4, 0);
        // Red holds the pixel index modulo 256, so shifted or swapped pixels show up in the final
        // comparison.
        for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = uint8_t(i / 4), rgba[i + 3] = 255;
        ASSERT_TRUE(source.initWithRawData(w, h, rgba));
        const std::vector<uint8_t> png = source.encodePng(true);
        Image image;
        ASSERT_TRUE(image.initWithImageData(png.data(), png.size(), "edge.png")) << w << "x" << h;
        EXPECT_EQ(image.getWidth(), w);
        EXPECT_EQ(image.getHeight(), h);
        EXPECT_EQ(image.getData(), rgba);
    }
    // The full square is tested through the size check alone, which spares the test a 64 MiB RGBA
    // buffer. Both sides may equal 4096, but a zero side is refused.
    EXPECT_TRUE(Image::fitsDecodeLimits(4096, 4096, "x"));
    EXPECT_FALSE(Image::fitsDecodeLimits(0, 10, "x"));
}

}  // namespace
