/*
 * Hands encoded bytes to engine::Image::initWithImageData and checks the RGBA that comes out. The
 * first test mixes PNG, JPEG and unusable input, samples one pixel of each decoded picture and
 * expects a log line for each refusal. The second covers PNG alone and compares whole pixel
 * buffers. Each case gets a new Image, so no decode can lean on the result of the one before.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <utility>

#include "EngineTest.h"
#include "TestPictures.h"
#include "engine/render/Image.h"

using testsupport::jpegBytes;
using testsupport::pngBytes;

namespace {

class ImageDecodeTest : public testsupport::EngineTest {};

// The format comes from the bytes alone; a picture decodes to its size and colour, anything
// else (cut off, an error page, nothing) is refused with a log line.
TEST_F(ImageDecodeTest, FormatFromTheFirstBytes) {
    const std::string png = pngBytes(8, 6, 200, 40, 10);
    // 9 x 7 is no multiple of JPEG's 8 x 8 blocks: a row needs two blocks, and the corner pixel
    // read below, (8, 6), sits in the second, of which one column is kept.
    const std::string jpeg = jpegBytes(9, 7, 200, 40, 10);
    struct Case {
        const char* name;
        std::string bytes;
        int width, height;  // 0: refused
        int r, g, b;
    } cases[] = {
        {"png", png, 8, 6, 200, 40, 10},
        {"jpeg", jpeg, 9, 7, 200, 40, 10},
        {"progressive jpeg", jpegBytes(17, 5, 200, 40, 10, false, true), 17, 5, 200, 40, 10},
        {"grey jpeg", jpegBytes(4, 4, 90, 0, 0, true), 4, 4, 90, 90, 90},
        {"png cut in half", png.substr(0, png.size() / 2), 0, 0, 0, 0, 0},
        {"jpeg cut in half", jpeg.substr(0, jpeg.size() / 2), 0, 0, 0, 0, 0},
        {"jpeg header only", jpeg.substr(0, 3), 0, 0, 0, 0, 0},
        {"html page", "<html><body>Not found</body></html>", 0, 0, 0, 0, 0},
        {"gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;", 0, 0, 0, 0, 0},
        {"empty", "", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        engine::Image image;
        // Taken anew for each case, so lines logged by earlier refusals cannot satisfy the check
        // below.
        const int logsBefore = int(m_log.size());
        const bool ok = image.initWithImageData(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.name);
        // A picture wrongly refused has no pixels to read further down, so the test has to stop
        // here.
        ASSERT_EQ(ok, c.width > 0) << c.name;
        if (!ok) {
            EXPECT_GT(int(m_log.size()), logsBefore) << c.name << ": refused without a log line";
            continue;
        }
        EXPECT_EQ(image.getWidth(), c.width) << c.name;
        EXPECT_EQ(image.getHeight(), c.height) << c.name;
        // The last pixel of the last row: rows lost at the end of a decode show up here.
        const uint8_t* p = image.pixel(c.width - 1, c.height - 1);
        // JPEG is lossy: a few steps off is the same colour.
        EXPECT_NEAR(p[0], c.r, 4) << c.name;
        EXPECT_NEAR(p[1], c.g, 4) << c.name;
        EXPECT_NEAR(p[2], c.b, 4) << c.name;
        // Exact even for JPEG, which stores no alpha: the decoder has to fill in opaque.
        EXPECT_EQ(p[3], 255) << c.name;
    }
}


// Every colour type at every bit depth libpng writes, plain and interlaced, decodes to the
// same RGBA: the row-by-row read must not lose a pass or a row.
TEST_F(ImageDecodeTest, EveryPngKindDecodes) {
    struct Kind {
        int type, depth;
    } kinds[] = {{PNG_COLOR_TYPE_GRAY, 1},      {PNG_COLOR_TYPE_GRAY, 2},       {PNG_COLOR_TYPE_GRAY, 4},
                 {PNG_COLOR_TYPE_GRAY, 8},      {PNG_COLOR_TYPE_GRAY, 16},      {PNG_COLOR_TYPE_PALETTE, 1},
                 {PNG_COLOR_TYPE_PALETTE, 2},   {PNG_COLOR_TYPE_PALETTE, 4},    {PNG_COLOR_TYPE_PALETTE, 8},
                 {PNG_COLOR_TYPE_RGB, 8},       {PNG_COLOR_TYPE_RGB, 16},       {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
                 {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {PNG_COLOR_TYPE_RGB_ALPHA, 8}, {PNG_COLOR_TYPE_RGB_ALPHA, 16}};
    // The sizes reach the edge cases: 13 pixels at depth 1 fill two bytes with three bits left
    // over, 1 x 1 leaves six of the seven Adam7 passes empty, and 2 x 9 leaves the second and
    // fourth empty.
    for (const Kind& kind : kinds)
        for (int interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7})
            for (auto [w, h] : {std::pair{13, 7}, std::pair{1, 1}, std::pair{2, 9}}) {
                const std::string name = "type " + std::to_string(kind.type) + " depth " + std::to_string(kind.depth) +
                                         (interlace ? " interlaced " : " ") + std::to_string(w) + "x" +
                                         std::to_string(h);
                const testsupport::PngOfKind png = testsupport::pngOfKind(kind.type, kind.depth, interlace, w, h);
                engine::Image image;
                ASSERT_TRUE(image.initWithImageData(png.bytes.data(), png.bytes.size(), name)) << name;
                ASSERT_EQ(image.getWidth(), w) << name;
                ASSERT_EQ(image.getHeight(), h) << name;
                EXPECT_EQ(image.getData(), png.rgba) << name;
            }
}

}  // namespace
