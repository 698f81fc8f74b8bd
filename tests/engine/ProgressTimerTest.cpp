/*
 * Checks how a progress timer clamps its percentage and which part of its sprite it draws. Each
 * drawing test sets up a white bar, renders it into a transparent off-screen texture and probes
 * single pixels, whose alpha tells whether the bar reached them. The probes are written in the
 * bar's own coordinates and shifted by 10 on both axes to match where the bar is placed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"

using namespace engine;

namespace {

class ProgressTimerTest : public testsupport::EngineTest {
protected:
    // A 40 × 100 opaque white bar drawn with its lower-left corner at (10, 10) of a 60 × 120 target.
    ProgressTimer* bar() {
        Image image;
        image.initWithRawData(40, 100, std::vector<uint8_t>(40 * 100 * 4, 255));
        ProgressTimer* p = ProgressTimer::create(Sprite::createWithTexture(TextureCache::instance().addImage(&image, "bar")));
        p->setType(ProgressTimerType::Bar);
        // With the anchor at the lower-left corner, the position is that corner, so bar point (x,
        // y) lands on target pixel (10 + x, 10 + y).
        p->setAnchorPoint(Vec2(0, 0));
        p->setPosition(10, 10);
        return p;
    }
    // Index 3 is alpha. The target is cleared to transparent, so alpha alone separates drawn from
    // empty.
    static bool inked(const RenderTexture* rt, int x, int y) { return pixelAt(rt, x, y)[3] > 128; }
    // Makes a new target on each call, so a test that changes the timer and draws again sees
    // nothing of the earlier picture.
    RenderTexture* drawn(ProgressTimer* p) {
        RenderTexture* rt = RenderTexture::create(60, 120);
        rt->beginWithClear(0, 0, 0, 0);
        p->visit();
        rt->end();
        return rt;
    }
};

TEST_F(ProgressTimerTest, PercentageIsClamped) {
    ProgressTimer* p = bar();
    for (auto [in, out] : std::vector<std::pair<float, float>>{{-5, 0}, {0, 0}, {42.5f, 42.5f}, {100, 100}, {250, 100}}) {
        p->setPercentage(in);
        EXPECT_EQ(p->getPercentage(), out) << in;
    }
    // Comparisons with NaN are false, so a clamp made of plain comparisons can let it through. The
    // loop left the value at 100, so 0 here can't be a leftover.
    p->setPercentage(NAN);
    EXPECT_EQ(p->getPercentage(), 0);
}

TEST_F(ProgressTimerTest, NullSpriteGivesNull) { EXPECT_EQ(ProgressTimer::create(nullptr), nullptr); }

TEST_F(ProgressTimerTest, BottomUpBarFillsToThePercentage) {
    // Points are probed in the bar's space (origin at its lower-left, 40 × 100).
    struct Case {
        float percent;
        std::vector<std::pair<Vec2, bool>> probes;
    } cases[] = {
        {0, {{{20, 2}, false}, {{20, 50}, false}}},
        {50, {{{1, 2}, true}, {{38, 48}, true}, {{20, 52}, false}, {{20, 98}, false}}},
        {100, {{{1, 1}, true}, {{20, 50}, true}, {{38, 98}, true}}},
    };
    // At 50 % the fill ends at y 50 of 100. The probes at 48 and 52 sit on either side of that
    // line, two pixels clear of it, so edge filtering doesn't decide the result.
    for (const Case& c : cases) {
        ProgressTimer* p = bar();
        p->setMidpoint(Vec2(0, 0));
        // A rate of (0, 1) makes only the height follow the percentage; the width stays full,
        // which is why x 1 and x 38 are both inked at 50 %.
        p->setBarChangeRate(Vec2(0, 1));
        p->setPercentage(c.percent);
        RenderTexture* rt = drawn(p);
        for (auto [at, want] : c.probes)
            EXPECT_EQ(inked(rt, 10 + int(at.x), 10 + int(at.y)), want) << c.percent << "% at " << at.x << "," << at.y;
        EXPECT_FALSE(inked(rt, 55, 60)) << "never outside the sprite";
    }
}

TEST_F(ProgressTimerTest, MidpointAndReverseChooseWhereTheBarGrowsFrom) {
    // At 30 % the fill is 12 of 40 wide or 30 of 100 high. Left to right it covers x 0 to 12, so 5
    // is in and 30 out; top down it covers y 70 to 100, so 95 is in and 5 out. Reversing the
    // bottom-up bar must give the same probes as top down.
    struct Case {
        const char* name;
        Vec2 midpoint, rate;
        bool reverse;
        Vec2 inside, outside;  // probes in bar space at 30 %
    } cases[] = {
        {"left to right", {0, 0.5f}, {1, 0}, false, {5, 50}, {30, 50}},
        {"top down", {0, 1}, {0, 1}, false, {20, 95}, {20, 5}},
        {"from the centre", {0.5f, 0.5f}, {0, 1}, false, {20, 50}, {20, 90}},
        {"reversed bottom-up", {0, 0}, {0, 1}, true, {20, 95}, {20, 5}},
    };
    for (const Case& c : cases) {
        ProgressTimer* p = bar();
        p->setMidpoint(c.midpoint);
        p->setBarChangeRate(c.rate);
        p->setReverseDirection(c.reverse);
        p->setPercentage(30);
        RenderTexture* rt = drawn(p);
        EXPECT_TRUE(inked(rt, 10 + int(c.inside.x), 10 + int(c.inside.y))) << c.name;
        EXPECT_FALSE(inked(rt, 10 + int(c.outside.x), 10 + int(c.outside.y))) << c.name;
    }
}

TEST_F(ProgressTimerTest, RadialSweepsClockwiseFromTwelve) {
    ProgressTimer* p = bar();
    p->setType(ProgressTimerType::Radial);
    p->setPercentage(25);  // the top-right quarter around the centre (20, 50)
    RenderTexture* rt = drawn(p);
    EXPECT_TRUE(inked(rt, 10 + 30, 10 + 80)) << "upper right";
    EXPECT_FALSE(inked(rt, 10 + 10, 10 + 80)) << "upper left";
    EXPECT_FALSE(inked(rt, 10 + 30, 10 + 20)) << "lower right";
    p->setReverseDirection(true);
    rt = drawn(p);
    EXPECT_TRUE(inked(rt, 10 + 10, 10 + 80)) << "reversed: upper left";
    EXPECT_FALSE(inked(rt, 10 + 30, 10 + 80));
    p->setReverseDirection(false);
    // Going clockwise from twelve, the upper-left quarter is the last to fill, so at 75 % it is
    // the one still empty.
    p->setPercentage(75);
    rt = drawn(p);
    EXPECT_TRUE(inked(rt, 10 + 10, 10 + 20)) << "lower left at 75 %";
    EXPECT_FALSE(inked(rt, 10 + 10, 10 + 80)) << "upper left still empty";
}

}  // namespace
