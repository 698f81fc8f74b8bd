// Brushes are plain value objects: kind number and scale when made, colours stored by value.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Ref.h"
#include "game/draw/Brush.h"

using namespace VimbleDraw;

namespace {

// The live-object count is taken before any brush exists and compared after the pool is drained,
// so a brush that keeps an extra reference fails the last check.
TEST(DrawBrushes, FreshBrushOfEveryKindHasScaleOneAndItsKindNumber) {
    const std::size_t live = engine::Ref::liveObjectCount();
    {
        struct Case {
            std::function<Brush*()> make;
            int kind;
        };
        const Case cases[] = {
            {[] { return NormalPen::create(); }, 0},      {[] { return LightPen::create(); }, 1},
            {[] { return DoubleColorPen::create(); }, 2}, {[] { return ChalkPen::create(); }, 3},
            {[] { return RandomColorPen::create(); }, 4}, {[] { return Stamp::create(); }, 5},
            {[] { return Eraser::create(); }, 6},
        };
        engine::AutoreleasePool& pool = engine::AutoreleasePool::instance();
        for (const Case& c : cases) {
            // Read again for each case, because brushes pile up in the pool until the drain: from
            // a start of n, the seventh brush takes it from n + 6 to n + 7.
            const std::size_t pooled = pool.size();
            Brush* brush = c.make();
            ASSERT_NE(brush, nullptr);
            EXPECT_EQ(brush->getBrushType(), c.kind);
            EXPECT_FLOAT_EQ(brush->getScale(), 1.0f);
            EXPECT_EQ(pool.size(), pooled + 1) << "the pool owns the new brush";
            brush->setScale(2.5f);
            EXPECT_FLOAT_EQ(brush->getScale(), 2.5f);
        }
        // Must come before the live count is compared, since until then the pool still holds all
        // seven brushes.
        pool.drain();
    }
    EXPECT_EQ(engine::Ref::liveObjectCount(), live);
}

TEST(DrawBrushes, ColoursAreStoredByValuePerSlot) {
    LightPen* light = LightPen::create();
    light->setMainColor({1, 2, 3});
    light->setShadowColor({4, 5, 6});
    light->setCenterColor({7, 8, 9});
    EXPECT_EQ(light->getMainColor(), (engine::Color3B{1, 2, 3}));
    EXPECT_EQ(light->getShadowColor(), (engine::Color3B{4, 5, 6}));
    EXPECT_EQ(light->getCenterColor(), (engine::Color3B{7, 8, 9}));

    DoubleColorPen* twin = DoubleColorPen::create();
    engine::Color3B outside{255, 233, 0};
    twin->setOutsideColor(outside);
    twin->setInsideColor({196, 0, 0});
    // Changed after the setter ran: the getter must still give red 255, which a stored reference
    // to this variable would not.
    outside.r = 0;
    EXPECT_EQ(twin->getOutsideColor(), (engine::Color3B{255, 233, 0}));
    EXPECT_EQ(twin->getInsideColor(), (engine::Color3B{196, 0, 0}));
    engine::AutoreleasePool::instance().drain();
}

TEST(DrawBrushes, StampFileNameIsAnIndependentCopy) {
    Stamp* stamp = Stamp::create();
    std::string name = "stamp_3.png";
    stamp->setFileName(name);
    // "stamp_" fills indexes 0 to 5, so index 6 is the digit and the local name becomes
    // "stamp_9.png". The stamp must keep "stamp_3.png", both after this and after the returned
    // string is lengthened.
    name[6] = '9';
    std::string copy = stamp->getFileName();
    copy += "x";
    EXPECT_EQ(stamp->getFileName(), "stamp_3.png");
    engine::AutoreleasePool::instance().drain();
}

}  // namespace
