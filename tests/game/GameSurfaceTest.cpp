// A surface that changes size under the running game: rotated phones, resized pages.
#include <gtest/gtest.h>

#include "LaunchFixture.h"
#include "ScreenProbe.h"
#include "engine/runtime/Director.h"
#include "engine/scene/MenuItem.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameSharedService.h"
#include "game/app/NativeEntry.h"
#include "game/scenes/StartScene.h"

using engine::Director;
using engine::Size;

namespace {

class GameSurfaceTest : public LaunchFixture {
protected:
    StartScene* start() {
        launch(960, 640);
        m_driver->step(2);
        return probe::onStage<StartScene>();
    }
};

void expectFrame(float width, float height) {
    const Size frame = Director::getInstance()->getFrameSize();
    EXPECT_FLOAT_EQ(frame.width, width);
    EXPECT_FLOAT_EQ(frame.height, height);
}

// Both ways a host can hear of the new size: the surface changed, or made again (a new context).
struct SizeCall {
    const char* name;
    void (*call)(const HostSurface&);
};

TEST_F(GameSurfaceTest, ANewSizeShowsTheLaunchedWorldWholeAndItsButtonsStillAnswer) {
    for (const SizeCall& row : {SizeCall{"changed", carcareNativeSurfaceChanged},
                                SizeCall{"created", carcareNativeSurfaceCreated}}) {
        SCOPED_TRACE(row.name);
        StartScene* s = start();
        ASSERT_TRUE(s);
        const int delegates = AppDelegate::instancesCreated();
        row.call({1280, 540, 2});
        m_driver->step(2);

        expectFrame(1280, 540);
        Director* d = Director::getInstance();
        EXPECT_FLOAT_EQ(d->getWinSize().width, 480);
        EXPECT_FLOAT_EQ(d->getWinSize().height, 320);
        // Shown whole: nothing of the design box is cut off on the wide frame.
        EXPECT_FLOAT_EQ(d->getVisibleSize().width, 480);
        EXPECT_FLOAT_EQ(d->getVisibleSize().height, 320);
        EXPECT_EQ(AppDelegate::instancesCreated(), delegates);
        EXPECT_EQ(probe::onStage<StartScene>(), s);

        ASSERT_TRUE(GameSharedService::getGameInstance()->m_bMusicOn);
        m_driver->tap(probe::centre(s->getMusicItem()));
        EXPECT_FALSE(GameSharedService::getGameInstance()->m_bMusicOn) << "the music switch answers the finger";
        TearDown();
    }
}

TEST_F(GameSurfaceTest, ASizeBeforeLaunchOrAnEmptyOneLeavesTheFrameAlone) {
    carcareNativeSurfaceChanged({800, 600, 1});
    ASSERT_TRUE(start());
    expectFrame(960, 640);
    for (const HostSurface& empty : {HostSurface{0, 0, 0}, HostSurface{0, 640, 1}, HostSurface{960, -1, 1}}) {
        carcareNativeSurfaceChanged(empty);
        m_driver->step(1);
        expectFrame(960, 640);
    }
}

}  // namespace
