// The start screen as a child meets it: play, the series cards, the music switch and the portal.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "GateProbe.h"
#include "LaunchFixture.h"
#include "ScreenProbe.h"
#include "engine/platform/Audio.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "engine/ui/ControlButton.h"
#include "game/scenes/SelectCarScene.h"
#include "game/scenes/StartScene.h"
#include "game/support/Constants.h"
#include "game/support/SHPlunkoSprite.h"

using namespace engine;

namespace {

// Drives the start screen with taps and stepped frames, then checks what followed in four places:
// the scene nodes, the shared game state, the audio engine and the log of host and audio calls.
// The tests begin with start(), which launches the game and finds the StartScene on stage. Time
// passes only through m_driver, so a check placed between two runs sees the screen at a known
// moment. The call log grows through a test, so a count covers everything logged so far, not just
// the last tap.
class StartSceneTest : public LaunchFixture {
protected:
    // Two frames are stepped before the scene is looked up. EXPECT does not end the test, so a
    // failed launch returns null, and callers that use the pointer must ASSERT it first.
    StartScene* start() {
        launch();
        m_driver->step(2);
        StartScene* s = probe::onStage<StartScene>();
        EXPECT_TRUE(s);
        return s;
    }
    // Counts logged calls that begin with the prefix, whatever arguments follow: "audio
    // playBackgroundMusic" also counts "audio playBackgroundMusic game.mp3 loop". rfind with
    // position 0 can match only at the start of the text, and each match adds 1.
    int countPrefix(const std::string& prefix) const {
        int n = 0;
        for (const auto& c : calls()) n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(StartSceneTest, OpensWithTheBannerHiddenAndTheCardsOutOfSight) {
    StartScene* s = start();
    ASSERT_TRUE(s);
    EXPECT_EQ(count("host showAD false"), 1);
    EXPECT_LT(s->getSeriesMenu()->getPositionY(), 0);
    for (int series = 1; series <= 4; ++series) {
        // The top edge of the card, in world coordinates, is at or below the bottom of the screen,
        // so no strip of it shows.
        EXPECT_LE(carcare::worldBounds(s->getSeriesItem(series)).maxY(), 0) << "card " << series << " out of sight";
        // Tags run from 5000 for series 1 to 5003 for series 4.
        EXPECT_EQ(s->getSeriesItem(series)->getTag(), 4999 + series);
        EXPECT_FALSE(s->getSeriesItem(series)->isEnabled());
    }
}

TEST_F(StartSceneTest, PlayStartsOneSlideAndCardsWaitForItsEndThenCardThreePicksSeriesThree) {
    StartScene* s = start();
    ASSERT_TRUE(s);
    MenuItem* play = s->getPlayItem();
    // The spot is kept from before the first tap, because the second tap must land on the same
    // place after the button is hidden.
    const Vec2 playAt = probe::centre(play);
    m_driver->tap(playAt);
    EXPECT_FALSE(play->isVisible());
    EXPECT_FALSE(play->isEnabled());
    // The one running action is the slide. A second press that started another would make this 2.
    EXPECT_EQ(s->getSeriesMenu()->numberOfRunningActions(), 1u);
    m_driver->tap(playAt);  // a second press lands on the hidden play button and the still-disabled cards
    EXPECT_EQ(s->getSeriesMenu()->numberOfRunningActions(), 1u);
    EXPECT_EQ(countPrefix("audio playEffect sub_button.wav"), 1);

    // Half way up: card 3 is on screen but cannot be picked yet.
    m_driver->runSeconds(0.25);
    MenuItem* card3 = s->getSeriesItem(3);
    EXPECT_FALSE(card3->isEnabled());
    m_driver->tap(probe::centre(card3));
    // Series 1 is still the chosen one, so the early tap on card 3 changed nothing.
    EXPECT_EQ(GameSharedService::getGameInstance()->m_nCarSeries, 1);
    EXPECT_EQ(Director::getInstance()->getNextScene(), nullptr);

    // Together with the 0.25 s above this makes 0.55 s, enough for the slide to end and the cards
    // to be enabled.
    m_driver->runSeconds(0.3);
    // The resting height is 0.29 of the 320-point screen, 92.8, with the menu centred at half of
    // 480.
    EXPECT_EQ(s->getSeriesMenu()->getPosition(), Vec2(240, 0.29f * 320));
    for (int series = 1; series <= 4; ++series) EXPECT_TRUE(s->getSeriesItem(series)->isEnabled());

    // The centre is worked out again, since the card has moved on since the earlier tap.
    m_driver->tap(probe::centre(card3));
    EXPECT_EQ(GameSharedService::getGameInstance()->m_nCarSeries, 3);
    auto* slide = dynamic_cast<TransitionSlideInR*>(Director::getInstance()->getNextScene());
    ASSERT_TRUE(slide) << "the car selection slides in from the right";
    EXPECT_FLOAT_EQ(slide->getDuration(), 0.3f);

    // 0.4 s outlasts the 0.3 s transition, so the selection scene itself is on stage and the start
    // scene has left.
    m_driver->runSeconds(0.4);
    SelectCarScene* select = probe::onStage<SelectCarScene>();
    ASSERT_TRUE(select);
    EXPECT_EQ(select->getSeries(), 3);
    EXPECT_EQ(probe::onStage<StartScene>(), nullptr);
}

TEST_F(StartSceneTest, MusicSwitchStopsAndRestartsTheGameMusic) {
    StartScene* s = start();
    ASSERT_TRUE(s);
    AudioEngine& audio = AudioEngine::instance();
    GameSharedService* state = GameSharedService::getGameInstance();
    MenuItem* music = s->getMusicItem();
    // The test needs the music running first; otherwise the first tap would switch it on rather
    // than off.
    ASSERT_TRUE(audio.isBackgroundMusicPlaying());

    m_driver->tap(probe::centre(music));
    EXPECT_FALSE(state->m_bMusicOn);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // The item's selected state is the reverse of m_bMusicOn: selected means the music is off.
    EXPECT_TRUE(music->isSelected()) << "the off look";
    EXPECT_EQ(calls("audio").back(), "audio stopBackgroundMusic");

    m_driver->tap(probe::centre(music));
    EXPECT_TRUE(state->m_bMusicOn);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.backgroundMusicFile(), "game.mp3");
    EXPECT_FALSE(music->isSelected());
    EXPECT_EQ(calls("audio").back(), "audio playBackgroundMusic game.mp3 loop");
    // Both presses click, the one that silences the music included, as the switch governs only the
    // music.
    EXPECT_EQ(countPrefix("audio playEffect sub_button.wav"), 2);
}

TEST_F(StartSceneTest, AfterAReplayWithMusicOffTheSwitchShowsOffAndMusicStaysOff) {
    StartScene* s = start();
    ASSERT_TRUE(s);
    m_driver->tap(probe::centre(s->getMusicItem()));
    ASSERT_FALSE(GameSharedService::getGameInstance()->m_bMusicOn);
    // The launch has already logged a start of the music, so later checks compare with this count
    // rather than with zero.
    const std::size_t playsBefore = countPrefix("audio playBackgroundMusic");

    // The showcase's home button: reset the game, fade back to a new start screen.
    GameSharedService::getGameInstance()->reset();
    Director::getInstance()->replaceScene(TransitionFade::create(0.3f, StartScene::scene()));
    m_driver->runSeconds(0.5);
    StartScene* again = probe::onStage<StartScene>();
    ASSERT_TRUE(again);
    // The new screen is built while the old one is still running, so the two addresses must
    // differ. The old pointer is only compared here, never followed.
    ASSERT_NE(again, s);
    EXPECT_TRUE(again->getMusicItem()->isSelected());
    EXPECT_FALSE(GameSharedService::getGameInstance()->m_bMusicOn);
    EXPECT_FALSE(AudioEngine::instance().isBackgroundMusicPlaying());
    // An unchanged count also rules out music that started briefly and was stopped again.
    EXPECT_EQ(countPrefix("audio playBackgroundMusic"), playsBefore);

    // Its first press switches the music back on.
    m_driver->tap(probe::centre(again->getMusicItem()));
    EXPECT_TRUE(AudioEngine::instance().isBackgroundMusicPlaying());
    EXPECT_FALSE(again->getMusicItem()->isSelected());
}

TEST_F(StartSceneTest, TheMusicSwitchIsKeptForTheNextLaunch) {
    StartScene* s = start();
    ASSERT_TRUE(s);
    m_driver->tap(probe::centre(s->getMusicItem()));
    ASSERT_FALSE(GameSharedService::getGameInstance()->m_bMusicOn);

    // A new launch, as after the app (or the page) was closed: only the stored setting remains.
    m_driver.reset();
    carcareNativeShutdown();
    // The flag in memory is set to the opposite of the stored setting, so finding it false after
    // the launch shows that the stored value was applied.
    GameSharedService::getGameInstance()->m_bMusicOn = true;
    UserDefault::instance().reload();
    StartScene* again = start();
    ASSERT_TRUE(again);
    EXPECT_FALSE(GameSharedService::getGameInstance()->m_bMusicOn);
    EXPECT_TRUE(again->getMusicItem()->isSelected()) << "the off look";
    EXPECT_FALSE(AudioEngine::instance().isBackgroundMusicPlaying());

    m_driver->tap(probe::centre(again->getMusicItem()));
    UserDefault::instance().reload();
    // The fallback is false, so a missing key would fail here; true must come from the store.
    EXPECT_TRUE(UserDefault::instance().getBoolForKey(kMusicSettingKey, false)) << "switched back on, stored on";
}

// Works out the pop times from the letters' scales, sampled frame by frame, and compares them with
// a clock rebuilt from the growth of the title.
TEST_F(StartSceneTest, PortalLettersFirstPopFrom1point4To2point2sThenEvery2point5s) {
    start();
    SHPlunkoSprite* letters = probe::onStage<SHPlunkoSprite>();
    ASSERT_TRUE(letters);
    for (int j = 0; j < SHPlunkoSprite::kLetterCount; ++j) ASSERT_TRUE(letters->getLetter(j)) << "letter " << j + 1;
    // The pack's letters are narrow enough that the word runs along the top half of the face.
    for (int j = 0; j < SHPlunkoSprite::kLetterCount; ++j)
        EXPECT_GT(letters->getLetter(j)->getPositionY(), 0) << "letter " << j + 1 << " above the centre";
    // ... and big enough to read on the button resting at 0.8 (their 9-point widths did not).
    for (int j = 0; j < SHPlunkoSprite::kLetterCount; ++j) {
        // At the resting scale of 0.8 the limits come to at least 12.5 points of width and 27.5 of
        // height before scaling.
        const Size s = letters->getLetter(j)->getContentSize();
        EXPECT_GE(0.8f * s.width, 10) << "letter " << j + 1;
        EXPECT_GE(0.8f * s.height, 22) << "letter " << j + 1;
    }
    // The screen's clock starts when its title starts to grow.
    Texture2D* titlePicture = TextureCache::instance().addImage("loadingtitle.png");
    // The title is recognised by its texture: the cache hands out the same object for the same
    // picture, so comparing pointers is enough.
    Sprite* title = probe::findIf<Sprite>(Director::getInstance()->getRunningScene(),
                                          [&](Sprite* s) { return s->getTexture() == titlePicture; });
    ASSERT_TRUE(title);
    // Stops at the first frame where the title has grown, within ten frames. A scale of 0.25 there
    // would put the clock at 0.15 / 0.9 * 0.3 = 0.05 s.
    for (int f = 0; f < 10 && title->getScaleX() <= 0.1f; ++f) m_driver->step(1);
    ASSERT_GT(title->getScaleX(), 0.1f) << "the title grows from the first frames";
    // Time since the title left 0.1, counted back from its scale: 0.9 per 0.3 s.
    double t = (title->getScaleX() - 0.1) / 0.9 * 0.3;

    // A pop starts on the frame a letter begins to grow.
    std::array<std::vector<double>, SHPlunkoSprite::kLetterCount> pops;
    // Starting from zero makes the first sample count as growth from rest if a letter is already
    // visible.
    std::array<float, SHPlunkoSprite::kLetterCount> last{};
    // 420 frames, or 7 s at 60 frames a second.
    for (int f = 0; f < 7 * 60; ++f) {
        m_driver->step(1);
        t += 1.0 / 60;
        for (int j = 0; j < SHPlunkoSprite::kLetterCount; ++j) {
            const float scale = letters->getLetter(j)->getScaleX();
            // Rest is exactly 0 or 1. Going 0, 0.3, 0.6 records one pop, at 0.3, because 0.3 is
            // not a resting value; shrinking from 1 records none.
            const bool resting = last[j] == 0 || last[j] == 1;
            if (resting && scale > last[j]) pops[j].push_back(t);
            last[j] = scale;
        }
    }
    const double frame = 1.0 / 60;
    for (int j = 0; j < SHPlunkoSprite::kLetterCount; ++j) {
        SCOPED_TRACE(j);
        // One pop is needed for the first time and a second for at least one interval.
        ASSERT_GE(pops[j].size(), 2u);
        // Letters follow each other by 0.1 s, so index 3 is due at 1.7 s. The tolerance of one and
        // a half frames is 25 ms.
        EXPECT_NEAR(pops[j][0], 1.4 + 0.1 * j, 1.5 * frame);
        for (std::size_t k = 1; k < pops[j].size(); ++k) EXPECT_NEAR(pops[j][k] - pops[j][k - 1], 2.5, 1.5 * frame);
    }
    // The next pop would be due at 8.9 s, after the watch has ended.
    EXPECT_EQ(pops[0].size(), 3u) << "1.4, 3.9 and 6.4 s";
}

TEST_F(StartSceneTest, ThePortalButtonPopsUpToRestAtFourFifthsAndATapOpensThePortal) {
    start();
    SHPlunkoSprite* letters = probe::onStage<SHPlunkoSprite>();
    ASSERT_TRUE(letters);
    // The button is reached through the letters, which are its direct child.
    auto* button = dynamic_cast<ControlButton*>(letters->getParent());
    ASSERT_TRUE(button);
    EXPECT_FLOAT_EQ(button->getScaleX(), 0);
    m_driver->runSeconds(2.0);
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.8f);
    EXPECT_EQ(count("host openPlunkoUrl"), 0);
    m_driver->tap(probe::centre(button));
    EXPECT_EQ(count("host openPlunkoUrl"), 0) << "the grown-ups' gate asks first";
    ASSERT_TRUE(probe::answerGate(*m_driver));
    EXPECT_EQ(count("host openPlunkoUrl"), 1);
    EXPECT_NE(probe::onStage<StartScene>(), nullptr) << "the game stays where it is";
}

}  // namespace
