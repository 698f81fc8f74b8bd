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

// A new size takes the launch rule: 480 points wide, the frame's shape between 20:9 and 4:3;
// past them the box is shown whole, centred, and the frame around it is drawn on.
struct ShapeRow {
    int width, height;
    float designHeight;
    bool whole;  // the box shown whole inside a frame of another shape
};

TEST_F(GameSurfaceTest, ANewSizeLaysTheWorldOutAgainByTheLaunchRuleAndItsButtonsStillAnswer) {
    const ShapeRow shapes[] = {{1280, 720, 270, false}, {1024, 768, 360, false}, {1400, 540, 216, true},
                               {600, 900, 360, true}, {1920, 1280, 320, false}};
    for (const SizeCall& row : {SizeCall{"changed", carcareNativeSurfaceChanged},
                                SizeCall{"created", carcareNativeSurfaceCreated}}) {
        SCOPED_TRACE(row.name);
        StartScene* s = start();
        ASSERT_TRUE(s);
        const int delegates = AppDelegate::instancesCreated();
        for (const ShapeRow& shape : shapes) {
            SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height);
            row.call({shape.width, shape.height, 2});
            m_driver->step(2);
            expectFrame(float(shape.width), float(shape.height));
            Director* d = Director::getInstance();
            EXPECT_FLOAT_EQ(d->getWinSize().width, 480);
            EXPECT_NEAR(d->getWinSize().height, shape.designHeight, 1e-3);
            EXPECT_NEAR(d->getVisibleSize().height, shape.designHeight, 1e-3) << "nothing of the box is cut";
            const engine::Rect all = d->getFrameRectInPoints();
            EXPECT_EQ(all.size.width > 480.5f || all.size.height > shape.designHeight + 0.5f, shape.whole);
            // The music switch stays in the top corner of the new box, under the finger.
            const engine::Vec2 music = probe::centre(s->getMusicItem());
            EXPECT_GT(music.y, shape.designHeight / 2);
            EXPECT_LT(music.y, shape.designHeight);
        }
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
