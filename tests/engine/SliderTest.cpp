/*
 * Checks how a Slider turns touches and setter calls into a value, a thumb position, a progress
 * width and change events. The fixture builds a slider of known size, initially ranging from 0 to
 * 1, and records the value at each ValueChanged event. Along the track, a touch at x gives (x -
 * 140) / 200, held to the range. Tests that set a starting value must allow for the event this
 * itself records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineTest.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Slider.h"

using namespace engine;

namespace {

// Makes a sprite with a size but no texture, which is enough for the slider's geometry.
Sprite* empty(float w, float h) {
    Sprite* s = Sprite::create();
    s->setContentSize(Size(w, h));
    return s;
}

// A 200 × 20 slider centred at (240, 160): the track spans x 140..340; the 20 × 40 thumb
// sticks out above and below.
class SliderTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_scene = runScene();
        Image image;
        image.initWithRawData(20, 40, std::vector<uint8_t>(20 * 40 * 4, 255));
        Sprite* thumb = Sprite::createWithTexture(TextureCache::instance().addImage(&image, "thumb"));
        m_slider = Slider::create(empty(200, 20), empty(200, 20), thumb);
        // A fatal check: if creation fails, the test body is skipped and no null slider is used.
        ASSERT_NE(m_slider, nullptr);
        m_slider->setPosition(240, 160);
        m_slider->addTargetWithActionForControlEvents(
            [this](Ref*, ControlEvent) { m_changes.push_back(m_slider->getValue()); }, ControlEvent::ValueChanged);
        m_scene->addChild(m_slider);
    }
    Scene* m_scene = nullptr;
    Slider* m_slider = nullptr;
    std::vector<float> m_changes;
};

TEST_F(SliderTest, ValueIsClampedToTheRange) {
    struct Case {
        float minimum, maximum, value, expected;
    } cases[] = {
        {0, 1, 0.25f, 0.25f}, {0, 1, 1.5f, 1}, {0, 1, -1, 0}, {2, 5, 0, 2}, {2, 5, 9, 5}, {-3, -1, -2, -2},
    };
    // The slider is shared by all cases, so each range replaces the one before. Going from 0..1 to
    // 2..5, the new minimum first carries the maximum up to 2, and then the maximum becomes 5.
    for (const Case& c : cases) {
        m_slider->setMinimumValue(c.minimum);
        m_slider->setMaximumValue(c.maximum);
        m_slider->setValue(c.value);
        EXPECT_FLOAT_EQ(m_slider->getValue(), c.expected) << c.minimum << ".." << c.maximum << " " << c.value;
    }
}

TEST_F(SliderTest, MovingABoundPastTheOtherKeepsARange) {
    m_slider->setValue(0.5f);
    // The minimum 3 passes the maximum 1, so the maximum follows it. The range shrinks to the
    // single value 3, and the current 0.5 is pulled up to it.
    m_slider->setMinimumValue(3);
    EXPECT_FLOAT_EQ(m_slider->getMaximumValue(), 3);
    EXPECT_FLOAT_EQ(m_slider->getValue(), 3);
}

TEST_F(SliderTest, DraggingTheThumbPastTheEndGivesTheMaximum) {
    m_slider->setValue(0.5f);
    // Drops the event from setValue(0.5f), so that only changes made by the drag are left.
    m_changes.clear();
    EXPECT_FLOAT_EQ(m_slider->getThumbSprite()->getPositionX(), 100);
    touchDown(Vec2(240, 175));  // on the thumb, above the track
    touchMove(Vec2(300, 175));
    // x 420 would give (420 - 140) / 200 = 1.4, which is held to 1.
    touchMove(Vec2(420, 175));
    touchUp(Vec2(420, 175));
    EXPECT_FLOAT_EQ(m_slider->getValue(), 1);
    ASSERT_FALSE(m_changes.empty());
    EXPECT_FLOAT_EQ(m_changes.back(), 1);
    EXPECT_FLOAT_EQ(m_slider->getThumbSprite()->getPositionX(), 200);
    EXPECT_FLOAT_EQ(m_slider->getProgressSprite()->getContentSize().width, 200);
}

TEST_F(SliderTest, TappingTheTrackJumpsThere) {
    // (190 - 140) / 200 = 0.25, and a quarter of the 200-point track makes the progress 50 wide.
    // The press and release at one place must report only one change.
    tap(Vec2(190, 160));
    EXPECT_FLOAT_EQ(m_slider->getValue(), 0.25f);
    EXPECT_EQ(m_changes, std::vector<float>{0.25f});
    EXPECT_FLOAT_EQ(m_slider->getProgressSprite()->getContentSize().width, 50);
}

TEST_F(SliderTest, ValueChangedOnlyWhenTheValueChanges) {
    m_slider->setValue(0.4f);
    m_slider->setValue(0.4f);
    // 2 is limited to 1 before it is compared and reported, so the following setValue(1) is no
    // change and adds no event.
    m_slider->setValue(2);
    m_slider->setValue(1);
    EXPECT_EQ(m_changes, (std::vector<float>{0.4f, 1}));
}

TEST_F(SliderTest, DisabledOrOutsideTouchesChangeNothing) {
    // The first tap is left of the track and the second above the thumb's height. The third would
    // hit the track, but the slider is disabled by then.
    tap(Vec2(100, 160));
    tap(Vec2(240, 200));
    m_slider->setEnabled(false);
    tap(Vec2(300, 160));
    EXPECT_FLOAT_EQ(m_slider->getValue(), 0);
    EXPECT_TRUE(m_changes.empty());
}

TEST_F(SliderTest, MissingSpriteGivesNull) {
    EXPECT_EQ(Slider::create(empty(10, 10), nullptr, empty(2, 2)), nullptr);
    EXPECT_EQ(Slider::create("no_track.png", "no_progress.png", "no_thumb.png"), nullptr);
    EXPECT_EQ(logCount("no_track.png"), 1);
}

}  // namespace
