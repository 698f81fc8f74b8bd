#include <gtest/gtest.h>

#include "EngineTest.h"
#include "engine/render/GL.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

using Texture2DTest = testsupport::EngineTest;

// GL refuses a texture past its largest size and leaves a broken name that fails each frame it
// is drawn; the engine says so and makes none.
TEST_F(Texture2DTest, APictureLargerThanTheLargestTextureIsRefusedWithALogLine) {
    const int max = Texture2D::maxSize();
    ASSERT_GE(max, 64);
    struct Case {
        int w, h;
        bool made;
    } cases[] = {{max, 1, true}, {max + 1, 1, false}, {1, max + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        while (glGetError() != GL_NO_ERROR) {
        }
        Image image;
        image.initWithRawData(c.w, c.h, std::vector<uint8_t>(std::size_t(c.w) * c.h * 4, 255), true);
        auto* texture = new Texture2D();
        EXPECT_EQ(texture->initWithImage(&image), c.made);
        EXPECT_EQ(texture->getName() != 0, c.made);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        texture->release();
    }
    EXPECT_EQ(logCount("larger than the largest texture"), 2);
}

}  // namespace
