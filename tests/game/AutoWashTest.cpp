// The automatic wash played through: the manual wash's car driven through both passes, the arms
// and the brush steered, the cover, dirt and foam layers read back as pixels, the drops and the
// cloth, the hand-over from pass to pass and on to the next station.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HintProbe.h"
#include "PackWithout.h"
#include "RewardProbe.h"
#include "ScreenProbe.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Trace.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"
#include "game/app/GameSharedService.h"
#include "game/scenes/AutoWashCarScene.h"
#include "game/scenes/ManualWashCarScene.h"
#include "game/scenes/OrnamentCarScene.h"
#include "game/support/Constants.h"
#include "game/support/SHUtilities.h"

using namespace engine;
namespace fs = std::filesystem;
using AW = AutoWashCarScene;

namespace {

// One pass lasts 12 s at 60 frames a second, so 720 frames.
constexpr int kPassFrames = 12 * 60;

// Rows of four bytes a pixel, with alpha at index 3. In a picture 480 wide, pixel (10, 2) starts
// at byte (2 * 480 + 10) * 4 = 3880. The accessor does not check its range.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const uint8_t* at(int x, int y) const { return &px[(std::size_t(y) * w + x) * 4]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};
// A 480 × 320 render texture, one pixel a point: pixel (x, y) is car-node point (x, y).
Picture pixelsOf(const RenderTexture* rt) {
    probe::PointPixels p = probe::pointPixels(rt);
    return {p.w, p.h, std::move(p.px)};
}

// What the car node shows, in its own frame.
Picture render(Node* carNode) {
    RefPtr<RenderTexture> rt = RenderTexture::create(int(kSizeDevice.width), int(kSizeDevice.height));
    const Vec2 at = carNode->getPosition();
    // The node is drawn from the origin so that its pixels line up with those of its own layer
    // textures, and is put back afterwards so the drive is not disturbed.
    carNode->setPosition(0, 0);
    rt->beginWithClear(0, 0, 0, 0);
    carNode->visit();
    rt->end();
    carNode->setPosition(at);
    return pixelsOf(rt);
}

// Looks the drops up by their consecutive tags. A drop that has been wiped off and removed is
// simply not found, so the size of the result is the number still on the car.
std::vector<Node*> drops(Node* carNode) {
    std::vector<Node*> out;
    for (int i = 0; i < CarNodeTag::kDropCount; ++i)
        if (Node* d = carNode->getChildByTag(CarNodeTag::kFirstDrop + i)) out.push_back(d);
    return out;
}

// Tests usually call washByHand to get a stored car, then enter to start a pass, and runToPassTwo
// to play up to the next one. m_wash does not own the station, so a test that looks at a station
// after it was replaced must hold it in a RefPtr of its own.
class AutoWashTest : public StationFixture {
protected:
    void SetUp() override { startDriver(480, 320); }
    void TearDown() override {
        // The pointer is dropped first because the base class takes down the scenes it points
        // into.
        m_wash = nullptr;
        StationFixture::TearDown();
    }

    void startDriver(int w, int h, const std::string& assets = "") {
        StationFixture::startDriver(w, h, assets);
        GameSharedService::getGameInstance()->reset();
        // A fatal assertion in the base call returns only from that call, so the failure has to be
        // asked for here before a scene is run.
        if (!HasFatalFailure()) runEmptyScene();
    }

    // The manual wash builds and stores the car node, then is left as the child leaves it.
    void washByHand(int series = 3, int carIndex = 1) {
        GameSharedService* shared = GameSharedService::getGameInstance();
        shared->m_nCarSeries = series;
        shared->m_nSelectedCar = carIndex;
        Director::getInstance()->replaceScene(ManualWashCarScene::scene());
        m_driver->step(2);
        // An empty scene takes the manual wash's place, so what remains of the car is the node
        // held by the shared state. That node is what the automatic wash picks up.
        Director::getInstance()->replaceScene(Scene::create());
        m_driver->step(2);
        ASSERT_NE(shared->m_pCarNode.get(), nullptr);
    }

    // The station as the step tip starts it, without the fade.
    void enter() {
        Scene* scene = AW::scene();
        m_wash = probe::find<AW>(scene);
        ASSERT_NE(m_wash, nullptr);
        // Read before the first frame, because the car starts to drive as soon as the scene is
        // stepped.
        m_startX = m_wash->getCarNode()->getPositionX();
        Director::getInstance()->replaceScene(scene);
        m_driver->step(1);
    }

    // The station layer of the running scene, once no transition runs.
    AW* running() const {
        // Returns null during a fade as well as on another station. A loop that waits for
        // running() to change therefore ends when a fade begins, while one that also waits for
        // non-null ends when the fade is over.
        Scene* s = Director::getInstance()->getRunningScene();
        if (!s || dynamic_cast<TransitionScene*>(s)) return nullptr;
        return probe::find<AW>(s);
    }
    // Steps until pass 1 has handed over to pass 2; the frames it took.
    int runToPassTwo() {
        RefPtr<AW> first = m_wash;  // held, so a new scene cannot take its address
        int frames = 0;
        // Gives up after 840 frames, two seconds more than a pass needs. The condition also waits
        // out the fade, so the new pass has already been running for a while when this returns.
        while (frames < kPassFrames + 120 && (!running() || running() == first)) {
            m_driver->step(1);
            ++frames;
        }
        m_wash = running();
        return frames;
    }

    // A drag with the finger on a visible part of the tool, one frame per move.
    void drag(KXTouchableSprite* tool, Vec2 grip, Vec2 by, int steps = 10) {
        // The grip is given in the tool's own coordinates and converted once, before the tool
        // moves; after that the finger follows a straight line in the window. With the default 10
        // moves a drag takes 12 frames: one for the press, ten for the moves and one for the
        // release.
        const Vec2 from = tool->convertToWorldSpace(grip);
        m_driver->down(from);
        m_driver->step(1);
        for (int i = 1; i <= steps; ++i) {
            m_driver->move(from + by * (float(i) / steps));
            m_driver->step(1);
        }
        m_driver->up(from + by);
        m_driver->step(1);
    }
    // The water arms hang outside the window with the pack's pictures, where no finger reaches:
    // move the arm as a finger would and tell the station, as the sprite does after each move.
    void steer(KXTouchableSprite* arm, Vec2 to) {
        // The position is set without any limit, so whatever keeps the arm in range has to come
        // from the station's callbacks. No frame is stepped, so the corrected position can be read
        // at once.
        m_wash->didStartMovingSprite(arm);
        arm->setPosition(to);
        m_wash->didMoveSprite(arm);
        m_wash->didEndMovingSprite(arm);
    }

    // The log holds the engine's messages, the trace holds calls such as sounds and advert
    // requests. Both helpers count the entries that contain the text.
    int logCount(const std::string& text) const { return probe::countContaining(m_log, text); }
    int traceCount(const std::string& text) const { return probe::countContaining(m_trace, text); }

    AW* m_wash = nullptr;
    float m_startX = 0;
};

// Runs the same layout checks at two window sizes, starting the driver once at the size given by
// the parameter.
class AutoWashFrameTest : public AutoWashTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override { startDriver(GetParam().first, GetParam().second); }
};

TEST_P(AutoWashFrameTest, PassOneTakesTheCarOverAndBuildsTheMachine) {
    washByHand();
    // Held here so the later comparison proves that the very same node was taken over, not a copy
    // built in its place.
    RefPtr<Node> car = GameSharedService::getGameInstance()->m_pCarNode;
    const float y = car->getPositionY();
    enter();
    const float w = kSizeDevice.width, h = kSizeDevice.height;
    EXPECT_EQ(m_wash->getPhase(), 1);
    ASSERT_EQ(m_wash->getCarNode(), car.get());
    EXPECT_EQ(car->getParent(), m_wash->getCarLayer());
    EXPECT_EQ(car->getZOrder(), 2);
    ASSERT_NE(m_wash->getCarSprite(), nullptr);
    EXPECT_FLOAT_EQ(m_startX, -m_wash->getCarSprite()->getContentSize().width) << "just off the left border";
    EXPECT_FLOAT_EQ(car->getPositionY(), y);
    EXPECT_TRUE(m_wash->getFoamTexture()->isVisible());
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(m_wash->getTyreTexture(k)->isVisible()) << k;

    // The expected position is in the parent's coordinates. The sponge is a child of its arm, so
    // its place is a share of the arm's size, while the other tools use shares of the device size.
    struct Row {
        Node* node;
        Node* parent;
        Vec2 position;
        int z;
    };
    KXTouchableSprite* arm = m_wash->getSpongeArm();
    ASSERT_NE(arm, nullptr);
    const Size as = arm->getContentSize();
    const Row rows[] = {
        // Drawn over the lower rail and the spray head's bubbles: what the child grabs shows.
        {arm, m_wash->getToolLayer(), Vec2(0.18f * w, 0.01f * h), AW::kFrontArmZ},
        {m_wash->getSponge(), arm, Vec2(0.86f * as.width, 0.95f * as.height), -1},
        {m_wash->getRotaryBrush(), m_wash->getToolLayer(), Vec2(0.8f * w, 0.58f * h), 20},
        {m_wash->getTopRail(), m_wash->getUILayer(), Vec2(0.5f * w, 0.92f * h), 1},
        {m_wash->getLowerRail(), m_wash->getToolLayer(), Vec2(0.5f * w, 0.2f * h), 28},
    };
    for (const Row& r : rows) {
        ASSERT_NE(r.node, nullptr);
        EXPECT_EQ(r.node->getParent(), r.parent);
        EXPECT_NEAR(r.node->getPositionX(), r.position.x, 1e-3);
        EXPECT_NEAR(r.node->getPositionY(), r.position.y, 1e-3);
        EXPECT_EQ(r.node->getZOrder(), r.z);
    }
    // The spray head's height: AutoWashShapeTest.
    ASSERT_NE(m_wash->getSprayHead(), nullptr);
    EXPECT_EQ(m_wash->getSprayHead()->getParent(), m_wash->getToolLayer());
    EXPECT_NEAR(m_wash->getSprayHead()->getPositionX(), 0.27f * w, 1e-3);
    EXPECT_EQ(m_wash->getSprayHead()->getZOrder(), 5);
    EXPECT_NEAR(m_wash->getSprayHead()->getAnchorPoint().x, 0.446f, 1e-6);
    EXPECT_NEAR(m_wash->getSprayHead()->getAnchorPoint().y, 0.11f, 1e-6);
    EXPECT_NE(probe::find<ParticleSystem>(m_wash->getSprayHead()), nullptr) << "bubbles from the spray head";

    // Both rails reach from the left to the right edge of the window, the upper one flipped.
    const float winW = Director::getInstance()->getWinSize().width;
    // Converting both ends of the picture to window coordinates includes the scale of the rail and
    // of all its parents, so the check holds at either window size.
    for (Sprite* rail : {m_wash->getTopRail(), m_wash->getLowerRail()}) {
        const Size rs = rail->getContentSize();
        EXPECT_NEAR(rail->convertToWorldSpace(Vec2(0, 0)).x, 0, 0.01);
        EXPECT_NEAR(rail->convertToWorldSpace(Vec2(rs.width, 0)).x, winW, 0.01);
    }
    EXPECT_EQ(m_wash->getTopRail()->getScaleY(), -1);
    EXPECT_EQ(m_wash->getLowerRail()->getScaleY(), 1);
    // The water arm and the cloth belong to pass 2 and must not exist yet.
    EXPECT_EQ(m_wash->getLowerWaterArm(), nullptr);
    EXPECT_EQ(m_wash->getClothArm(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Frames, AutoWashFrameTest,
                         ::testing::Values(std::make_pair(480, 320), std::make_pair(1920, 1080)));

// The window box of a node's picture.
Rect windowBox(const Node* node) {
    // Two opposite corners are enough for nodes that are scaled or flipped but not rotated. A flip
    // swaps the corners: with y values 300 and 280, the minimum and the absolute difference still
    // give a box from 280 with height 20.
    const Size s = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace(Vec2(0, 0)), b = node->convertToWorldSpace(Vec2(s.width, s.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

class AutoWashShapeTest : public AutoWashTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// The sign and the spray head show on every shape: inside the window, below the banner's band
// at its top, and clear of each other, of the brush wherever it is steered and of the hanging
// water arm at rest.
TEST_P(AutoWashShapeTest, TheSignAndTheSprayHeadShowBelowTheBanner) {
    // SetUp has already started a driver at 480 by 320, so that one is taken down before the shape
    // under test is started.
    TearDown();
    startDriver(GetParam().first, GetParam().second);
    const Size win = Director::getInstance()->getWinSize();
    const Rect window(0, 0, win.width, win.height);
    // The top 50 points are kept for the banner. In a window 320 high, nothing tested here may
    // reach above 270.
    const float band = win.height - 50;
    // The small tolerance absorbs rounding in the coordinate conversion, so a picture that exactly
    // touches an edge still counts as inside.
    auto inView = [&](const Rect& r) {
        constexpr float e = 1e-3f;
        return r.minX() >= window.minX() - e && r.maxX() <= window.maxX() + e && r.minY() >= -e && r.maxY() <= band + e;
    };
    washByHand();
    enter();
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        ASSERT_NE(m_wash->getSign(), nullptr);
        const Rect sign = windowBox(m_wash->getSign());
        EXPECT_TRUE(inView(sign)) << sign.minX() << ".." << sign.maxX() << " x " << sign.minY() << ".." << sign.maxY();
        EXPECT_LT(m_wash->getSign()->getZOrder(), m_wash->getCarNode()->getZOrder()) << "behind the car";
        EXPECT_EQ(m_wash->getSign()->getParent(), m_wash->getCarLayer());
        if (pass == 1) {
            const Rect head = windowBox(m_wash->getSprayHead());
            EXPECT_TRUE(inView(head)) << head.minY() << ".." << head.maxY();
            EXPECT_FALSE(head.intersectsRect(sign));
            KXTouchableSprite* brush = m_wash->getRotaryBrush();
            // These are the brush's left limit, its starting place and its right limit, as
            // DraggedToolsStayWithinTheirLimits checks them, so the sign is tested against the
            // whole range.
            for (float x : {0.75f, 0.8f, 0.85f}) {
                brush->setPositionX(x * kSizeDevice.width);
                EXPECT_FALSE(windowBox(brush).intersectsRect(sign)) << x;
                EXPECT_LE(windowBox(brush).maxY(), band + 1e-3f) << x;
            }
            // Setting the shared phase and entering again builds the pass 2 station directly,
            // without playing the 12 seconds of pass 1. The next turn of the loop then examines
            // that new station.
            GameSharedService::getGameInstance()->m_nAutoWashPhase = 2;
            enter();
        } else {
            EXPECT_FALSE(windowBox(m_wash->getUpperWaterArm()).intersectsRect(sign));
        }
    }
}

// The width stays at 480 while the height runs from 216 to 360, which covers shapes from very wide
// to 4:3.
INSTANTIATE_TEST_SUITE_P(Shapes, AutoWashShapeTest,
                         ::testing::Values(std::make_pair(480, 320), std::make_pair(480, 360), std::make_pair(480, 270),
                                           std::make_pair(480, 222), std::make_pair(480, 216)));

TEST_F(AutoWashTest, PassOneEndsAfterTwelveSecondsAndPassTwoStartsOffTheLeftBorder) {
    washByHand();
    enter();
    RefPtr<Node> car = m_wash->getCarNode();
    RefPtr<AW> first = m_wash;  // held: the test reads it after the next pass replaced it
    // Whatever the child does with the brush, the car keeps its time.
    KXTouchableSprite* brush = m_wash->getRotaryBrush();
    drag(brush, Vec2(35, 75), Vec2(-60, 40));
    drag(brush, Vec2(35, 75), Vec2(200, -40));
    int frames = 2 * 12;  // the two drags; the scene runs from the frame after entering
    int starsAt = -1;
    // The shared phase changes at the moment of the hand-over, before the fade is done, so this
    // loop measures the pass itself. The limit of 780 frames stops a pass that never ends.
    while (GameSharedService::getGameInstance()->m_nAutoWashPhase == 1 && frames < kPassFrames + 60) {
        m_driver->step(1);
        ++frames;
        // Keeps only the first frame with stars; 10.5 s at 60 frames a second is frame 630.
        if (starsAt < 0 && probe::rewardsOnStage()) starsAt = frames;
    }
    EXPECT_NEAR(frames, kPassFrames, 2);
    EXPECT_NEAR(starsAt, 630, 2) << "well done at 10.5 s, as the clean car rolls out";
    // The wheels turned 3 degrees every frame, and stop turning in this scene at the hand-over.
    EXPECT_FLOAT_EQ(first->getWheelAngle(), 3.0f * float(frames));
    // Kept to compare after the fade: the old station is still alive through the RefPtr, and its
    // wheels must not have turned any further.
    const float angle = first->getWheelAngle();
    EXPECT_NE(dynamic_cast<TransitionFade*>(Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_NE(car->getParent(), first->getCarLayer()) << "the next pass has taken the car over";

    runToPassTwo();
    EXPECT_EQ(first->getWheelAngle(), angle);
    ASSERT_NE(m_wash, nullptr);
    EXPECT_NE(m_wash, first);
    EXPECT_EQ(m_wash->getPhase(), 2);
    EXPECT_EQ(m_wash->getCarNode(), car.get());
    EXPECT_EQ(car->getParent(), m_wash->getCarLayer());
    // The fade has run for 0.3 s of pass 2's 12: the car is just past the left border.
    const float bodyW = m_wash->getCarSprite()->getContentSize().width;
    // The car travels from one body width left of the border to the right edge in 720 frames. With
    // a device width of 480 and a body of 300 that would be 780 / 720, about 1.08 points a frame,
    // or 19.5 points in the 18 frames of the fade.
    const float perFrame = (kSizeDevice.width + bodyW) / kPassFrames;
    EXPECT_NEAR(car->getPositionX(), -bodyW + 18 * perFrame, 3 * perFrame);
    EXPECT_TRUE(m_wash->getFoamTexture()->isVisible()) << "the foam of pass 1 waits to be rinsed";
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(m_wash->getTyreTexture(k)->isVisible()) << k;
    EXPECT_EQ(m_wash->getSprayHead(), nullptr);
    EXPECT_EQ(m_wash->getRotaryBrush(), nullptr);
    ASSERT_NE(m_wash->getLowerWaterArm(), nullptr);
    ASSERT_NE(m_wash->getClothArm(), nullptr);
    EXPECT_NE(probe::find<ParticleSystem>(m_wash->getWaterHead(1)), nullptr);
    EXPECT_NE(probe::find<ParticleSystem>(m_wash->getWaterHead(2)), nullptr);
    // The short arms still bring the heads and the cloth to the car's height.
    const Rect body = carcare::worldBounds(m_wash->getCarSprite());
    // Each tool hangs on a parent of its own, so all heights are converted to window coordinates
    // before they are compared with the car's bounds.
    for (Node* tool : {static_cast<Node*>(m_wash->getWaterHead(1)), static_cast<Node*>(m_wash->getWaterHead(2)),
                       static_cast<Node*>(m_wash->getCloth())}) {
        const float y = tool->getParent()->convertToWorldSpace(tool->getPosition()).y;
        EXPECT_GT(y, body.minY()) << "over the car";
        EXPECT_LT(y, body.maxY()) << "over the car";
    }
    EXPECT_EQ(logCount("~~~~~~~~~~~~~~~1"), 3) << "manual wash, pass 1, pass 2: one change per pass";
}

TEST_F(AutoWashTest, PassTwoEndsTwelveSecondsLaterAtTheNextStation) {
    washByHand();
    enter();
    runToPassTwo();
    ASSERT_NE(m_wash, nullptr);
    // Held so that a later station cannot be created at the same address and be mistaken for this
    // one in the loop below.
    RefPtr<AW> second = m_wash;
    RefPtr<Node> car = m_wash->getCarNode();
    int frames = 0;
    int starsAt = -1;
    // running() turns null when the fade to the next station starts, so the count stops there and
    // not at the end of the fade.
    while (running() == second && frames < kPassFrames + 120) {
        m_driver->step(1);
        ++frames;
        if (starsAt < 0 && probe::rewardsOnStage()) starsAt = frames;
    }
    // Pass 2 had already run 18 frames, 0.3 s, under its own fade before counting began, which
    // leaves 720 - 18 = 702. The stars move in the same way, from 630 to 612.
    EXPECT_NEAR(frames, kPassFrames - 18, 3) << "12 s from the start of pass 2, which began under the fade";
    EXPECT_NEAR(starsAt, 630 - 18, 3) << "its own stars at 10.5 s of the pass";
    // Lets the fade finish, so that the next station is the one found on stage.
    m_driver->runSeconds(0.5);
    m_wash = nullptr;
    EXPECT_EQ(running(), nullptr);
    EXPECT_NE(probe::onStage<OrnamentCarScene>(), nullptr);
    EXPECT_EQ(GameSharedService::getGameInstance()->m_nAutoWashPhase, 2) << "until the shared state is reset";
}

// Left alone after moving an arm, the child is shown that arm again where it now stands: the
// hand presses the part of it a finger reaches, even with most of it pulled below the window.
TEST_F(AutoWashTest, TheIdleHandPressesTheArmWhereTheChildLeftIt) {
    struct Case {
        const char* name;
        int pass;
        Vec2 by;  // the drag, taking the arm near its top
    };
    const Case cases[] = {
        {"sponge arm pulled down", 1, Vec2(0, -100)},
        {"sponge arm lifted and moved along", 1, Vec2(120, 200)},
        {"cloth arm pulled down", 2, Vec2(0, -100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an untouched arm and fresh idle time, so the driver is restarted inside
        // the loop.
        TearDown();
        startDriver(480, 320);
        washByHand();
        GameSharedService::getGameInstance()->m_nAutoWashPhase = c.pass;
        enter();
        KXTouchableSprite* arm = c.pass == 1 ? m_wash->getSpongeArm() : m_wash->getClothArm();
        ASSERT_NE(arm, nullptr);
        // The window height of the arm's lower edge before the drag. Comparing it afterwards
        // proves that the arm really moved, so the hint is not tested at the place where it
        // started.
        const float foot = arm->convertToWorldSpace(Vec2(0, 0)).y;
        drag(arm, Vec2(arm->getContentSize().width / 2, 0.9f * arm->getContentSize().height), c.by);
        ASSERT_GT(std::abs(arm->convertToWorldSpace(Vec2(0, 0)).y - foot), 50) << "the arm moved";
        // The probe asks for the arm through a function and returns one text for each mismatch, so
        // every miss is reported as a failure of its own.
        for (const std::string& miss : probe::hintMisses(*m_driver, [arm] { return arm; })) ADD_FAILURE() << miss;
    }
}

TEST_F(AutoWashTest, DraggedToolsStayWithinTheirLimits) {
    washByHand();
    enter();
    const float w = kSizeDevice.width, h = kSizeDevice.height;
    // The tool comes from a function, so it is looked up when its case runs. "by" is the movement
    // of the finger, "expected" the position left after the limits are applied.
    struct Case {
        const char* name;
        std::function<KXTouchableSprite*()> tool;
        Vec2 by;
        Vec2 expected;
    };
    // Gripped where the finger can reach: the brush in its middle, the arms near their tips.
    const Case pass1[] = {
        {"brush up", [this] { return m_wash->getRotaryBrush(); }, Vec2(0, 60), Vec2(0.8f * w, 0.58f * h)},
        {"brush down and left", [this] { return m_wash->getRotaryBrush(); }, Vec2(-80, -50),
         Vec2(0.75f * w, 0.58f * h)},
        {"brush right", [this] { return m_wash->getRotaryBrush(); }, Vec2(100, 0), Vec2(0.85f * w, 0.58f * h)},
        {"sponge arm up", [this] { return m_wash->getSpongeArm(); }, Vec2(20, 200), Vec2(0.18f * w + 20, 0.4f * h)},
        {"sponge arm down", [this] { return m_wash->getSpongeArm(); }, Vec2(0, -40),
         Vec2(0.18f * w + 20, 0.4f * h - 40)},
    };
    for (const Case& c : pass1) {
        SCOPED_TRACE(c.name);
        KXTouchableSprite* tool = c.tool();
        ASSERT_NE(tool, nullptr);
        const Size s = tool->getContentSize();
        drag(tool, Vec2(s.width / 2, 0.9f * s.height), c.by);
        EXPECT_NEAR(tool->getPositionX(), c.expected.x, 1e-3);
        EXPECT_NEAR(tool->getPositionY(), c.expected.y, 1e-3);
    }

    runToPassTwo();
    ASSERT_NE(m_wash, nullptr);
    KXTouchableSprite* cloth = m_wash->getClothArm();
    // Moves sideways by the full 10 points, but the 300 upwards end at 0.4 of the height, the same
    // upper limit as for the sponge arm.
    drag(cloth, Vec2(cloth->getContentSize().width / 2, 0.9f * cloth->getContentSize().height), Vec2(-10, 300));
    EXPECT_NEAR(cloth->getPositionX(), 0.7f * w - 10, 1e-3);
    EXPECT_NEAR(cloth->getPositionY(), 0.4f * h, 1e-3);
    struct Steer {
        KXTouchableSprite* arm;
        Vec2 to, expected;
    };
    KXTouchableSprite* lower = m_wash->getLowerWaterArm();
    KXTouchableSprite* upper = m_wash->getUpperWaterArm();
    // Water arms slide only sideways, between 0.02 and 0.5 of the width. Whatever height is asked
    // for, the lower one returns to 0.01 of the height and the upper one to 50 below the top.
    const Steer steers[] = {
        {lower, Vec2(0.7f * w, 0), Vec2(0.5f * w, 0.01f * h)},
        {lower, Vec2(-20, 50), Vec2(0.02f * w, 0.01f * h)},
        {lower, Vec2(0.3f * w, -0.25f * h), Vec2(0.3f * w, 0.01f * h)},
        {upper, Vec2(0.9f * w, 0.5f * h), Vec2(0.5f * w, h - 50)},
        {upper, Vec2(0, 2 * h), Vec2(0.02f * w, h - 50)},
    };
    for (const Steer& s : steers) {
        steer(s.arm, s.to);
        EXPECT_NEAR(s.arm->getPositionX(), s.expected.x, 1e-3);
        EXPECT_NEAR(s.arm->getPositionY(), s.expected.y, 1e-3);
    }
}

TEST_F(AutoWashTest, BrushBandOpensTheCoverOntoTheFoamAndTakesTheDirtOff) {
    washByHand();
    enter();
    Node* car = m_wash->getCarNode();
    const Size body = m_wash->getCarSprite()->getContentSize();
    // The child pulls the sponge down out of the car's way, so only the brush touches it.
    KXTouchableSprite* spongeArm = m_wash->getSpongeArm();
    const Vec2 grip = spongeArm->convertToWorldSpace(
        Vec2(spongeArm->getContentSize().width / 2, 0.5f * spongeArm->getContentSize().height));
    m_driver->down(grip);
    for (int i = 1; i <= 10; ++i) {
        // Ten moves of 20 points pull the arm down by 200 in all, one frame each. Those ten frames
        // are taken off the running time further down.
        m_driver->move(grip - Vec2(0, 20.0f * i));
        m_driver->step(1);
    }
    m_driver->up(grip - Vec2(0, 200));
    // Taken before the brush reaches the car. The foam is read only this once, because it serves
    // as the reference for what must show through the opened cover.
    const Picture cover0 = pixelsOf(m_wash->getCoverTexture()), dirtA0 = pixelsOf(m_wash->getDirtTextureA()),
                  dirtB0 = pixelsOf(m_wash->getDirtTextureB()), foam = pixelsOf(m_wash->getFoamTexture());
    // The brush stands still in the tool layer; in the car's frame it sweeps one height.
    const float brushY = m_wash->getToolLayer()->convertToWorldSpace(m_wash->getRotaryBrush()->getPosition()).y -
                         car->convertToWorldSpace(Vec2(0, 0)).y;
    const Vec2 sponge =
        car->convertToNodeSpace(m_wash->getSpongeArm()->convertToWorldSpace(m_wash->getSponge()->getPosition()));
    // A precondition: if the sponge could still reach the car it would open the cover as well, and
    // the rows counted as untouched would prove nothing.
    ASSERT_LT(sponge.y + 20, 0) << "the sponge, left alone, passes under the cover";
    // Stops just short of the hand-over, so the car has passed the brush completely but still
    // belongs to this station.
    m_driver->step(kPassFrames - 2 - 10);  // the pull took 10 frames
    ASSERT_EQ(m_wash->getPhase(), 1);
    ASSERT_GE(car->getPositionX(), kSizeDevice.width - 4);
    const Picture cover1 = pixelsOf(m_wash->getCoverTexture()), dirtA1 = pixelsOf(m_wash->getDirtTextureA()),
                  dirtB1 = pixelsOf(m_wash->getDirtTextureB());
    // The car as it is finally composed from all its layers, to be compared with the foam texture
    // alone.
    const Picture shown = render(car);

    int band = 0, opened = 0, foamShown = 0, solidFoam = 0, dirtLeft = 0, dirtBefore = 0, outside = 0, changed = 0;
    for (int y = 0; y < int(body.height); ++y)
        for (int x = 4; x < int(body.width) - 4; ++x) {
            // "panding.png" is 140 high about the brush centre; its rounded ends are left out.
            if (std::abs(y - brushY) <= 40) {
                ++band;
                opened += cover1.at(x, y)[3] == 0;
                // An alpha of 16 or less is too faint to count as dirt, both before and after.
                dirtBefore += dirtA0.at(x, y)[3] > 16 || dirtB0.at(x, y)[3] > 16;
                dirtLeft += dirtA1.at(x, y)[3] > 16 || dirtB1.at(x, y)[3] > 16;
                // Only fully opaque foam is compared, because anything thinner would blend with
                // the body below and could not equal the texture's own bytes.
                if (foam.at(x, y)[3] == 255) {
                    ++solidFoam;
                    foamShown += std::equal(foam.at(x, y), foam.at(x, y) + 4, shown.at(x, y));
                }
            } else if (std::abs(y - brushY) > 75) {
                ++outside;
                changed += !std::equal(cover0.at(x, y), cover0.at(x, y) + 4, cover1.at(x, y));
            }
        }
    // Guards against an empty result: without enough pixels in the band, the equalities below
    // would hold without testing anything. The minimums for dirt and foam serve the same purpose.
    ASSERT_GT(band, 1000);
    EXPECT_EQ(opened, band) << "the brush opened the cover along its whole band";
    ASSERT_GT(dirtBefore, band / 10);
    EXPECT_EQ(dirtLeft, 0);
    ASSERT_GT(solidFoam, band / 10);
    // One pixel in a hundred may differ, while the opened cover and the removed dirt allow no
    // exception.
    EXPECT_GT(foamShown, solidFoam * 99 / 100) << "where the cover is open the foam shows";
    if (outside > 0) {
        EXPECT_EQ(changed, 0) << "nothing else was opened";
    }
}

// The car's cover hides what lies under it wherever the machine has not opened it, and its dirt,
// foam and cover layers show only where the body's pictures reach: the window shows the same
// pixels as with every layer drawn whole, and fills far fewer. The same frame is drawn twice,
// the director paused between.
struct HiddenCase {
    const char* name;
    int pass;
    int width, height;
    // Counted after the arms are steered; a drag of the sponge arm adds its own 12 frames. The sum
    // must stay below 720, or the pass would be over.
    int frames;        // into the pass
    bool steerArms;    // the sponge arm raised, the upper water arm slid along
    // The smallest saving accepted. If drawing everything fills 3.0 windows and this is 0.1, the
    // normal frame must stay below 2.9.
    double saves;      // window-fulls at least
};

class AutoWashHiddenTest : public AutoWashTest, public ::testing::WithParamInterface<HiddenCase> {
protected:
    void SetUp() override { startDriver(GetParam().width, GetParam().height); }
};

TEST_P(AutoWashHiddenTest, WhatTheCarHidesIsNotDrawnAndThePixelsStayTheSame) {
    const HiddenCase& c = GetParam();
    washByHand();
    // Set before entering, so a case for pass 2 starts there at once.
    GameSharedService::getGameInstance()->m_nAutoWashPhase = c.pass;
    enter();
    if (c.steerArms && c.pass == 1) {
        KXTouchableSprite* arm = m_wash->getSpongeArm();
        drag(arm, Vec2(arm->getContentSize().width / 2, 0.5f * arm->getContentSize().height), Vec2(0, 30));
    }
    if (c.steerArms && c.pass == 2)
        steer(m_wash->getUpperWaterArm(), m_wash->getUpperWaterArm()->getPosition() + Vec2(40, 0));
    m_driver->step(c.frames);
    ASSERT_EQ(m_wash->getPhase(), c.pass);
    // Nothing may move between the two frames, or the differences would show the motion and not
    // the effect of hiding.
    Director::getInstance()->pause();
    m_driver->step(1);
    const std::vector<uint8_t> hidden = m_driver->readWindow();
    const double hiddenFill = m_driver->lastFrame().overdraw;
    // Every layer whole again: the cover claims no opaque part, the layers their whole boxes.
    m_wash->getCoverTexture()->setOpaqueRects({});
    for (RenderTexture* layer : {m_wash->getDirtTextureA(), m_wash->getDirtTextureB(), m_wash->getFoamTexture(),
                                 m_wash->getCoverTexture()})
        layer->setShownLimit({});
    m_driver->step(1);
    const std::vector<uint8_t> whole = m_driver->readWindow();
    const double wholeFill = m_driver->lastFrame().overdraw;
    // Resumed before the assertions, since a failing ASSERT would leave the function with the
    // director still paused.
    Director::getInstance()->resume();

    ASSERT_EQ(hidden.size(), whole.size());
    ASSERT_FALSE(hidden.empty());
    // Quads cut round a cover interpolate their texture a hair differently: a level at most.
    std::size_t differ = 0;
    int most = 0;
    // Compares single colour bytes, not pixels. "differ" limits how many may deviate, fewer than
    // one in 2000, and "most" limits how far any one may.
    for (std::size_t i = 0; i < hidden.size(); ++i) {
        const int d = std::abs(int(hidden[i]) - int(whole[i]));
        differ += d != 0;
        most = std::max(most, d);
    }
    EXPECT_LE(most, 1) << c.name;
    EXPECT_LT(differ, hidden.size() / 2000) << c.name;
    std::printf("%s: %.3f window-fulls, drawn whole %.3f\n", c.name, hiddenFill, wholeFill);
    EXPECT_LT(hiddenFill, wholeFill - c.saves) << c.name;
}

// The frame counts put the car at different places, from 150 frames, 2.5 s into the pass, to 680,
// shortly before its end. The windows differ too, because scaling affects how the cut quads are
// sampled.
INSTANTIATE_TEST_SUITE_P(Moments, AutoWashHiddenTest,
                         ::testing::Values(HiddenCase{"PassOneEntering", 1, 960, 640, 150, false, 0.1},
                                           HiddenCase{"PassOneUnderTheSponge", 1, 960, 640, 360, true, 0.1},
                                           HiddenCase{"PassOneUnderTheBrush", 1, 960, 640, 680, false, 0.03},
                                           HiddenCase{"PassTwoRinsing", 2, 2400, 1080, 300, true, 0.1},
                                           HiddenCase{"PassTwoSmallWindow", 2, 480, 320, 420, false, 0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoWashTest, WaterHeadsRinseFoamAlongTheirBands) {
    washByHand();
    GameSharedService::getGameInstance()->m_nAutoWashPhase = 2;
    enter();
    Node* car = m_wash->getCarNode();
    // A foam layer that covers the whole texture shows every band the heads rinse.
    m_wash->getFoamTexture()->clear(1, 1, 1, 1);
    // The height of a head in the car's own frame. Heads stand still and the car moves only
    // sideways, so one reading before the drive holds for the whole pass.
    auto headY = [&](int k) {
        Sprite* head = m_wash->getWaterHead(k);
        return car->convertToNodeSpace(head->getParent()->convertToWorldSpace(head->getPosition())).y;
    };
    const float y1 = headY(1), y2 = headY(2);
    m_driver->step(kPassFrames - 2);
    const Picture foam = pixelsOf(m_wash->getFoamTexture());
    // "mouth.png" at 3 times is 120 across: rows within 40 of a head are rinsed over the whole width.
    int rinsed = 0, rinseRows = 0, kept = 0, keepRows = 0;
    for (int y = 0; y < foam.h; ++y) {
        // The nearer head decides, because the two bands may lie close together and a row spared
        // by one can be rinsed by the other.
        const float d = std::min(std::abs(y - y1), std::abs(y - y2));
        for (int x = 0; x < foam.w; ++x) {
            // The counters hold pixels, not rows. A head reaches 60 to each side, so up to 40
            // everything must be gone and beyond 62 everything kept; the rounded edge between the
            // two is not judged.
            if (d <= 40) {
                ++rinseRows;
                rinsed += foam.at(x, y)[3] == 0;
            } else if (d > 62) {
                ++keepRows;
                kept += foam.at(x, y)[3] == 255;
            }
        }
    }
    ASSERT_GT(rinseRows, 0);
    EXPECT_EQ(rinsed, rinseRows);
    EXPECT_EQ(kept, keepRows);
}

TEST_F(AutoWashTest, DropsAppearOnceWhenTheFrontPassesTheHeadFurtherRight) {
    struct Case {
        const char* name;
        float upperX;  // where the upper arm is steered, in the tool layer
    };
    // The two cases swap which head is further right, so a trigger tied to one fixed head would
    // fail in one of them.
    for (const Case& c : {Case{"head 2 left of head 1", 0.2f * kSizeDevice.width - 4},
                          Case{"head 2 right of head 1", 0.45f * kSizeDevice.width}}) {
        SCOPED_TRACE(c.name);
        washByHand();
        GameSharedService::getGameInstance()->m_nAutoWashPhase = 2;
        enter();
        // The height given here does not matter, as the station puts the upper arm back on its
        // fixed line; only the sideways place counts.
        steer(m_wash->getUpperWaterArm(), Vec2(c.upperX, 0));
        Node* car = m_wash->getCarNode();
        auto headX = [&](int k) {
            Sprite* head = m_wash->getWaterHead(k);
            return head->getParent()->convertToWorldSpace(head->getPosition()).x;
        };
        const float trigger = std::max(headX(1), headX(2));
        const float bodyW = m_wash->getCarSprite()->getContentSize().width;
        // Collects each drop node seen in any frame. A second set made later in the pass would
        // push the number above 8 even if the first had been removed by then.
        std::set<Node*> seen;
        int appeared = -1;
        for (int f = 1; f < kPassFrames - 10; ++f) {
            m_driver->step(1);
            for (Node* d : drops(car)) seen.insert(d);
            if (appeared < 0 && m_wash->dropsShown()) {
                appeared = f;
                // The car's front is its right edge. It moves a little over one or two points a
                // frame, so the drops must come within 3 points of passing the trigger, and not
                // before it.
                EXPECT_GT(car->convertToWorldSpace(Vec2(bodyW, 0)).x, trigger);
                EXPECT_LE(car->convertToWorldSpace(Vec2(bodyW, 0)).x, trigger + 3);
            }
        }
        EXPECT_GT(appeared, 0);
        EXPECT_EQ(seen.size(), 8u) << "one set of drops for the whole pass";
        // Starts over with a new driver and reset shared state for the next case. After the last
        // case this also leaves a running driver for the fixture's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(AutoWashTest, HeldClothWipesNothingAndTheReleasedClothWipesEachDropOnce) {
    washByHand();
    GameSharedService::getGameInstance()->m_nAutoWashPhase = 2;
    enter();
    Node* car = m_wash->getCarNode();
    KXTouchableSprite* arm = m_wash->getClothArm();
    // At rest the cloth hangs at the car's height: hold it there without moving.
    const Vec2 grip =
        arm->convertToWorldSpace(Vec2(arm->getContentSize().width / 2, 0.5f * arm->getContentSize().height));
    // Pressed without any move, so the arm counts as held while staying exactly in its resting
    // place.
    m_driver->down(grip);
    m_driver->step(10);
    ASSERT_NEAR(arm->getPositionY(), 0.01f * kSizeDevice.height, 1e-3);
    m_driver->runSeconds(8);  // the drops have come and have driven under the cloth
    ASSERT_EQ(drops(car).size(), 8u);
    Sprite* cloth = m_wash->getCloth();
    const Size cs = cloth->getContentSize();
    // The wiping area in the arm's coordinates: it starts at the cloth's left edge and is one and
    // a half times as wide. A cloth 100 wide centred at 50 covers 0 to 150, half a width more to
    // the right.
    const Rect box(cloth->getPositionX() - cs.width / 2, cloth->getPositionY() - cs.height / 2, 1.5f * cs.width,
                   cs.height);
    int under = 0;
    for (Node* d : drops(car)) {
        // Drops belong to the car and the cloth to the arm, so each drop is taken through window
        // coordinates into the arm's frame before the boxes are compared.
        const Vec2 p = arm->convertToNodeSpace(car->convertToWorldSpace(d->getPosition()));
        under += box.intersectsRect(Rect(p.x - d->getContentSize().width / 2, p.y - d->getContentSize().height / 2,
                                         d->getContentSize().width, d->getContentSize().height));
    }
    ASSERT_GT(under, 0) << "some drops are under the held cloth";
    // Drops lie under the cloth, yet none fades and all are fully opaque, because the finger is
    // still down.
    EXPECT_EQ(m_wash->fadingDropCount(), 0u);
    for (Node* d : drops(car)) EXPECT_EQ(d->getOpacity(), 255);

    m_driver->up(grip + Vec2(0, 150));
    m_driver->step(2);
    const std::size_t fading = m_wash->fadingDropCount();
    // At least as many, not exactly: the car drives on during the two frames after the release and
    // can bring further drops under the cloth.
    EXPECT_GE(fading, std::size_t(under));
    // Holds the drops themselves, so they can still be asked for their parent after the car has
    // let them go.
    std::vector<RefPtr<Node>> wiped;
    for (Node* d : drops(car))
        if (d->numberOfRunningActions() > 0) wiped.emplace_back(d);
    ASSERT_EQ(wiped.size(), fading);
    m_driver->step(20);  // wiped again and again while fading
    for (const auto& d : wiped) {
        // The cloth keeps touching these drops during the 20 frames. One action each shows that a
        // repeated touch does not start the fade again.
        EXPECT_EQ(d->numberOfRunningActions(), 1u);
        EXPECT_LT(d->getOpacity(), 255);
    }
    // With the 22 frames already stepped this makes nearly a second since the release, longer than
    // the 0.8 s fade.
    m_driver->runSeconds(0.6);
    for (const auto& d : wiped) EXPECT_EQ(d->getParent(), nullptr) << "gone 0.8 s after the first wipe";
}

TEST_F(AutoWashTest, SpongeSwingsBetweenMinusAndPlusSixtyFourAndTheBrushTurnsThroughItsPictures) {
    washByHand();
    enter();
    // The pictures in the order the brush goes through them. Their number is the counter modulo
    // 12.
    static const char* const frames[12] = {"10022.png", "10015.png", "10016.png", "10018.png",
                                           "10020.png", "10009.png", "10013.png", "10000.png",
                                           "10002.png", "10004.png", "10006.png", "10011.png"};
    std::vector<int> angles{0};
    int lowest = 0, highest = 0;
    for (int f = 0; f < 6 * 60; ++f) {
        m_driver->step(1);
        const int a = m_wash->getSwingAngle();
        // Only changes are recorded. A swing step takes 0.02 s, longer than a frame, so no frame
        // contains two steps and none is missed; a double step would show as a jump of 8.
        if (angles.empty() || angles.back() != a) angles.push_back(a);
        lowest = std::min(lowest, a);
        highest = std::max(highest, a);
        EXPECT_FLOAT_EQ(m_wash->getSponge()->getRotation(), float(a));
        Texture2D* brush = m_wash->getRotaryBrush()->getTexture();
        ASSERT_NE(brush, nullptr);
        // The counter keeps growing and is not wrapped. At 0 the brush still has its starting
        // picture, 10011.png, which comes round again at 11; at 12 the list starts over with
        // 10022.png.
        const int k = m_wash->getBrushFrame();
        EXPECT_NE(brush->getPath().find(k == 0 ? "10011.png" : frames[k % 12]), std::string::npos) << f;
    }
    EXPECT_EQ(lowest, -64);
    EXPECT_EQ(highest, 64);
    ASSERT_GE(angles.size(), 3u);
    EXPECT_EQ(angles[1], -4) << "starts from 0 downwards";
    for (std::size_t i = 1; i < angles.size(); ++i) EXPECT_EQ(std::abs(angles[i] - angles[i - 1]), 4) << i;
    // 6 s hold 200 brush steps and 300 swing steps. One full swing is 64 steps of 4 degrees, 1.28
    // s, so both extremes are reached several times.
    EXPECT_NEAR(m_wash->getBrushFrame(), 6 / 0.03, 3) << "every 0.03 s";
    EXPECT_NEAR(double(angles.size() - 1), 6 / 0.02, 3) << "every 0.02 s";
}

TEST_F(AutoWashTest, ShowerPlaysOnEntryAndEveryFiveSecondsAndTheBannerSitsAtTheTop) {
    washByHand();
    // Drops what the manual wash has traced, so the counts below belong to this station alone.
    m_trace.clear();
    enter();
    EXPECT_EQ(traceCount("host showAD true"), 1);
    // Clear of the arms' lower ends, which the child drags.
    EXPECT_EQ(traceCount("host moveAdUp"), 1);
    EXPECT_EQ(traceCount("host moveAdDown"), 0);
    m_driver->runSeconds(11);
    // Once on entry, then at 5 s and 10 s: three times within 11 s.
    EXPECT_EQ(traceCount("playEffect shower.mp3"), 3);
    EXPECT_EQ(traceCount("stopEffect"), 0);
}

TEST_F(AutoWashTest, BackKeyAsksForTheExitDialogAndChangesNothing) {
    washByHand();
    enter();
    GameSharedService* shared = GameSharedService::getGameInstance();
    Node* car = shared->m_pCarNode.get();
    m_driver->key(carcare::Key::Back);
    m_driver->step(30);
    EXPECT_EQ(traceCount("host showExitConfirmDlg"), 1);
    EXPECT_EQ(logCount("~~~~~~~~~~~~~~~2"), 1);
    // Still the same station with no fade under way, since running() would return null during one.
    EXPECT_EQ(running(), m_wash);
    EXPECT_EQ(shared->m_nAutoWashPhase, 1);
    EXPECT_EQ(shared->m_pCarNode.get(), car);
    EXPECT_EQ(shared->m_nCarSeries, 3);
    EXPECT_EQ(shared->m_nSelectedCar, 1);
}

TEST_F(AutoWashTest, WithoutAStoredCarTheStationBuildsTheManualWashCar) {
    GameSharedService* shared = GameSharedService::getGameInstance();
    // The manual wash is skipped on purpose: after the reset no car node is stored, and the
    // station has only these two numbers to build one from.
    shared->m_nCarSeries = 2;
    shared->m_nSelectedCar = 0;
    enter();
    EXPECT_EQ(logCount("no car node stored"), 1);
    // The newly built car is also stored in the shared state, which is how pass 2 finds the same
    // node further down.
    Node* car = shared->m_pCarNode.get();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(m_wash->getCarNode(), car);
    ASSERT_NE(m_wash->getCarSprite(), nullptr);
    EXPECT_NE(m_wash->getCarSprite()->getTexture()->getPath().find("sm_6.png"), std::string::npos);
    for (int tag : {CarNodeTag::kWheel1, CarNodeTag::kWheel2, CarNodeTag::kWheel3})
        EXPECT_EQ(car->getChildByTag(tag)->getChildrenCount(), 1u) << "the tyre layer only, no hint";
    runToPassTwo();
    ASSERT_NE(m_wash, nullptr);
    EXPECT_EQ(m_wash->getCarNode(), car);
}

TEST_F(AutoWashTest, BothPassesLeaveNothingBehindButTheCarNode) {
    // Empties what may lawfully outlive a station, so that only real leftovers are counted. Sprite
    // frames hold their textures, so they are released first; in the other order those textures
    // would still count as used.
    auto settle = [this] {
        Director::getInstance()->replaceScene(Scene::create());
        m_driver->step(3);
        SpriteFrameCache::instance().removeUnusedSpriteFrames();
        TextureCache::instance().removeUnusedTextures();
        m_driver->step(1);
    };
    // Plays one complete visit from a reset state, through both passes and the fade to the next
    // station, and returns the number of objects alive afterwards.
    auto visit = [&] {
        GameSharedService::getGameInstance()->reset();
        washByHand();
        enter();
        runToPassTwo();
        m_driver->step(kPassFrames);
        m_driver->runSeconds(0.5);
        m_wash = nullptr;
        settle();
        return Ref::liveObjectCount();
    };
    // The first visit may create things that last for the whole program, so its count is the
    // baseline. A second visit that ends higher has left something behind.
    const std::size_t first = visit();
    EXPECT_EQ(visit(), first);
    Node* car = GameSharedService::getGameInstance()->m_pCarNode.get();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->referenceCount(), 1u) << "only the shared state holds the car node";
}

// A copy of the pack without some pictures: the station logs them and both passes still run.
struct MissingCase {
    std::vector<std::string> removed;
    // The name expected in the log. Where two pictures are removed, only one of them is checked.
    std::string logged;
};

class AutoWashMissingTest : public AutoWashTest, public ::testing::WithParamInterface<MissingCase> {
protected:
    // Does not call the base SetUp, because the driver has to start on the reduced pack and not on
    // the full one.
    void SetUp() override {
        m_pack = packWithout(GetParam().removed, "autowash");
        ASSERT_FALSE(m_pack.empty());
        startDriver(480, 320, m_pack.string());
    }
    void TearDown() override {
        // The driver is stopped before its pack is deleted, so no file is taken away while the
        // engine may still read it.
        AutoWashTest::TearDown();
        fs::remove_all(m_pack);
    }
    fs::path m_pack;
};

TEST_P(AutoWashMissingTest, LogsTheMissingPictureAndDrivesThroughBothPasses) {
    washByHand();
    enter();
    runToPassTwo();
    ASSERT_NE(m_wash, nullptr);
    EXPECT_EQ(m_wash->getPhase(), 2);
    RefPtr<AW> second = m_wash;
    m_driver->step(kPassFrames);
    // After a full pass the station must be gone or fading, which running() reports as another
    // station or null.
    EXPECT_NE(running(), second) << "pass 2 ended too";
    m_wash = nullptr;
    EXPECT_GE(logCount("missing picture " + GetParam().logged), 1);
}

INSTANTIATE_TEST_SUITE_P(Pack, AutoWashMissingTest,
                         ::testing::Values(MissingCase{{"10011.png"}, "10011.png"},
                                           MissingCase{{"10016.png"}, "10016.png"},
                                           MissingCase{{"xichebi.png"}, "xichebi.png"},
                                           MissingCase{{"mouth.png", "panding.png"}, "mouth.png"},
                                           MissingCase{{"guidaogan2.png", "qicheshuidi.png"}, "guidaogan2.png"}),
                         [](const ::testing::TestParamInfo<MissingCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "10011.png" becomes "10011png". The name comes from the
                             // first removed picture, which therefore has to differ between the
                             // cases.
                             std::string name;
                             for (char c : info.param.removed.front())
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

}  // namespace
