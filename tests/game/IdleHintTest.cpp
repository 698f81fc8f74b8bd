// A child who touches nothing: after four seconds a hand shows the next drag on each station,
// and the first touch takes it away.
#include <gtest/gtest.h>

#include "LaunchFixture.h"
#include "ScreenProbe.h"
#include "engine/scene/Sprite.h"
#include "game/support/SHIdleHint.h"

using namespace engine;

namespace {

struct IdleCase {
    const char* station;
    bool drags;  // false: the next thing to do is a press, and the hand presses in one place
};

class IdleHintTest : public LaunchFixture, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(IdleHintTest, AfterFourStillSecondsTheHandShowsTheDragAndTheFirstTouchEndsIt) {
    launch(480, 320, GetParam().station);
    m_driver->runSeconds(3.5);
    SHIdleHint* hint = probe::onStage<SHIdleHint>();
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isShowing()) << "not before four seconds";
    m_driver->runSeconds(1.5);
    ASSERT_TRUE(hint->isShowing());
    // The hand travels: its fingertip is somewhere else a little later (or it presses in place).
    const Vec2 a = hint->getHand()->getPosition();
    m_driver->runSeconds(0.5);
    if (GetParam().drags) EXPECT_GT(hint->getHand()->getPosition().distance(a), 5.0f);
    else EXPECT_LT(hint->getHand()->getPosition().distance(a), 0.5f);

    // A touch in the bottom-left corner, where no station has a control: the hint goes.
    const Vec2 corner(4, 4);
    m_driver->down(corner);
    m_driver->step(1);
    EXPECT_FALSE(hint->isShowing());
    EXPECT_FALSE(hint->getHand()->isVisible());
    m_driver->up(corner);
    m_driver->runSeconds(3.0);
    EXPECT_FALSE(hint->isShowing()) << "the still time starts again from the touch";
    m_driver->runSeconds(1.5);
    EXPECT_TRUE(hint->isShowing());
}

INSTANTIATE_TEST_SUITE_P(Stations, IdleHintTest,
                         ::testing::Values(IdleCase{"refuel", true}, IdleCase{"wash", true}, IdleCase{"interior", true},
                                           IdleCase{"oil", true}, IdleCase{"autowash", true},
                                           IdleCase{"decorate", false}),
                         [](const ::testing::TestParamInfo<IdleCase>& info) { return std::string(info.param.station); });

}  // namespace
