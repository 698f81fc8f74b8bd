/*
 * Launches the game at several window shapes and checks where the layout helpers put a 480 × 320
 * design box. The window stays 480 points wide and its height follows the frame, so a box either
 * shrinks to fit or leaves room above it. The parametrized test takes its expected numbers from a
 * table, one row per shape. Launching has to come before the helpers are called, since their
 * results depend on the window it sets up. Two further tests cover the background layer with and
 * without its picture, and the last one needs no running game.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LaunchFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "game/support/Constants.h"
#include "game/support/SHBgLayer.h"
#include "game/support/SHUtilities.h"

using engine::Director;
using engine::Size;
using engine::Vec2;

namespace {

// One window shape and what it must give. The positions are the origins of a box already scaled by
// fit, in window points.
struct AspectCase {
    const char* name;
    int frameW, frameH;
    float designH;
    float fit, fill;
    Vec2 leftTop, rightTop, middleTop, middleBottom;
};

// For 16:9 the height is 480 × 1080 / 1920 = 270, so fit is 270 / 320 = 27/32. The box is then 405
// wide, which leaves 75 to its left when it sits at the right and 37.5 when centred. At 4:3 the
// height is 360: fit stays 1, 40 points are free below a top box, and fill is 360 / 320 = 9/8.
const AspectCase kAspects[] = {
    {"3:2", 960, 640, 320, 1.0f, 1.0f, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {"16:9", 1920, 1080, 270, 27.0f / 32, 1.0f, {0, 0}, {75, 0}, {37.5f, 0}, {37.5f, 0}},
    {"16:10", 1280, 800, 300, 15.0f / 16, 1.0f, {0, 0}, {30, 0}, {15, 0}, {15, 0}},
    {"4:3", 1024, 768, 360, 1.0f, 9.0f / 8, {0, 40}, {0, 40}, {0, 40}, {0, 0}},
};

class LayoutTest : public LaunchFixture, public ::testing::WithParamInterface<AspectCase> {};

// The anchor must be the lower left corner, otherwise the same position would put the scaled box
// somewhere else.
void expectAnchored(engine::Node* layer, float scale, Vec2 origin, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(layer->getAnchorPoint().x, 0);
    EXPECT_FLOAT_EQ(layer->getAnchorPoint().y, 0);
    EXPECT_FLOAT_EQ(layer->getScaleX(), scale);
    EXPECT_FLOAT_EQ(layer->getScaleY(), scale);
    EXPECT_NEAR(layer->getPosition().x, origin.x, 1e-3);
    EXPECT_NEAR(layer->getPosition().y, origin.y, 1e-3);
}

TEST_P(LayoutTest, LaunchSetsTheDesignHeightAndTheCornersLandWhereTheTableSays) {
    const AspectCase& c = GetParam();
    launch(c.frameW, c.frameH);
    const Size win = Director::getInstance()->getWinSize();
    EXPECT_FLOAT_EQ(win.width, 480);
    EXPECT_FLOAT_EQ(win.height, c.designH);

    EXPECT_FLOAT_EQ(SHUtilities::calculateFitScaleTimes(kSizeDevice), c.fit);
    EXPECT_FLOAT_EQ(SHUtilities::calculateFillScaleTimes(kSizeDevice), c.fill);

    engine::Layer* bottomLeft = engine::Layer::create();
    engine::Layer* leftTop = engine::Layer::create();
    engine::Layer* rightTop = engine::Layer::create();
    engine::Layer* middleTop = engine::Layer::create();
    engine::Layer* middleBottom = engine::Layer::create();
    SHUtilities::scaleLayerToLeftbottom(bottomLeft, kSizeDevice);
    SHUtilities::scaleLayerToLeftTop(leftTop, kSizeDevice);
    SHUtilities::scaleLayerToRightTop(rightTop, kSizeDevice);
    SHUtilities::scaleLayerToMiddleTop(middleTop, kSizeDevice);
    SHUtilities::scaleLayerToMiddleBottom(middleBottom, kSizeDevice);
    expectAnchored(bottomLeft, c.fit, {0, 0}, "left bottom");
    expectAnchored(leftTop, c.fit, c.leftTop, "left top");
    expectAnchored(rightTop, c.fit, c.rightTop, "right top");
    expectAnchored(middleTop, c.fit, c.middleTop, "middle top");
    expectAnchored(middleBottom, c.fit, c.middleBottom, "middle bottom");

    // The right-top box's far corner is the window's: nothing pokes out, nothing falls short.
    const Vec2 farCorner = rightTop->convertToWorldSpace(Vec2(480, 320));
    EXPECT_NEAR(farCorner.x, win.width, 1e-3);
    EXPECT_NEAR(farCorner.y, win.height, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Aspects, LayoutTest, ::testing::ValuesIn(kAspects),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "16:9"
                             // becomes "aspect_16_9".
                             std::string n = info.param.name;
                             for (char& ch : n) if (ch == ':') ch = '_';
                             return "aspect_" + n;
                         });

class BgLayerTest : public LaunchFixture {};

TEST_F(BgLayerTest, ADesignSizedPictureCoversA4To3WindowCroppedAtTheSides) {
    launch(1024, 768);
    engine::Image image;
    // Four bytes a pixel, all 255: an opaque white picture of exactly the design size.
    ASSERT_TRUE(image.initWithRawData(480, 320, std::vector<uint8_t>(480 * 320 * 4, 255), true));
    engine::Texture2D* texture = engine::TextureCache::instance().addImage(&image, "layout-test-bg");
    ASSERT_NE(texture, nullptr);

    SHBgLayer* bg = SHBgLayer::layerWithTexture(texture);
    ASSERT_NE(bg, nullptr);
    engine::Sprite* sprite = bg->getBackgroundSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 9.0f / 8);
    // Filling the 360 point height scales the picture by 9/8 to 540 × 360. Centred on a 480 wide
    // window it runs from -30 to 510, so 30 points are cut at each side.
    const engine::Rect box = sprite->boundingBox();
    EXPECT_NEAR(box.minX(), -30, 1e-3);
    EXPECT_NEAR(box.maxX(), 510, 1e-3);
    EXPECT_NEAR(box.minY(), 0, 1e-3);
    EXPECT_NEAR(box.maxY(), 360, 1e-3);
}

TEST_F(BgLayerTest, AMissingPictureGivesAnEmptyLayerAndNamesTheFile) {
    launch();
    std::vector<std::string> log;
    // The tap writes to a local vector, so it is removed right after the call, before an assertion
    // can leave the test early.
    engine::setLogTap([&](const std::string& line) { log.push_back(line); });
    SHBgLayer* bg = SHBgLayer::layerWithFile("no-such-background.png");
    engine::setLogTap(nullptr);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getBackgroundSprite(), nullptr);
    EXPECT_TRUE(bg->getChildren().empty());
    bool named = false;
    for (const auto& line : log) named |= line.find("no-such-background.png") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST(UtilitiesTest, IntegersBecomeTheirDecimalText) {
    // A negative number, zero and the largest 32-bit int, which has ten digits.
    const std::pair<int, const char*> cases[] = {{-7, "-7"}, {0, "0"}, {2147483647, "2147483647"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(SHUtilities::convertIntToString(value), text);
}

}  // namespace
