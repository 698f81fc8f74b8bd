#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
std::vector<uint8_t> declaredJpeg(uint32_t width, uint32_t height, std::vector<uint8_t> jpeg = {}) {
    if (jpeg.empty()) {
        const std::string small = testsupport::jpegBytes(8, 8, 200, 40, 40);
        jpeg.assign(small.begin(), small.end());
    }
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
            break;
        }
    return jpeg;
}


struct JpegKind {
    bool grey = false;
    bool full = false;  // 4:4:4 instead of libjpeg's 4:2:0
    bool progressive = false;
    std::vector<jpeg_scan_info> scans = {};  // a scan script of its own when not empty
};

// A w × h JPEG of a soft pattern (so every scan carries data), made the way an encoder would.
std::vector<uint8_t> jpegOf(int w, int h, JpegKind kind) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = kind.grey ? 1 : 3;
    info.in_color_space = kind.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (kind.full) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    if (kind.progressive) jpeg_simple_progression(&info);
    if (!kind.scans.empty()) {
        info.scan_info = kind.scans.data();
        info.num_scans = int(kind.scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(std::size_t(w) * info.input_components);
    while (info.next_scanline < info.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = uint8_t((i * 7 + info.next_scanline * 5) % 251);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// A grey progressive script that sends every coefficient on its own, one bit at a time: valid,
// and 704 scans long.
std::vector<jpeg_scan_info> bitByBitScans() {
    std::vector<jpeg_scan_info> scans;
    auto add = [&scans](int ss, int se, int ah, int al) {
        jpeg_scan_info scan{};
        scan.comps_in_scan = 1;
        scan.Ss = ss, scan.Se = se, scan.Ah = ah, scan.Al = al;
        scans.push_back(scan);
    };
    for (int k = 0; k < 64; ++k) {
        add(k, k, 0, 10);
        for (int al = 9; al >= 0; --al) add(k, k, al + 1, al);
    }
    return scans;
}

// Where the entropy-coded data of the last scan starts (after its SOS header).
std::size_t lastScanData(const std::vector<uint8_t>& jpeg) {
    std::size_t at = 0;
    for (std::size_t i = 2; i + 3 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) at = i + 2 + (std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
    return at;
}

// A PNG of one row whose IDAT goes on, after that row, with `extra` bytes that inflate to
// nothing the picture needs (random, so they cannot be squeezed).
std::vector<uint8_t> pngWithTail(std::size_t extra) {
    std::vector<uint8_t> raw = {0, 10, 20, 30, 255, 40, 50, 60, 255};  // filter 0, two RGBA pixels
    std::srand(7);
    for (std::size_t i = 0; i < extra; ++i) raw.push_back(uint8_t(std::rand()));
    // zlib by hand, in stored blocks: nothing to squeeze and no library needed.
    std::vector<uint8_t> packed = {0x78, 0x01};
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        packed.push_back(at + n == raw.size() ? 1 : 0);
        packed.insert(packed.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        packed.insert(packed.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    }
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
    put32(packed, b << 16 | a);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&png](const char* type, const std::vector<uint8_t>& body) {
        put32(png, uint32_t(body.size()));
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), body.begin(), body.end());
        png.insert(png.end(), typed.begin(), typed.end());
        put32(png, crc32(typed.data(), typed.size()));
    };
    std::vector<uint8_t> ihdr;
    put32(ihdr, 2);
    put32(ihdr, 1);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

// Each of these would cost far more than a picture may: seconds of work or a hundred megabytes
// and more. Each is refused with a line that says why, and before the memory is taken.
TEST(ImageLimitsTest, HostilePicturesAreRefusedWithAReason) {
    const std::vector<uint8_t> progressive420 = jpegOf(64, 64, {.progressive = true});
    const std::vector<uint8_t> progressive444 = jpegOf(64, 64, {.full = true, .progressive = true});
    const std::vector<uint8_t> manyScans = jpegOf(16, 16, {.grey = true, .scans = bitByBitScans()});
    // The last scan again and again: 20,000 scans in a small file.
    std::vector<uint8_t> repeated = jpegOf(64, 64, {.progressive = true});
    {
        std::size_t sos = repeated.size() - 2;
        while (!(repeated[sos] == 0xFF && repeated[sos + 1] == 0xDA)) --sos;
        const std::vector<uint8_t> scan(repeated.begin() + long(sos), repeated.end() - 2);
        repeated.resize(repeated.size() - 2);
        for (int i = 0; i < 20000; ++i) repeated.insert(repeated.end(), scan.begin(), scan.end());
        repeated.insert(repeated.end(), {0xFF, 0xD9});
    }
    // Data that stops in the middle of a scan and goes on with the end marker: libjpeg would
    // pad the rest with grey ("premature end of data segment").
    std::vector<uint8_t> endsEarly = jpegOf(64, 64, {});
    endsEarly.resize(lastScanData(endsEarly) + (endsEarly.size() - lastScanData(endsEarly)) / 3);
    endsEarly.insert(endsEarly.end(), {0xFF, 0xD9});
    std::vector<uint8_t> cutMidScan = jpegOf(64, 64, {});
    cutMidScan.resize(lastScanData(cutMidScan) + 40);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {"progressive 4:2:0 declaring 4096 x 4096", declaredJpeg(4096, 4096, progressive420),
         "would need 112 MB to decode, more than the 100 MB allowed"},
        {"progressive 4:4:4 declaring 4096 x 4096", declaredJpeg(4096, 4096, progressive444),
         "would need 160 MB to decode, more than the 100 MB allowed"},
        {"704 scans", manyScans, "is a JPEG of too many scans"},
        {"20,000 scans", repeated, "is a corrupt JPEG"},
        {"jpeg ending in the middle of its data", endsEarly, "is a corrupt JPEG"},
        {"jpeg cut in the middle of its data", cutMidScan, "is a truncated JPEG"},
        {"png inflating on after its rows", pngWithTail(1 << 20), "is corrupt or truncated"},
    };
    for (const Case& c : cases) {
        LogRecorder logs;
        Image image;
        EXPECT_FALSE(image.initWithImageData(c.bytes.data(), c.bytes.size(), c.name)) << c.name;
        EXPECT_EQ(logs.count(std::string(c.name) + " " + c.why), 1) << c.name;
        EXPECT_TRUE(image.getData().empty()) << c.name;
        engine::resetLogOnce();
    }
}

// Real pictures up to 2048 × 2048 of every kind still decode, whatever their scans.
TEST(ImageLimitsTest, LargeRealJpegsOfEveryKindDecode) {
    const JpegKind kinds[] = {{}, {.full = true}, {.grey = true}, {.progressive = true},
                              {.full = true, .progressive = true}, {.grey = true, .progressive = true}};
    for (const JpegKind& kind : kinds) {
        const std::vector<uint8_t> bytes = jpegOf(2048, 2048, kind);
        Image image;
        ASSERT_TRUE(image.initWithImageData(bytes.data(), bytes.size(), "large")) << kind.grey << kind.full << kind.progressive;
        EXPECT_EQ(image.getWidth(), 2048);
        EXPECT_EQ(image.getHeight(), 2048);
    }
    // A little slack after the rows, as some encoders leave, is not a reason to refuse.
    const std::vector<uint8_t> padded = pngWithTail(100);
    Image image;
    ASSERT_TRUE(image.initWithImageData(padded.data(), padded.size(), "padded"));
    EXPECT_EQ(image.pixel(1, 0)[0], 40);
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
