/*
 * Checks how a nine-slice sprite stretches, shrinks, tints and batches. A generated picture gives
 * the corners, edges and centre telling colours, so one pixel read from an off-screen render says
 * which slice landed there. The picture is put in the shared texture cache under a key, and the
 * sprite is then created by that key, so no image file is needed. Probes count y upwards, while
 * the source picture is filled from the top row down.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineTest.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/ui/Scale9Sprite.h"

using namespace engine;

namespace {

using Rgb = std::vector<int>;
// All six colours differ, so a probe can't mistake one kind of slice for another.
const Rgb kTopLeft{255, 0, 0}, kTopRight{0, 255, 0}, kBottomLeft{0, 0, 255}, kBottomRight{255, 255, 255},
    kEdge{128, 128, 128}, kCentre{255, 255, 0};

// A 30 × 30 picture cut in thirds: four differently coloured 10 × 10 corners, grey edges and a
// yellow centre. Nearest sampling keeps slice borders crisp. Placed at x0 in a wider image
// when wide, so a sprite frame can pick it out.
Texture2D* ninePatch(const std::string& key, int width = 30, int x0 = 0) {
    // Zero-filled, so when the picture is wider than the patch, the pixels outside it stay fully
    // transparent.
    std::vector<uint8_t> px(std::size_t(width) * 30 * 4, 0);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            // Integer division sorts pixels into thirds: 0 to 9 gives 0, 10 to 19 gives 1, 20 to
            // 29 gives 2. Whatever matches none of the cases below keeps the edge colour.
            const int col = x / 10, row = y / 10;  // rows from the top
            Rgb c = kEdge;
            if (col == 1 && row == 1) c = kCentre;
            if (col == 0 && row == 0) c = kTopLeft;
            if (col == 2 && row == 0) c = kTopRight;
            if (col == 0 && row == 2) c = kBottomLeft;
            if (col == 2 && row == 2) c = kBottomRight;
            // The row step is the full picture width, not the patch's 30. With width 60 and x0 30,
            // the patch's first pixel starts at byte (0 + 30 + 0) × 4 = 120.
            uint8_t* p = &px[(std::size_t(y) * width + x0 + x) * 4];
            p[0] = uint8_t(c[0]), p[1] = uint8_t(c[1]), p[2] = uint8_t(c[2]), p[3] = 255;
        }
    }
    Image image;
    image.initWithRawData(width, 30, std::move(px));
    Texture2D* texture = TextureCache::instance().addImage(&image, key);
    texture->setAliasTexParameters();
    return texture;
}

class Scale9SpriteTest : public testsupport::EngineTest {
protected:
    // Draws the sprite with its lower-left corner at the origin of a 100 × 100 texture.
    RenderTexture* render(Scale9Sprite* sprite) {
        // Overrides any anchor or position set earlier, so sprite coordinates equal target pixels
        // in the probes.
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(0, 0);
        RenderTexture* rt = RenderTexture::create(100, 100);
        rt->beginWithClear(0, 0, 0, 0);
        sprite->visit();
        rt->end();
        return rt;
    }
    // Drops alpha, so tests that care about it read index 3 of pixelAt themselves.
    static Rgb rgb(const std::vector<int>& p) { return {p[0], p[1], p[2]}; }
};

TEST_F(Scale9SpriteTest, StretchedCornersKeepTheirSize) {
    ninePatch("nine");
    Scale9Sprite* s = Scale9Sprite::create("nine");
    ASSERT_NE(s, nullptr);
    s->setPreferredSize(Size(90, 60));
    RenderTexture* rt = render(s);
    // At 90 × 60 with 10-pixel corners, the middle column runs from x 10 to 80 and the middle row
    // from y 10 to 50. Probes sit on both sides of those lines: (8, 8) is still corner, (12, 5)
    // already edge, (78, 5) still edge and (81, 8) the next corner.
    struct Case {
        int x, y;
        Rgb expected;
    } cases[] = {
        {1, 1, kBottomLeft},   {8, 8, kBottomLeft}, {12, 5, kEdge},    {5, 12, kEdge},    {88, 1, kBottomRight},
        {81, 8, kBottomRight}, {78, 5, kEdge},      {1, 58, kTopLeft}, {8, 51, kTopLeft}, {88, 58, kTopRight},
        {81, 51, kTopRight},   {45, 55, kEdge},     {12, 30, kCentre}, {78, 48, kCentre}, {45, 30, kCentre},
    };
    for (const Case& c : cases) EXPECT_EQ(rgb(pixelAt(rt, c.x, c.y)), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(pixelAt(rt, 91, 30)[3], 0) << "nothing beyond the preferred size";
    EXPECT_EQ(pixelAt(rt, 30, 61)[3], 0);
}

TEST_F(Scale9SpriteTest, SmallerThanItsCornersShrinksThemInProportion) {
    ninePatch("nine");
    Scale9Sprite* s = Scale9Sprite::create("nine");
    // Two 10-pixel corners need 20, twice what is available, so each shrinks to 5. Probes at 2 and
    // 7 fall in the middle of each half, and no room is left for edges or centre.
    s->setPreferredSize(Size(10, 10));
    RenderTexture* rt = render(s);
    EXPECT_EQ(rgb(pixelAt(rt, 2, 2)), kBottomLeft);
    EXPECT_EQ(rgb(pixelAt(rt, 7, 2)), kBottomRight);
    EXPECT_EQ(rgb(pixelAt(rt, 2, 7)), kTopLeft);
    EXPECT_EQ(rgb(pixelAt(rt, 7, 7)), kTopRight);
}

TEST_F(Scale9SpriteTest, SizesAndInsets) {
    ninePatch("nine");
    Scale9Sprite* s = Scale9Sprite::create("nine");
    EXPECT_EQ(s->getOriginalSize(), Size(30, 30));
    EXPECT_EQ(s->getContentSize(), Size(30, 30));
    EXPECT_EQ(s->getCapInsets(), Rect(10, 10, 10, 10)) << "default: the middle third";
    // The preferred size becomes the content size, which is what layout sees.
    s->setPreferredSize(Size(70, 40));
    EXPECT_EQ(s->getContentSize(), Size(70, 40));
    EXPECT_EQ(s->getPreferredSize(), Size(70, 40));
    // The requested insets end at y 6 + 40 = 46 in a picture 30 high, so the height is cut to 24.
    // Horizontally 4 + 20 = 24 fits and stays as given.
    EXPECT_EQ(Scale9Sprite::create("nine", Rect(4, 6, 20, 40))->getCapInsets(), Rect(4, 6, 20, 24))
        << "insets stay inside the picture";
}

TEST_F(Scale9SpriteTest, DrawsFromItsSpriteFrameInOneBatch) {
    // The patch sits in the right half of a 60-wide picture; the left half is transparent.
    Texture2D* texture = ninePatch("sheet", 60, 30);
    // The frame picks out x 30 to 60 of the sheet. Slices cut from the whole texture instead would
    // hit the transparent half, and the colour probes below would fail.
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(texture, Rect(30, 0, 30, 30)));
    ASSERT_NE(s, nullptr);
    s->setPreferredSize(Size(60, 60));
    Renderer& renderer = Renderer::instance();
    RenderTexture* rt = RenderTexture::create(100, 100);
    s->setAnchorPoint(Vec2(0, 0));
    rt->beginWithClear(0, 0, 0, 0);
    // Read after the clear and compared after end, so the difference covers the sprite's quads
    // alone, including any still waiting in the batch until end.
    const unsigned before = renderer.drawCallsThisFrame();
    s->visit();
    rt->end();
    EXPECT_EQ(renderer.drawCallsThisFrame() - before, 1u) << "nine quads, one draw call";
    EXPECT_EQ(rgb(pixelAt(rt, 2, 2)), kBottomLeft);
    EXPECT_EQ(rgb(pixelAt(rt, 57, 57)), kTopRight);
    EXPECT_EQ(rgb(pixelAt(rt, 30, 30)), kCentre);
}

TEST_F(Scale9SpriteTest, ColourAndOpacityMultiply) {
    ninePatch("nine");
    // Each channel is multiplied: the yellow centre (255, 255, 0) times (255, 0, 255) leaves (255,
    // 0, 0). Opacity scales colour as well as alpha, so 0 gives four zeros.
    struct Case {
        Color3B color;
        uint8_t opacity;
        std::vector<int> centre;  // premultiplied RGBA at the centre
    } cases[] = {
        {{255, 255, 255}, 255, {255, 255, 0, 255}},
        {{255, 0, 255}, 255, {255, 0, 0, 255}},
        {{255, 255, 255}, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Scale9Sprite* s = Scale9Sprite::create("nine");
        s->setColor(c.color);
        s->setOpacity(c.opacity);
        EXPECT_EQ(pixelAt(render(s), 15, 15), c.centre) << int(c.opacity);
    }
    Scale9Sprite* half = Scale9Sprite::create("nine");
    half->setOpacity(128);
    std::vector<int> p = pixelAt(render(half), 15, 15);
    // Red is 255 × 128 / 255 = 128, the same as alpha, because the colour is premultiplied; the
    // margin of 2 allows for rounding on the way.
    EXPECT_NEAR(p[0], 128, 2);
    EXPECT_NEAR(p[3], 128, 2);
}

// The file is asked for twice but may be logged only once. A missing frame name must be logged
// too, and a null frame must give null rather than an empty sprite.
TEST_F(Scale9SpriteTest, MissingPictureOrFrameGivesNullAndOneLogLine) {
    EXPECT_EQ(Scale9Sprite::create("no_such_nine.png"), nullptr);
    EXPECT_EQ(Scale9Sprite::create("no_such_nine.png"), nullptr);
    EXPECT_EQ(logCount("no_such_nine.png"), 1);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no_such_frame.png"), nullptr);
    EXPECT_EQ(logCount("no_such_frame.png"), 1);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrame(nullptr), nullptr);
}

}  // namespace
