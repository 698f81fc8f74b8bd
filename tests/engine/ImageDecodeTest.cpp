#include <gtest/gtest.h>

#include <string>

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
        const int logsBefore = int(m_log.size());
        const bool ok = image.initWithImageData(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.name);
        ASSERT_EQ(ok, c.width > 0) << c.name;
        if (!ok) {
            EXPECT_GT(int(m_log.size()), logsBefore) << c.name << ": refused without a log line";
            continue;
        }
        EXPECT_EQ(image.getWidth(), c.width) << c.name;
        EXPECT_EQ(image.getHeight(), c.height) << c.name;
        const uint8_t* p = image.pixel(c.width - 1, c.height - 1);
        // JPEG is lossy: a few steps off is the same colour.
        EXPECT_NEAR(p[0], c.r, 4) << c.name;
        EXPECT_NEAR(p[1], c.g, 4) << c.name;
        EXPECT_NEAR(p[2], c.b, 4) << c.name;
        EXPECT_EQ(p[3], 255) << c.name;
    }
}

}  // namespace
