/*
 * Launches the game through a desktop driver and checks what the host, the audio engine and the
 * director see of it: the order of the start-up calls, a replaced surface, trips to the
 * background, the Back key and the building of stations. The fixture supplies the launch, the
 * driver and the recorded calls, and each AppTest case launches before it steps any frames. The
 * tests also change GameSharedService and a static switch of the probe station, state that
 * outlives a single object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LaunchFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "game/app/AppDelegate.h"
#include "game/app/SHStageScene.h"
#include "game/app/StationFactory.h"

using engine::AudioEngine;
using engine::Director;

namespace {

class AppTest : public LaunchFixture {};

// Returns lines.size() when the line is absent, so a caller must check the result before using it
// as an index.
std::size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
    return std::size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

TEST_F(AppTest, LaunchAsksForAdsFirstThenPreloadsAndStartsQuietLoopingMusic) {
    launch();
    const std::vector<std::string> c = calls();
    const std::size_t loadAD = indexOf(c, "host loadAD");
    ASSERT_LT(loadAD, c.size());
    // No host call of any kind may come before loadAD. Searching with rfind from position 0
    // matches only at the start, so this is a prefix test.
    for (std::size_t i = 0; i < loadAD; ++i) EXPECT_EQ(c[i].rfind("host ", 0), std::string::npos) << c[i];

    // Everything the launch does with audio, in its order; the scene's own calls come after.
    const std::vector<std::string> expected = {
        "audio preloadBackgroundMusic game.mp3", "audio preloadEffect sub_button.wav",
        "audio preloadEffect main_button.wav",   "audio preloadEffect ranfa.mp3",
        "audio preloadEffect shower.mp3",        "audio playBackgroundMusic game.mp3 loop",
        "audio preloadEffect jiayou.wav",        "audio preloadEffect cleaner.wav",
        "audio preloadEffect fadongxunhan.wav",  "audio preloadEffect engine.wav",
        "audio setBackgroundMusicVolume 0.2"};
    // Each search starts at the previous match: other calls may lie between the expected ones, but
    // their order must hold. The expected lines all differ, so one call cannot satisfy two of
    // them.
    std::size_t at = loadAD;
    for (const auto& line : expected) {
        const auto it = std::find(c.begin() + long(at), c.end(), line);
        ASSERT_NE(it, c.end()) << "missing or out of order: " << line;
        at = std::size_t(it - c.begin());
    }

    Director* d = Director::getInstance();
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(engine::FileUtils::instance().isPopupNotify());
    EXPECT_TRUE(GameSharedService::getGameInstance()->m_bMusicOn);
    EXPECT_EQ(AudioEngine::instance().backgroundMusicFile(), "game.mp3");
    EXPECT_FLOAT_EQ(AudioEngine::instance().getBackgroundMusicVolume(), 0.2f);
    m_driver->step(2);
    EXPECT_NE(d->getRunningScene(), nullptr);
}

TEST_F(AppTest, RecreatedSurfaceRestoresInPlaceWithoutASecondLaunch) {
    launch();
    m_driver->step(30);
    Director* d = Director::getInstance();
    engine::Scene* running = d->getRunningScene();
    ASSERT_NE(running, nullptr);
    engine::Application* app = engine::Application::sharedApplication();
    // A second launch would create another delegate, so the count is taken before the surface
    // goes.
    const int delegates = AppDelegate::instancesCreated();
    const std::vector<uint8_t> before = m_driver->readWindow();

    int foregroundPosts = 0;
    engine::NotificationCenter::instance().addObserver(this, "event_come_to_foreground",
                                                       [&](engine::Ref*) { ++foregroundPosts; });
    // The surface is replaced while the game is in the background, so the foreground call already
    // finds the new one.
    m_driver->background();
    ASSERT_TRUE(m_driver->recreateSurface());
    m_driver->foreground();
    // The callback refers to a local counter, so it must be gone before this function returns.
    engine::NotificationCenter::instance().removeAllObservers(this);
    // The new surface needs a frame drawn on it before it is read back.
    m_driver->step(1);

    EXPECT_EQ(AppDelegate::instancesCreated(), delegates);
    EXPECT_EQ(engine::Application::sharedApplication(), app);
    EXPECT_EQ(d->getRunningScene(), running);
    EXPECT_EQ(count("host loadAD"), 1);
    EXPECT_EQ(foregroundPosts, 1);

    // Textures came back: the still parts of the start screen look as they did. The bottom
    // corners hold only the background and the ground strip, which do not move.
    const std::vector<uint8_t> after = m_driver->readWindow();
    ASSERT_EQ(before.size(), after.size());
    const int w = m_driver->surface().width(), h = m_driver->surface().height();
    // Rows count from the top, so h - 4 lies near the bottom edge.
    for (const auto& [x, y] : {std::pair{4, h - 4}, std::pair{w - 4, h - 4}, std::pair{w / 8, h - 10}}) {
        // Four bytes a pixel in rows of w: in a 480 by 320 window the point (4, 316) starts at
        // byte (316 * 480 + 4) * 4 = 606736.
        const std::size_t i = (std::size_t(y) * w + x) * 4;
        // Black before and black after would match as well, so the point must have shown something
        // in the first place.
        const bool drawn = before[i] || before[i + 1] || before[i + 2];
        EXPECT_TRUE(drawn) << "nothing drawn at " << x << "," << y;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[i + k], before[i + k], 2) << x << "," << y;
    }
}

TEST_F(AppTest, BackgroundPausesMusicAndFramesAndForegroundResumesThem) {
    launch();
    m_driver->step(5);
    AudioEngine& audio = AudioEngine::instance();
    ASSERT_TRUE(audio.isBackgroundMusicPlaying());

    m_driver->background();
    // Read after background(), so a frame drawn during the switch itself is not counted against
    // the ten steps.
    const uint64_t frames = m_driver->framesDrawn();
    m_driver->step(10);
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    EXPECT_EQ(m_driver->framesDrawn(), frames);
    EXPECT_TRUE(audio.isBackgroundMusicPaused());

    m_driver->foreground();
    m_driver->step(1);
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    EXPECT_GT(m_driver->framesDrawn(), frames);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

TEST_F(AppTest, MusicSwitchedOffStaysOffAfterATripToTheBackground) {
    launch();
    m_driver->step(5);
    AudioEngine& audio = AudioEngine::instance();
    // What the start screen's music switch does when the child turns it off.
    audio.stopBackgroundMusic();
    // Set together with the stop, so the player and the shared state agree before the trip to the
    // background.
    GameSharedService::getGameInstance()->m_bMusicOn = false;

    m_driver->background();
    m_driver->foreground();
    m_driver->step(5);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.backgroundMusicFile(), "");
}

TEST_F(AppTest, BackKeyAsksForTheExitDialogAndLeavesTheGameAlone) {
    launch();
    m_driver->step(30);
    GameSharedService* state = GameSharedService::getGameInstance();
    engine::Node* car = engine::Node::create();
    // These values differ from the 1, 1 and 1 that reset() gives, so a restarted game would show
    // in the checks below.
    state->m_nCarSeries = 3;
    state->m_nSelectedCar = 2;
    state->m_nAutoWashPhase = 2;
    state->m_bMusicOn = false;
    // The shared state takes its own reference, which keeps the node alive after the autorelease
    // pool lets go of it during the steps.
    state->m_pCarNode = car;
    engine::Scene* running = Director::getInstance()->getRunningScene();

    std::vector<std::string> log;
    engine::setLogTap([&](const std::string& line) { log.push_back(line); });
    m_driver->key(carcare::Key::Back);
    m_driver->step(30);
    m_driver->key(carcare::Key::Menu);
    m_driver->step(30);
    // The tap writes to a local vector, so it must be removed before the vector goes out of scope.
    engine::setLogTap(nullptr);

    // Two keys were pressed but one call and one log line are expected: Back accounts for both,
    // and Menu must add neither.
    EXPECT_EQ(count("host showExitConfirmDlg"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "~~~~~~~~~~~~~~~2"), 1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), running);
    EXPECT_EQ(state->m_nCarSeries, 3);
    EXPECT_EQ(state->m_nSelectedCar, 2);
    EXPECT_EQ(state->m_nAutoWashPhase, 2);
    EXPECT_FALSE(state->m_bMusicOn);
    EXPECT_EQ(state->m_pCarNode.get(), car);
}

TEST(GameSharedServiceTest, ResetRestoresANewGameButKeepsTheMusicSwitchAndFreesTheCar) {
    GameSharedService* state = GameSharedService::getGameInstance();
    EXPECT_EQ(GameSharedService::getGameInstance(), state);
    engine::RefPtr<engine::Node> car(engine::Node::create());
    // The count already includes the local RefPtr and the pool's share, so the checks compare with
    // this baseline and not with a fixed number.
    const unsigned held = car->referenceCount();
    state->m_pCarNode = car.get();
    EXPECT_EQ(car->referenceCount(), held + 1);
    state->m_nAutoWashPhase = 2;
    state->m_nSelectedCar = 4;
    state->m_nCarSeries = 4;
    state->m_bMusicOn = false;

    state->reset();
    EXPECT_EQ(state->m_nAutoWashPhase, 1);
    EXPECT_EQ(state->m_nSelectedCar, 1);
    EXPECT_EQ(state->m_nCarSeries, 1);
    EXPECT_EQ(state->m_pCarNode.get(), nullptr);
    EXPECT_EQ(car->referenceCount(), held);
    EXPECT_FALSE(state->m_bMusicOn);
    // reset() leaves the switch alone, so the singleton would carry false into later tests.
    state->m_bMusicOn = true;
    // No driver runs frames in this test, so the pool is drained by hand.
    engine::AutoreleasePool::instance().drain();
}

// A station that can be told to fail, with one corner layer, to show the factory's rules.
class ProbeStation : public SHStageScene {
public:
    // Static because the factory creates the object itself, and there is no instance to set it on
    // beforehand.
    static inline bool s_fail = false;
    bool init() override {
        if (!SHStageScene::init()) return false;
        // Made before the failure is reported, so a failed station already owns a layer that has
        // to be released with it.
        m_pCorner = engine::Layer::create();
        return !s_fail;
    }
    engine::RefPtr<engine::Layer> m_pCorner;
};

// A failed init() makes createStation return null, and the scene then comes back without children.
// The corner goes in by address so that addStationLayers can clear the station's reference once
// the scene holds the layer.
engine::Scene* probeScene() {
    engine::Scene* scene = beginStationScene(nullptr);
    ProbeStation* layer = createStation<ProbeStation>();
    if (layer) addStationLayers(scene, layer, &layer->m_pCorner);
    return scene;
}

TEST_F(AppTest, StationsPurgeUnusedTexturesListenToKeysAndAFailedOneAddsNothing) {
    launch();
    m_driver->step(2);
    engine::Image image;
    ASSERT_TRUE(image.initWithRawData(4, 4, std::vector<uint8_t>(64, 200), true));
    // After this only the cache uses the texture, which makes it one the purge must remove.
    engine::TextureCache::instance().addImage(&image, "app-test-unused");
    ASSERT_NE(engine::TextureCache::instance().textureForKey("app-test-unused"), nullptr);

    ProbeStation::s_fail = false;
    engine::Scene* scene = probeScene();
    EXPECT_EQ(engine::TextureCache::instance().textureForKey("app-test-unused"), nullptr);
    // The two children are the station and its corner layer.
    ASSERT_EQ(scene->getChildrenCount(), 2u);
    auto* station = dynamic_cast<ProbeStation*>(scene->getChildren()[0]);
    ASSERT_NE(station, nullptr);
    EXPECT_TRUE(station->isKeypadEnabled());
    // The scene alone holds the corner now; the station gave its extra reference up.
    EXPECT_FALSE(station->m_pCorner);
    EXPECT_EQ(scene->getChildren()[1]->referenceCount(), 2u);  // the scene, and the pool until drained

    ProbeStation::s_fail = true;
    EXPECT_EQ(probeScene()->getChildrenCount(), 0u);
    // The switch is static and would make later probe stations fail too.
    ProbeStation::s_fail = false;
}

}  // namespace
