// The showcase's draw button: the doodle screen is pushed over the showcase and borrows its
// stage (car with the sky behind it); leaving hands the stage and the drawing back, and the
// drawing shows over the car and is offered again on the next visit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ScreenProbe.h"
#include "engine/action/Actions.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Trace.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameSharedService.h"
#include "game/draw/DrawScene.h"
#include "game/scenes/DisplayScene.h"
#include "game/support/Constants.h"
#include "game/support/SHBgLayer.h"
#include "game/support/SHUtilities.h"

using namespace engine;
using VimbleDraw::DrawScene;
namespace fs = std::filesystem;

namespace {

// The stroke runs across the car's body at y 148 of the stage, wherever the doodle screen puts
// the stage for its window.
constexpr float kStrokeOnStageY = 148;

// Reads the first three bytes of a four-byte pixel as red, green and blue. Green and blue must
// both stay under 40, so a white or pale pixel fails however much red it holds, and an empty pixel
// (0, 0, 0, 0) fails on red. Alpha is not looked at; tests that care about transparency check byte
// 3 themselves.
bool isPenRed(const uint8_t* px) {
    return px[0] > 150 && px[1] < 40 && px[2] < 40;
}

// Plays the hand-off as a player does: enter() puts a showcase on stage, openDoodle() lends its
// stage to the doodle screen, and doodleAndLeave() brings it back. The calls depend on that order,
// because each works on the scene the one before left running.
class DoodleHandOffTest : public StationFixture {
protected:
    void SetUp() override { startDriver(); }
    // The borrowed showcase pointer and the reference that keeps its scene alive go first, so this
    // fixture holds no node while the base tears down. The asset folder is deleted last and only
    // if a test made one, so its files are still there during the base's teardown.
    void TearDown() override {
        m_showcase = nullptr;
        m_scene = nullptr;
        StationFixture::TearDown();
        if (!m_pack.empty()) fs::remove_all(m_pack);
    }
    // The width stays at 480 because windowPixel counts its rows by it; only the height and the
    // assets vary. SetUp has already started a driver with the defaults, so a test that wants
    // other values resets m_driver first.
    void startDriver(const std::string& assets = "", int height = 320) { StationFixture::startDriver(480, height, assets); }
    // The decoration station's car layer (car 80009 with body 8999 and three wheels), handed to
    // a showcase that is then on stage.
    void enter() {
        Layer* carLayer = Layer::create();
        Scene* decoration = Scene::create();
        decoration->addChild(carLayer);
        Node* car = Node::create();
        car->setPosition(40, 95);
        carLayer->addChild(car, 1, DisplayScene::kCarNodeTag);
        Sprite* body = Sprite::create("sm_10.png");
        body->setAnchorPoint(Vec2(0, 0));
        car->addChild(body, 2, DisplayScene::kCarBodyTag);
        const int tags[] = {DisplayScene::kWheel1Tag, DisplayScene::kWheel2Tag, DisplayScene::kWheel3Tag};
        // The wheels stand at x 80, 200 and 320 from the car's origin; with the car at (40, 95)
        // that is 120, 240 and 360 on the car layer, at y 121. The tags are paired by index, so k
        // = 0 becomes wheel 1.
        for (int k = 0; k < 3; ++k) {
            Sprite* wheel = Sprite::create("lz1.png");
            wheel->setPosition(80 + 120.0f * k, 26);
            car->addChild(wheel, 18, tags[k]);
        }
        GameSharedService::getGameInstance()->m_pCarNode = car;
        Director* director = Director::getInstance();
        // The first enter() finds no running scene and has to start the director. A second one in
        // the same test, as in the live object count test, finds a scene already running and
        // replaces it.
        if (director->getRunningScene())
            director->replaceScene(decoration);
        else
            director->runWithScene(decoration);
        m_driver->step(2);
        m_scene = DisplayScene::scene(carLayer);
        m_showcase = probe::find<DisplayScene>(m_scene);
        // Fatal assertions need a function that returns void, so enter() hands its results over in
        // m_scene and m_showcase instead of returning them.
        ASSERT_NE(m_showcase, nullptr);
        director->replaceScene(m_scene);
        m_driver->runSeconds(3);  // the greeting burst has come and gone
        ASSERT_EQ(director->getRunningScene(), m_scene);
    }
    Node* car() const { return m_showcase->getCarLayer()->getChildByTag(DisplayScene::kCarNodeTag); }
    Node* body() const { return car()->getChildByTag(DisplayScene::kCarBodyTag); }

    // Presses the draw button; returns the doodle screen once it is running.
    DrawScene* openDoodle() {
        m_driver->tap(probe::centre(m_showcase->getDrawItem()));
        m_driver->step(2);
        auto* draw = probe::onStage<DrawScene>();
        // A function that returns a value cannot use a fatal assertion, so a missing doodle screen
        // is recorded here and null goes back to the caller.
        EXPECT_NE(draw, nullptr);
        return draw;
    }
    // Draws the stroke (or not) and leaves by the back button or the back key.
    void doodleAndLeave(DrawScene* draw, bool stroke, bool byKey = false) {
        // The stroke's ends are given in stage points and converted through the stage's present
        // place on the doodle board. The same part of the car is painted whatever the board's
        // position or scale, and x 200, where the tests sample, is the middle of the line from 100
        // to 300.
        if (stroke) {
            Node* stage = draw->getBackgroundNode();
            m_driver->drag(stage->convertToWorldSpace(Vec2(100, kStrokeOnStageY)),
                           stage->convertToWorldSpace(Vec2(300, kStrokeOnStageY)), 0.3);
        }
        m_driver->step(1);
        if (byKey)
            m_driver->key(carcare::Key::Back);
        else
            m_driver->tap(probe::centre(draw->getDrawTopBar()->getBackButton()));
        m_driver->step(3);
    }
    // Gives four points in a fixed order, the car's origin and then wheels 1 to 3, so that two
    // calls can be compared as whole vectors. The body is left out because it bounces, and its
    // height depends on the frame.
    std::vector<Vec2> carAndWheelsOnScreen() const {
        std::vector<Vec2> at{car()->convertToWorldSpace(Vec2())};
        // Wheel centres: the corners turn with the wheels.
        for (int k = 1; k <= 3; ++k) {
            const Sprite* wheel = m_showcase->getWheel(k);
            at.push_back(wheel->getParent()->convertToWorldSpace(wheel->getPosition()));
        }
        return at;
    }
    // Counts over the whole trace gathered so far, so repeated actions add up unless the test
    // clears m_trace first.
    int countTrace(const std::string& text) const { return probe::countContaining(m_trace, text); }
    static const uint8_t* windowPixel(const std::vector<uint8_t>& px, int x, int y) {
        // Window rows run from the top while y runs up from the bottom, hence the flip. For (200,
        // 148) the row is 319 - 148 = 171, the pixel 171 * 480 + 200 = 82280 and the byte offset
        // 329120. This holds only for a 480 by 320 window at one pixel a point.
        return &px[(std::size_t(319 - y) * 480 + std::size_t(x)) * 4];
    }
    // The pixel of stage point (x, y) in the canvas or the drawing handed back: both are centred
    // on the stage, and reach past it where the window can show more.
    static const uint8_t* stagePixel(const std::vector<uint8_t>& px, const RenderTexture* rt, int x, int y) {
        // Unlike the window, these rows start at the bottom, so y is not flipped. Half of what the
        // picture has beyond 480 by 320 is added to each coordinate: in a picture of 500 by 340
        // points, stage point (200, 148) is texel (210, 158). Points are used as texels, so the
        // picture must have one pixel a point.
        const Size size = rt->getSprite()->getContentSize();
        const std::size_t tx = std::size_t(x + int(size.width - 480) / 2), ty = std::size_t(y + int(size.height - 320) / 2);
        return &px[(ty * std::size_t(rt->getPixelsWide()) + tx) * 4];
    }

    // Owns a reference to the scene, so the scene outlives its time on stage. m_showcase is a
    // plain pointer to a node inside it and must be cleared along with it.
    RefPtr<Scene> m_scene;
    DisplayScene* m_showcase = nullptr;
    fs::path m_pack;
};

TEST_F(DoodleHandOffTest, TheDrawButtonTurnsAtTheTopRightAndPushesTheDoodleScreenOverTheStage) {
    enter();
    Sprite* ring = m_showcase->getDrawRing();
    Menu* menu = m_showcase->getDrawMenu();
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ring->getParent(), m_showcase->getUILayer());
    EXPECT_EQ(menu->getParent(), m_showcase->getUILayer());
    EXPECT_LT(ring->getZOrder(), menu->getZOrder()) << "the ring turns behind the button";
    // In a 480 by 320 window this is (412.8, 262.4).
    EXPECT_EQ(ring->getPosition(), Vec2(480 * 0.86f, 320 * 0.82f));
    EXPECT_EQ(menu->getPosition(), ring->getPosition());
    EXPECT_EQ(menu->getChildren(), std::vector<Node*>{m_showcase->getDrawItem()});
    const float angle = ring->getRotation();
    m_driver->runSeconds(1);
    EXPECT_NEAR(ring->getRotation() - angle, 90, 1) << "a full turn in 4 s";

    // The nodes are noted before the press so that the checks below can tell that these very
    // objects move to the doodle screen, not copies of them.
    Node* stage = m_showcase->getStageNode();
    Node* sky = m_showcase->getSkyLayer();
    Node* emptyDoodle = m_showcase->getDoodleNode();
    // Start-up and greeting calls are dropped here, so the counts below belong to the presses that
    // follow.
    m_trace.clear();
    DrawScene* draw = openDoodle();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(countTrace("audio playEffect main_button.wav"), 1);
    EXPECT_EQ(countTrace("host showLoadingIndicator"), 1);
    EXPECT_EQ(draw->getBackgroundNode(), stage);
    EXPECT_EQ(stage->getParent(), draw->getBoard());
    EXPECT_EQ(sky->getParent(), stage);
    EXPECT_EQ(sky->getZOrder(), -500);
    EXPECT_EQ(stage->getChildren().front(), sky) << "the sky draws behind the car";
    EXPECT_EQ(draw->getDoodleCoverNode(), emptyDoodle) << "first visit: the empty drawing";
    // The showcase waits underneath: its wheels stand still.
    const float wheel = m_showcase->getWheel(1)->getRotation();
    m_driver->step(5);
    EXPECT_EQ(m_showcase->getWheel(1)->getRotation(), wheel);

    // A call while the stage is lent (a double tap before the push) pushes nothing more.
    m_showcase->clickDrawButton();
    m_driver->step(2);
    EXPECT_EQ(probe::onStage<DrawScene>(), draw);
    EXPECT_EQ(stage->getParent(), draw->getBoard());
    // Still the one from the first press: the second call stopped before it reached the loading
    // indicator.
    EXPECT_EQ(countTrace("host showLoadingIndicator"), 1);
}

TEST_F(DoodleHandOffTest, TheStrokeComesBackOverTheCarAndTheStageIsWhereItWas) {
    enter();
    const std::vector<Vec2> carAt = carAndWheelsOnScreen();
    // Keeps the children in order, not just as a set, so the later comparison also shows that the
    // sky returned to its former place among its siblings.
    const std::vector<Node*> sceneOrder = m_scene->getChildren();
    const std::vector<uint8_t> before = m_driver->readWindow();
    // Makes sure the sampled pixel is not red beforehand; otherwise the red found there after the
    // stroke would prove nothing.
    ASSERT_FALSE(isPenRed(windowPixel(before, 200, int(kStrokeOnStageY))));
    // Leave in mid-jump: the hand-over's cleanup cuts the bounce short.
    while (body()->getPositionY() < 0.5f) m_driver->step(1);

    DrawScene* draw = openDoodle();
    ASSERT_NE(draw, nullptr);
    doodleAndLeave(draw, true);

    ASSERT_EQ(Director::getInstance()->getRunningScene(), m_scene.get());
    EXPECT_EQ(probe::onStage<DrawScene>(), nullptr);
    Node* stage = m_showcase->getStageNode();
    EXPECT_EQ(stage->getParent(), m_showcase->getStageLayer());
    EXPECT_EQ(stage->getZOrder(), 0);
    EXPECT_EQ(stage->getPosition(), Vec2(240, 160));
    EXPECT_EQ(m_showcase->getCarLayer()->getParent(), stage);
    // The sky is the scene's own again, drawn first.
    Node* sky = m_showcase->getSkyLayer();
    EXPECT_EQ(sky->getParent(), m_scene.get());
    EXPECT_EQ(sky->getZOrder(), -500);
    EXPECT_EQ(m_scene->getChildren(), sceneOrder);

    auto* doodle = dynamic_cast<RenderTexture*>(m_showcase->getDoodleNode());
    ASSERT_NE(doodle, nullptr);
    EXPECT_EQ(doodle->getParent(), m_showcase->getStageLayer());
    EXPECT_EQ(doodle->getZOrder(), 100);
    EXPECT_EQ(doodle->getPosition(), Vec2(240, 160));
    const std::vector<uint8_t> texels = doodle->readPixels();
    EXPECT_EQ(stagePixel(texels, doodle, 200, int(kStrokeOnStageY))[3], 255);
    // Height 230 is 82 points above the stroke's line, well outside the brush.
    EXPECT_EQ(stagePixel(texels, doodle, 200, 230)[3], 0) << "transparent off the stroke";

    m_driver->step(1);
    const std::vector<uint8_t> after = m_driver->readWindow();
    EXPECT_TRUE(isPenRed(windowPixel(after, 200, int(kStrokeOnStageY)))) << "the stroke over the car";
    EXPECT_FALSE(isPenRed(windowPixel(after, 200, 230))) << "the car shows off the stroke";

    EXPECT_EQ(carAndWheelsOnScreen(), carAt);
    const float wheel = m_showcase->getWheel(1)->getRotation();
    float low = 1e9f, high = -1e9f;
    // Follows the body for 72 frames and keeps its lowest and highest points. A bounce restarted
    // from where the jump was cut would not come back down to 0.
    for (int i = 0; i < 72; ++i) {
        m_driver->step(1);
        low = std::min(low, body()->getPositionY());
        high = std::max(high, body()->getPositionY());
    }
    EXPECT_NEAR(low, 0, 1e-3) << "the bounce starts from the ground again, not from mid-air";
    EXPECT_NEAR(high, 2 * sizeScale, 0.05);
    // A second running action would mean that the bounce had been started again on top of the old
    // one.
    EXPECT_EQ(body()->numberOfRunningActions(), 1u);
    // At 15 degrees a frame, 72 frames make 1080 degrees, three full turns. A wheel left paused,
    // or turned by two actions at once, would miss this.
    EXPECT_FLOAT_EQ(m_showcase->getWheel(1)->getRotation(), wheel + 72 * 15) << "the wheels turn again";
}

TEST_F(DoodleHandOffTest, ASecondVisitStartsFromThePreviousDrawing) {
    enter();
    doodleAndLeave(openDoodle(), true);
    Node* first = m_showcase->getDoodleNode();

    DrawScene* draw = openDoodle();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->getDoodleCoverNode(), first);
    EXPECT_EQ(first->getParent(), nullptr) << "taken off the showcase while it is painted into the canvas";
    RenderTexture* canvas = draw->getDrawPenCanvas()->getRenderTexture();
    // Read before any new stroke, so red found here can only come from the previous drawing being
    // painted into the canvas.
    const std::vector<uint8_t> painted = canvas->readPixels();
    EXPECT_TRUE(isPenRed(stagePixel(painted, canvas, 200, int(kStrokeOnStageY))));
    EXPECT_EQ(stagePixel(painted, canvas, 200, 228)[3], 0);

    // Left untouched, the drawing comes back as it was, in a fresh picture.
    doodleAndLeave(draw, false, true);
    auto* second = dynamic_cast<RenderTexture*>(m_showcase->getDoodleNode());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getParent(), m_showcase->getStageLayer());
    EXPECT_EQ(second->getZOrder(), 100);
    const std::vector<uint8_t> texels = second->readPixels();
    EXPECT_TRUE(isPenRed(stagePixel(texels, second, 200, int(kStrokeOnStageY))));
    m_driver->step(1);
    EXPECT_TRUE(isPenRed(windowPixel(m_driver->readWindow(), 200, int(kStrokeOnStageY))));
}

TEST_F(DoodleHandOffTest, RoundTripsLeaveTheLiveObjectCountWhereItWas) {
    enter();
    auto roundTrip = [&](bool byKey) {
        doodleAndLeave(openDoodle(), true, byKey);
        m_driver->step(3);
        return Ref::liveObjectCount();
    };
    // The baseline is taken after one complete trip, because the first visit swaps the empty
    // drawing for a real one and may fill caches. Later trips must add nothing, whether they end
    // by the button or by the key.
    const std::size_t first = roundTrip(false);
    EXPECT_EQ(roundTrip(true), first);
    EXPECT_EQ(roundTrip(false), first);

    // Leaving the showcase after doodling frees as much as leaving it without.
    auto leave = [&] {
        m_showcase->replayClickCallBack(nullptr);
        m_showcase = nullptr;
        m_scene = nullptr;
        m_driver->runSeconds(0.5);
        Director::getInstance()->replaceScene(Scene::create());
        m_driver->step(3);
        // Sprite frames hold references to their textures, so unused frames must go first; in the
        // other order their textures would still count as used and stay in the cache.
        SpriteFrameCache::instance().removeUnusedSpriteFrames();
        TextureCache::instance().removeUnusedTextures();
        m_driver->step(1);
        return Ref::liveObjectCount();
    };
    const std::size_t afterDoodling = leave();
    // The second showcase is left without doodling, and must come down to the same count as the
    // one that had been drawn on.
    enter();
    EXPECT_EQ(leave(), afterDoodling);
}

TEST_F(DoodleHandOffTest, TheBackKeyOnTheShowcaseStillOnlyAsksForTheExitDialog) {
    enter();
    doodleAndLeave(openDoodle(), true, true);
    // doodleAndLeave has already pressed the back key once, so zero here shows that the doodle
    // screen kept that press from the showcase. The next press raises the count to exactly one.
    EXPECT_EQ(countTrace("host showExitConfirmDlg"), 0) << "the back key left the doodle screen";
    Node* stage = m_showcase->getStageNode();
    Node* doodle = m_showcase->getDoodleNode();
    m_driver->key(carcare::Key::Back);
    m_driver->runSeconds(0.5);
    EXPECT_EQ(countTrace("host showExitConfirmDlg"), 1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), m_scene.get());
    EXPECT_EQ(probe::onStage<DrawScene>(), nullptr);
    EXPECT_EQ(m_showcase->getStageNode(), stage);
    EXPECT_EQ(stage->getParent(), m_showcase->getStageLayer());
    EXPECT_EQ(m_showcase->getDoodleNode(), doodle);
    EXPECT_EQ(doodle->getParent(), m_showcase->getStageLayer());
}

// A window so short that the doodle screen cannot make its canvas: the draw button pushes
// nothing, the showcase keeps its stage and drawing, and pressing again is just as safe.
TEST_F(DoodleHandOffTest, ADoodleScreenThatCannotBeBuiltPushesNothingAndTakesNothing) {
    // The driver from SetUp has to be gone before another is started with the short window.
    m_driver.reset();
    startDriver("", 80);
    enter();
    Node* stage = m_showcase->getStageNode();
    Node* sky = m_showcase->getSkyLayer();
    // The second press shows that a failed attempt leaves the button working and nothing marked as
    // lent.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        m_driver->tap(probe::centre(m_showcase->getDrawItem()));
        m_driver->step(3);
        EXPECT_EQ(countTrace("playEffect main_button.wav"), press + 1) << "the press was taken";
        EXPECT_EQ(Director::getInstance()->getRunningScene(), m_scene.get());
        EXPECT_EQ(probe::onStage<DrawScene>(), nullptr);
        EXPECT_EQ(m_showcase->getStageNode(), stage);
        EXPECT_EQ(stage->getParent(), m_showcase->getStageLayer());
        EXPECT_EQ(sky->getParent(), m_scene.get());
        // Compares the two counts instead of fixing a number: the indicator may never appear, or
        // may be shown and hidden again, but must not be left up.
        EXPECT_EQ(countTrace("host showLoadingIndicator"), countTrace("host hideLoadingIndicator"));
        EXPECT_EQ(countTrace("host showAD true"), 0) << "the banner is left as it was";
    }
    EXPECT_EQ(probe::countContaining(m_log, "doodle screen: cannot be built"), 2);
}

TEST_F(DoodleHandOffTest, ANullBackgroundLeavesTheShowcaseAsItWas) {
    enter();
    Node* stage = m_showcase->getStageNode();
    Node* doodle = m_showcase->getDoodleNode();
    Node* sky = m_showcase->getSkyLayer();
    // A real drawing is passed along with the null background, so the checks also show that the
    // drawing is not taken by itself.
    m_showcase->didDoodleFinish(nullptr, RenderTexture::create(16, 16));
    EXPECT_EQ(m_showcase->getStageNode(), stage);
    EXPECT_EQ(m_showcase->getDoodleNode(), doodle);
    EXPECT_EQ(sky->getParent(), m_scene.get());
    EXPECT_EQ(stage->getParent(), m_showcase->getStageLayer());
}

TEST_F(DoodleHandOffTest, WithoutTheDrawButtonPicturesTheShowcaseLogsThemAndStillOpensTheDoodle) {
    const char* env = std::getenv("CARCARE_ASSETS");
    ASSERT_NE(env, nullptr);
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    m_pack = fs::temp_directory_path() / ("carcare-doodle-handoff-" + std::to_string(::getpid()));
    fs::remove_all(m_pack);
    fs::create_directories(m_pack);
    const std::set<std::string> missing{"ui_draw_button_bg.png", "ui_draw_button1.png", "ui_draw_button2.png"};
    // Builds a pack of links to every asset except the three button pictures. The targets are made
    // absolute because a relative link would be resolved from the pack's folder, not from the
    // working directory.
    for (const auto& entry : fs::directory_iterator(env))
        if (!missing.count(entry.path().filename().string()))
            fs::create_symlink(fs::absolute(entry.path()), m_pack / entry.path().filename());
    m_driver.reset();
    startDriver(m_pack.string());
    enter();
    EXPECT_GE(probe::countContaining(m_log, "ui_draw_button_bg.png"), 1);
    EXPECT_GE(probe::countContaining(m_log, "ui_draw_button1.png"), 1);
    // Calls the handler directly, so the test does not depend on where or how large the button is
    // without its pictures.
    m_showcase->clickDrawButton();
    m_driver->step(2);
    DrawScene* draw = probe::onStage<DrawScene>();
    ASSERT_NE(draw, nullptr);
    doodleAndLeave(draw, true);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), m_scene.get());
    EXPECT_NE(dynamic_cast<RenderTexture*>(m_showcase->getDoodleNode()), nullptr);
}

}  // namespace
