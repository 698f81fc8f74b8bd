// The showcase: the decorated car rides on the spot while road, clouds and roadside strip scroll
// and wrap; home starts a new game; photo, mail and Facebook turn the scene into pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GateProbe.h"
#include "PackWithout.h"
#include "RewardProbe.h"
#include "ScreenProbe.h"
#include "engine/action/Actions.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Trace.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Flattened.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "game/app/GameSharedService.h"
#include "game/scenes/DisplayScene.h"
#include "game/scenes/OrnamentCarScene.h"
#include "game/scenes/StartScene.h"
#include "game/support/Constants.h"
#include "game/support/SHBgLayer.h"
#include "game/support/SHUtilities.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Fixture for the showcase tests. SetUp gives a test its own empty writable folder and a running
// driver. enter() then builds a small decoration scene, hands its car layer to DisplayScene and
// waits out the fade. Tests step frames through m_driver and check nodes, the trace, the log and
// the picture files. m_showcase is a borrowed pointer, good only while that scene is alive.
class ShowcaseTest : public StationFixture {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart. Tests of one
        // process share the name, so leftovers are removed before the folder is made.
        m_dir = fs::temp_directory_path() / ("carcare-showcase-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "pictures");
        // Kept so that TearDown can put the shared FileUtils back as it was.
        m_previousWritable = FileUtils::instance().getWritablePath();
        FileUtils::instance().setWritablePath((m_dir / "pictures").string() + "/");
        // The reload comes after the path change, so that stored values such as CAKE_PICTURE do
        // not carry over from an earlier test. TearDown does the same once the old path is back.
        UserDefault::instance().reload();
        // Forces the answer that brings the photo, mail and Facebook buttons, whatever the GL
        // driver supports. A null check brings back the real GL query.
        DisplayScene::setPictureSupportCheck([] { return true; });
        startDriver();
    }
    void TearDown() override {
        // Both hooks are global and would outlive the test. The message box handler may capture
        // locals of the test body by reference, so it must be gone before the next test runs.
        setMessageBoxHandler(nullptr);
        DisplayScene::setPictureSupportCheck(nullptr);
        m_showcase = nullptr;
        StationFixture::TearDown();
        FileUtils::instance().setWritablePath(m_previousWritable);
        UserDefault::instance().reload();
        fs::remove_all(m_dir);
    }
    // 480 × 320 pixels, one pixel a point, so window and pictures compare directly.
    void startDriver(const std::string& assets = "", int width = 480, int height = 320) {
        // Hides the base version and puts the asset folder first, since the window size is rarely
        // changed. An empty folder name is the default.
        StationFixture::startDriver(width, height, assets);
    }

    // The car layer as the decoration station builds it: car node 80009 holding body 8999 and
    // wheels 80007, 80008, 80011, standing in a running scene with its drive-in move still going.
    Layer* decorationWithCar(Vec2 carAt = Vec2(40, 95)) {
        Scene* decoration = Scene::create();
        Layer* carLayer = Layer::create();
        SHUtilities::scaleLayerToMiddleTop(carLayer, kSizeDevice);  // fitted as the decoration station does
        decoration->addChild(carLayer);
        Node* car = Node::create();
        car->setPosition(carAt);
        carLayer->addChild(car, 1, DisplayScene::kCarNodeTag);
        Sprite* body = Sprite::create("sm_10.png");
        // With the anchor at its corner, the body rests at (0, 0) in the car node. Tests that stop
        // the bounce put it back there.
        body->setAnchorPoint(Vec2(0, 0));
        car->addChild(body, 2, DisplayScene::kCarBodyTag);
        Sprite* colour = Sprite::create("dm_10.png");  // the colour layer under the outline
        colour->setPosition(body->getContentSize().width / 2, body->getContentSize().height / 2);
        // A negative z-order draws a child before its parent, so the colour lies under the
        // outline.
        body->addChild(colour, -4, 9000);
        // The wheels land at x 80, 200 and 320, and carry the tags by which the showcase looks
        // them up.
        const int tags[] = {DisplayScene::kWheel1Tag, DisplayScene::kWheel2Tag, DisplayScene::kWheel3Tag};
        for (int k = 0; k < 3; ++k) {
            Sprite* wheel = Sprite::create("lz1.png");
            wheel->setPosition(80 + 120.0f * k, 26);
            car->addChild(wheel, 18, tags[k]);
        }
        GameSharedService::getGameInstance()->m_pCarNode = car;
        // Runs for 4 seconds, so it is still going when the showcase takes the car. A showcase
        // that failed to stop it would let the car drift.
        car->runAction(MoveBy::create(4, Vec2(100, 0)));
        // Only the first scene of a driver may be started with runWithScene. A second visit within
        // one test finds a scene running and has to replace it.
        Director* director = Director::getInstance();
        if (director->getRunningScene())
            director->replaceScene(decoration);
        else
            director->runWithScene(decoration);
        m_driver->step(2);
        return carLayer;
    }
    // Next on the decoration station: a 0.3 s fade into the showcase.
    void enter(Vec2 carAt = Vec2(40, 95)) {
        // The showcase is built from the car layer before the transition starts, and the 0.4 s run
        // past the 0.3 s fade, about 24 frames. A failed ASSERT here leaves only this helper, so
        // the calling test still goes on.
        Layer* carLayer = decorationWithCar(carAt);
        Scene* scene = DisplayScene::scene(carLayer);
        m_showcase = probe::find<DisplayScene>(scene);
        ASSERT_NE(m_showcase, nullptr);
        Director::getInstance()->replaceScene(TransitionFade::create(0.3f, scene));
        m_driver->runSeconds(0.4);
        ASSERT_EQ(Director::getInstance()->getRunningScene(), scene);
    }
    Vec2 inStation(Node* tile) const {
        // The rows scroll by moving their layer while the tiles keep their own positions, so a
        // tile's place must go through world space. A tile at x 480 in a layer at x -480 comes out
        // at 0 here.
        return m_showcase->convertToNodeSpace(tile->getParent()->convertToWorldSpace(tile->getPosition()));
    }
    std::vector<std::string> hostCalls() const {
        std::vector<std::string> out;
        // Cuts off whatever stands before "host " in a trace line and keeps the order of the
        // calls, so tests can compare whole lists.
        for (const auto& l : m_trace)
            if (auto at = l.find("host "); at != std::string::npos) out.push_back(l.substr(at));
        return out;
    }
    int countTrace(const std::string& text) const { return probe::countContaining(m_trace, text); }
    std::string picture(const std::string& name) const { return (m_dir / "pictures" / name).string(); }
    RefPtr<Image> load(const std::string& name) const {
        RefPtr<Image> image(Image::create());
        EXPECT_TRUE(image->initWithFile(picture(name))) << name;
        return image;
    }

    fs::path m_dir;
    std::string m_previousWritable;
    // Set by enter() or by the test. Tests that leave the showcase set it to null before the scene
    // is destroyed.
    DisplayScene* m_showcase = nullptr;
};

TEST_F(ShowcaseTest, TheCarIsTakenOverAndTheLayersDrawSkyCloudsRoadCarStripButtons) {
    Layer* carLayer = decorationWithCar();
    Scene* decoration = Director::getInstance()->getRunningScene();
    Node* car = carLayer->getChildByTag(DisplayScene::kCarNodeTag);
    Scene* scene = DisplayScene::scene(carLayer);
    m_showcase = probe::find<DisplayScene>(scene);
    ASSERT_NE(m_showcase, nullptr);
    EXPECT_EQ(carLayer->getParent(), m_showcase->getStageNode());
    // Checked before replaceScene: the car layer changes parent as soon as DisplayScene::scene()
    // is called, not when the showcase comes on stage.
    EXPECT_TRUE(decoration->getChildren().empty()) << "taken out of the decoration scene";
    Director::getInstance()->replaceScene(TransitionFade::create(0.3f, scene));
    m_driver->runSeconds(0.4);
    // Sampled after the fade and compared half a second later. The 100 points in 4 s of the
    // drive-in would have added 12.5 points by then.
    const Vec2 carAt = car->getPosition();
    m_driver->runSeconds(0.5);
    EXPECT_EQ(car->getPosition(), carAt) << "the drive-in move was stopped";

    const std::vector<Node*> order{
        m_showcase->getSkyLayer(),  m_showcase->getCloudLayer(), m_showcase,
        m_showcase->getRoadLayer(), m_showcase->getStageLayer(), m_showcase->getFlowerLayer(),
        m_showcase->getUILayer(),   m_showcase->getPromoLayer()};
    // Siblings are drawn in this order, from back to front. The showcase layer itself stands
    // third, between the clouds and the road.
    EXPECT_EQ(scene->getChildren(), order);
    EXPECT_NE(dynamic_cast<SHBgLayer*>(scene->getChildren()[0]), nullptr);

    Node* stage = m_showcase->getStageNode();
    EXPECT_EQ(stage->getParent(), m_showcase->getStageLayer());
    EXPECT_EQ(stage->getZOrder(), 1);
    EXPECT_EQ(stage->getContentSize(), Size(480, 320));
    EXPECT_EQ(stage->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(stage->getPosition(), Vec2(240, 160));
    EXPECT_EQ(carLayer->getZOrder(), 1);
    EXPECT_EQ(carLayer->getTag(), DisplayScene::kCarLayerTag);
    EXPECT_EQ(m_showcase->getCarLayer(), carLayer);
    EXPECT_EQ(GameSharedService::getGameInstance()->m_pCarNode.get(), car);
    Node* doodle = m_showcase->getDoodleNode();
    EXPECT_EQ(doodle->getParent(), m_showcase->getStageLayer());
    EXPECT_EQ(doodle->getZOrder(), 100);
    EXPECT_TRUE(doodle->getChildren().empty());
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(m_showcase->getWheel(k)->getParent(), car) << k;

    // The car sits on screen where it stood at the decoration station.
    EXPECT_EQ(car->convertToWorldSpace(Vec2()), Vec2(40, 95));
}

// Uses the real decoration station and its Next handler in place of the fixture's hand-built
// scene, so the two scenes are checked against each other.
TEST_F(ShowcaseTest, TheDecorationStationsNextButtonBringsItsOwnCarHere) {
    GameSharedService* shared = GameSharedService::getGameInstance();
    shared->m_nCarSeries = 2;
    shared->m_nSelectedCar = 4;
    Director::getInstance()->runWithScene(OrnamentCarScene::scene());
    m_driver->runSeconds(1);
    auto* decoration = probe::onStage<OrnamentCarScene>();
    ASSERT_NE(decoration, nullptr);
    Layer* carLayer = decoration->getCarLayer();
    Node* car = carLayer->getChildByTag(DisplayScene::kCarNodeTag);
    ASSERT_NE(car, nullptr);
    decoration->OnNextMenuClick(nullptr);
    // Long enough for the station's own fade to end, so that onStage finds the showcase.
    m_driver->runSeconds(0.6);
    m_showcase = probe::onStage<DisplayScene>();
    ASSERT_NE(m_showcase, nullptr);
    EXPECT_EQ(m_showcase->getCarLayer(), carLayer);
    EXPECT_EQ(carLayer->getParent(), m_showcase->getStageNode());
    EXPECT_EQ(shared->m_pCarNode.get(), car);
    // Car 10 has three axles: every wheel was found and turns.
    const float angle = m_showcase->getWheelAngle();
    m_driver->step(1);
    for (int k = 1; k <= 3; ++k) {
        ASSERT_NE(m_showcase->getWheel(k), nullptr) << k;
        EXPECT_FLOAT_EQ(m_showcase->getWheel(k)->getRotation(), angle + 15) << k;
    }
    // Set SHOWCASE_SHOT to a file path to get a screenshot of this frame. Without it the test does
    // nothing more.
    if (const char* shot = std::getenv("SHOWCASE_SHOT")) m_driver->screenshot(shot);
}

TEST_F(ShowcaseTest, OnAWideScreenTheCarKeepsThePlaceAndSizeItHadAtTheDecorationStation) {
    // The driver from SetUp is destroyed before another one with the wide window is started.
    m_driver.reset();
    startDriver("", 1280, 720);
    Layer* carLayer = decorationWithCar();
    // A condition for the test to mean something: at scale 1 a second fitting would change nothing
    // and go unnoticed.
    ASSERT_LT(carLayer->getScale(), 1.0f);
    Node* body = carLayer->getChildByTag(DisplayScene::kCarNodeTag)->getChildByTag(DisplayScene::kCarBodyTag);
    // Two points of the body are enough: the corner gives its place, and the distance to the far
    // point gives its size.
    const Vec2 corner = body->convertToWorldSpace(Vec2()), far = body->convertToWorldSpace(Vec2(400, 150));
    Scene* scene = DisplayScene::scene(carLayer);
    Director::getInstance()->replaceScene(scene);
    m_driver->step(2);
    // The bounce has already begun to move the body, while the two points were taken at rest. It
    // is stopped and undone before comparing.
    body->stopAllActions();
    body->setPosition(0, 0);
    EXPECT_LT((body->convertToWorldSpace(Vec2()) - corner).length(), 1e-3f);
    EXPECT_LT((body->convertToWorldSpace(Vec2(400, 150)) - far).length(), 1e-3f) << "fitted once, not twice";
}

// The body with its colour layer rides as one picture: at rest the window shows what the parts
// drawn one by one show, for fewer pixels, and a bounce never draws it again.
TEST_F(ShowcaseTest, TheBodyRidesAsOnePictureOfItsParts) {
    enter();
    Flattened* picture = m_showcase->getCarPicture();
    ASSERT_NE(picture, nullptr);
    Node* body = picture->getParent();
    EXPECT_EQ(body->getTag(), DisplayScene::kCarBodyTag);
    m_driver->runSeconds(1);
    // About 1.4 s of bouncing have passed, so a count of 1 shows that moving the body does not
    // cause a new bake.
    EXPECT_EQ(picture->bakeCount(), 1u) << "drawn once, bouncing since";
    // At rest, with time held still.
    body->stopAllActions();
    body->setPosition(0, 0);
    Director* d = Director::getInstance();
    // With the director paused, road, clouds and wheels stand still between the two window reads,
    // so the only difference is how the body is drawn.
    d->pause();
    m_driver->step(1);
    const std::vector<uint8_t> flat = m_driver->readWindow();
    const double flatPixels = m_driver->lastFrame().overdraw;
    // With the flattened picture hidden, the body's parts are drawn one by one again, which gives
    // the image to compare with.
    picture->setVisible(false);
    m_driver->step(1);
    const std::vector<uint8_t> parts = m_driver->readWindow();
    const double partsPixels = m_driver->lastFrame().overdraw;
    d->resume();
    ASSERT_EQ(flat.size(), parts.size());
    int most = 0;
    // Keeps the largest difference of a single channel over the whole window, so one wrong spot
    // cannot be averaged away.
    for (std::size_t i = 0; i < flat.size(); ++i) most = std::max(most, std::abs(int(flat[i]) - int(parts[i])));
    EXPECT_LE(most, 2) << "the same car, but for rounding";
    // The colour layer and the body's outline over the car's box are one picture now.
    EXPECT_LT(flatPixels, partsPixels - 0.1) << flatPixels << " window-fulls against " << partsPixels;
}

TEST_F(ShowcaseTest, RoadCloudsAndStripAreLaidOutInRowsOfThree) {
    const long seed = 4121;
    // Seeded before enter(), because the showcase draws the sign's place while it is being built.
    srand48(seed);
    // Rebuilds the state srand48 sets up: 0x330e in the low 16 bits and the seed above it. For
    // 4121 that gives 0x330e, 4121, 0. nrand48 on this private array foretells the draws without
    // using up the shared sequence.
    unsigned short state[3] = {0x330e, static_cast<unsigned short>(seed & 0xffff),
                               static_cast<unsigned short>(seed >> 16)};
    const long firstDraw = nrand48(state);
    enter();
    struct Row {
        const char* name;
        const std::vector<Sprite*>& tiles;
        float top;
        int z;
    };
    // 0.46 × 320 puts the top edge of road and strip at 147.2, while the clouds hang from the
    // window's top at 320. The tiles are anchored at their top-left corner, so these are top
    // edges.
    const Row rows[] = {{"road", m_showcase->getRoadTiles(), 0.46f * 320, 5},
                        {"clouds", m_showcase->getClouds(), 320, 0},
                        {"strip", m_showcase->getFlowers(), 0.46f * 320, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.tiles.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            Sprite* tile = row.tiles[i];
            EXPECT_EQ(tile->getAnchorPoint(), Vec2(0, 1));
            // The tiles start at 0, 480 and 960. One is always in reserve to the right while the
            // row scrolls.
            EXPECT_FLOAT_EQ(tile->getPositionX(), 480.0f * i);
            EXPECT_FLOAT_EQ(tile->getPositionY(), row.top);
            EXPECT_EQ(tile->getZOrder(), row.z);
        }
    }
    Sprite* sign = m_showcase->getRoadSign();
    EXPECT_EQ(sign->getParent(), m_showcase->getRoadTiles()[0]);
    EXPECT_EQ(sign->getZOrder(), -1);
    EXPECT_EQ(sign->getAnchorPoint(), Vec2(0.5f, 0));
    // The remainder keeps the sign's foot between 0 and 479 on its tile, and the height works out
    // as 188 × 224 / 376 = 112.
    EXPECT_EQ(sign->getPosition(), Vec2(float(firstDraw % 480), 188.0f * 224 / 376));
    Sprite* poles = m_showcase->getRoadPoles();
    EXPECT_EQ(poles->getParent(), m_showcase->getRoadTiles()[1]);
    EXPECT_EQ(poles->getZOrder(), -1);
    EXPECT_EQ(poles->getPosition(), Vec2(240 - 200 / 2, sign->getPositionY())) << "xian.png is 200 wide";
    // The second pole has no getter, so it is recognised by its x of 200, the far end of the wire.
    // The poles sprite itself is excluded from the search.
    Sprite* pole2 = probe::findIf<Sprite>(poles, [&](Sprite* s) { return s != poles && s->getPositionX() == 200; });
    ASSERT_NE(pole2, nullptr);
    EXPECT_EQ(pole2->getPosition(), Vec2(200, 0));
    EXPECT_EQ(pole2->getAnchorPoint(), Vec2(0.5f, 0));
}

TEST_F(ShowcaseTest, AFirstTileThatHasJustFullyLeftWrapsToTheBackOnThatFrame) {
    enter();
    struct Row {
        const char* name;
        // A function, so that the row is asked for again each frame and the order after a wrap is
        // seen.
        std::function<const std::vector<Sprite*>&()> tiles;
        Layer* layer;
        float speed;
    };
    const Row rows[] = {
        {"road", [&]() -> const std::vector<Sprite*>& { return m_showcase->getRoadTiles(); },
         m_showcase->getRoadLayer(), 10},
        {"clouds", [&]() -> const std::vector<Sprite*>& { return m_showcase->getClouds(); },
         m_showcase->getCloudLayer(), 2},
        {"strip", [&]() -> const std::vector<Sprite*>& { return m_showcase->getFlowers(); },
         m_showcase->getFlowerLayer(), 15},
    };
    // 600 frames: every layer wraps at least twice (clouds every 240 frames).
    std::vector<std::vector<Sprite*>> before;
    // The layers have already scrolled during enter(), so their steps are measured from where they
    // stand now and not from 0.
    std::vector<float> layerX;
    for (const Row& row : rows) {
        // A copy of the row, since the showcase reorders its own vector when a tile wraps.
        before.push_back(row.tiles());
        layerX.push_back(row.layer->getPositionX());
    }
    std::vector<int> wraps(3, 0);
    for (int frame = 0; frame < 600; ++frame) {
        m_driver->step(1);
        for (std::size_t r = 0; r < 3; ++r) {
            const Row& row = rows[r];
            SCOPED_TRACE(std::string(row.name) + " frame " + std::to_string(frame));
            const std::vector<Sprite*>& now = row.tiles();
            ASSERT_FLOAT_EQ(row.layer->getPositionX(), layerX[r] - row.speed) << "one step a frame";
            layerX[r] = row.layer->getPositionX();
            Sprite* first = before[r].front();
            const float x = inStation(first).x;
            const bool left = x <= -first->getContentSize().width + 1e-3f && now.front() != first;
            if (now != before[r]) {
                ++wraps[r];
                // The tile had reached exactly -480 in the station's space this frame.
                EXPECT_EQ(now.back(), first);
                // Only the first tile changes its place in the row. The other two move up and keep
                // their order.
                EXPECT_EQ(std::vector<Sprite*>(now.begin(), now.end() - 1),
                          std::vector<Sprite*>(before[r].begin() + 1, before[r].end()));
                // The layer keeps moving left and is not set back, so tile positions grow. The
                // first road tile goes from 0 to 960 + 480 = 1440 on its first wrap.
                EXPECT_FLOAT_EQ(first->getPositionX(),
                                before[r].back()->getPositionX() + before[r].back()->getContentSize().width);
                EXPECT_FLOAT_EQ(inStation(before[r][1]).x, 0) << "the next tile now starts at the left edge";
            } else {
                EXPECT_FALSE(left);
                // Strictly greater: a tile that stands at exactly -480 must already have wrapped
                // in this frame.
                EXPECT_GT(inStation(first).x, -480.0f);
            }
            // The three tiles always cover the window.
            EXPECT_LE(inStation(now.front()).x, 0);
            // The right edge of the last tile must not come inside the window's right edge at 480.
            EXPECT_GE(inStation(now.back()).x + 480, 480);
            before[r] = now;
        }
    }
    // At 10, 2 and 15 points a frame a 480-point tile takes 48, 240 and 32 frames to leave. In 600
    // frames that makes 12.5, 2.5 and 18.75 wraps, rounded down here.
    EXPECT_GE(wraps[0], 12);
    EXPECT_GE(wraps[1], 2);
    EXPECT_GE(wraps[2], 18);
}

// The showcase decides anew at a wrap whether the sign or the poles show. With the random sequence
// fixed one frame earlier, the test can work out the answer beforehand.
TEST_F(ShowcaseTest, AWrappedSignAndPolesShowOrHideByTheNextRandomDraws) {
    enter();
    Sprite* sign = m_showcase->getRoadSign();
    Sprite* poles = m_showcase->getRoadPoles();
    int signWraps = 0, polesWraps = 0, signHidden = 0, polesShown = 0;
    // A new seed is used for each road wrap. Sign and poles ride on different tiles of three, so
    // eight wraps of both take about 24 seeds, and the limit of 100 only stops a run that makes no
    // progress.
    for (long seed = 1; signWraps < 8 || polesWraps < 8; ++seed) {
        ASSERT_LT(seed, 100);
        // Run up to the frame before the next road wrap, then fix the draws.
        const std::vector<Sprite*> tiles = m_showcase->getRoadTiles();
        while (inStation(tiles.front()).x - 10 > -480) m_driver->step(1);
        // Seeded with the front tile one 10-point step from -480, so the first draws of the next
        // frame are those of the wrap.
        srand48(seed);
        unsigned short state[3] = {0x330e, static_cast<unsigned short>(seed & 0xffff),
                                   static_cast<unsigned short>(seed >> 16)};
        // Wrapping gives the sign a new x but must leave its height alone.
        const float signY = sign->getPositionY();
        m_driver->step(1);
        // Confirms that this very step wrapped the road. Otherwise the draws below would be
        // compared with nothing.
        ASSERT_NE(m_showcase->getRoadTiles(), tiles);
        Sprite* wrapped = tiles.front();
        if (sign->getParent() == wrapped) {
            ++signWraps;
            // The order of draws matters: the first decides whether the sign shows, with even for
            // yes, and a second one for its x is taken only then.
            const long a = nrand48(state);
            EXPECT_EQ(sign->isVisible(), a % 2 == 0);
            if (a % 2 == 0) {
                EXPECT_EQ(sign->getPosition(), Vec2(float(nrand48(state) % 480), signY));
            }
            signHidden += a % 2 == 1;
        } else if (poles->getParent() == wrapped) {
            ++polesWraps;
            // The poles use a single draw and show when it is divisible by 3, so they are hidden
            // more often than not.
            EXPECT_EQ(poles->isVisible(), nrand48(state) % 3 == 0);
            polesShown += poles->isVisible();
        }
    }
    // Makes sure the seeds led to both outcomes, so the checks above did not pass on one branch
    // alone.
    EXPECT_GT(signHidden, 0);
    EXPECT_LT(signHidden, signWraps);
    EXPECT_GT(polesShown, 0);
}

TEST_F(ShowcaseTest, WheelsTurnFifteenDegreesAFrameAndTheBodyBouncesInPlace) {
    enter();
    Node* body =
        m_showcase->getCarLayer()->getChildByTag(DisplayScene::kCarNodeTag)->getChildByTag(DisplayScene::kCarBodyTag);
    const float angle = m_showcase->getWheelAngle();
    // The wheels started from 0 and have turned in whole steps of 15 degrees since, even during
    // the fade.
    EXPECT_EQ(std::fmod(angle, 15.0f), 0);
    float top = 0;
    for (int i = 1; i <= 72; ++i) {
        m_driver->step(1);
        for (int k = 1; k <= 3; ++k) ASSERT_FLOAT_EQ(m_showcase->getWheel(k)->getRotation(), angle + 15.0f * i);
        // The angle is compared with the running total, not taken back to 0 after a full turn: 72
        // frames add 1080 degrees.
        top = std::max(top, body->getPositionY());
        // The bounce goes up from the resting place and back. The small margin allows for rounding
        // at the bottom.
        ASSERT_GE(body->getPositionY(), -1e-3f);
        EXPECT_FLOAT_EQ(body->getPositionX(), 0);
    }
    EXPECT_NEAR(top, 1, 0.05) << "2 × sizeScale";
    EXPECT_NE(body->getActionByTag(DisplayScene::kBounceActionTag), nullptr);
    // Entering the stage again (as after a pushed scene) keeps one bounce, not two.
    Director::getInstance()->pushScene(Scene::create());
    m_driver->step(2);
    Director::getInstance()->popScene();
    m_driver->step(2);
    EXPECT_EQ(body->numberOfRunningActions(), 1u);
}

TEST_F(ShowcaseTest, ButtonsPortalBurstAndHostCallsAtTheirTimes) {
    struct Case {
        const char* name;
        std::function<bool()> check;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"PVRTC", [] { return true; }, {"home1.png", "xj1.png", "yj1.png", "facebook1.png"}},
        {"no PVRTC", [] { return false; }, {"home1.png"}},
        // This machine's GL driver (llvmpipe) has no PVRTC.
        {"the GL query", nullptr, {"home1.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh driver and showcase, so the fixture is taken down and set up
        // again by hand inside the one test.
        TearDown();
        SetUp();
        // Must come after SetUp, which installs its own check, and before enter(), because the
        // buttons are made with the scene.
        DisplayScene::setPictureSupportCheck(c.check);
        enter();
        Menu* menu = m_showcase->getButtonMenu();
        EXPECT_EQ(menu->getParent(), m_showcase->getUILayer());
        // Centred, its buttons' feet above the window's bottom tenth (the shape table holds the reach).
        EXPECT_FLOAT_EQ(menu->getPositionX(), 240);
        EXPECT_GT(menu->getPositionY(), 32);
        std::vector<MenuItem*> items;
        for (Node* n : menu->getChildren())
            if (auto* item = dynamic_cast<MenuItem*>(n)) items.push_back(item);
        ASSERT_EQ(items.size(), c.buttons.size());
        EXPECT_EQ(items[0], m_showcase->getHomeItem());
        if (items.size() == 4) {
            EXPECT_EQ(items[1], m_showcase->getPhotoItem());
            EXPECT_EQ(items[2], m_showcase->getMailItem());
            EXPECT_EQ(items[3], m_showcase->getFacebookItem());
        } else {
            EXPECT_EQ(m_showcase->getPhotoItem(), nullptr);
        }
        for (std::size_t i = 1; i < items.size(); ++i)
            EXPECT_FLOAT_EQ(items[i]->getPositionX() - items[i - 1]->getPositionX(), 56 + 20) << "left to right";
        // First and last lie equally far from the menu's origin. Four buttons 76 apart stand at
        // -114, -38, 38 and 114, and a single one at 0.
        EXPECT_NEAR(items.front()->getPositionX() + items.back()->getPositionX(), 0, 1e-3) << "centred";
    }

    // The rest of the test goes on in the scene of the last case, the one with only the home
    // button.
    Node* portal = m_showcase->getPortalButton();
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->getParent(), m_showcase->getPromoLayer());
    EXPECT_EQ(portal->getZOrder(), 1);
    // Made only to measure the button picture, so the expected corner position follows the
    // artwork's size.
    Sprite* face = Sprite::create("ui_start.png");
    ASSERT_NE(face, nullptr);
    const Size b = face->getContentSize();
    EXPECT_EQ(portal->getPosition(), Vec2(b.width / 2, 320 - b.height / 2)) << "the top-left corner of the design box";
    EXPECT_EQ(hostCalls().front(), "host showAD false");
    // Both timers count from the showcase's arrival on stage, 24 frames before enter() returned.
    int popFrame = -1, loadFrame = -1, starsFrame = -1;
    // Starts at 25 because enter() used up the first 24 frames. Each variable keeps the first
    // frame on which its event was seen.
    for (int frame = 25; frame <= 120; ++frame) {
        m_driver->step(1);
        if (popFrame < 0 && m_showcase->getPopParticles()) popFrame = frame;
        if (starsFrame < 0 && probe::rewardsOnStage()) starsFrame = frame;
        if (loadFrame < 0 && countTrace("host loadChartBoost")) loadFrame = frame;
    }
    // The margin of 2 frames covers the exact moment of arrival, while the distance between the
    // two timers has to be exactly 12 frames.
    EXPECT_NEAR(popFrame, 60, 2);
    EXPECT_NEAR(loadFrame, 72, 2);
    EXPECT_EQ(loadFrame - popFrame, 12);
    EXPECT_EQ(starsFrame, popFrame) << "well done with the burst: the decorated car is shown";
    EXPECT_EQ(countTrace("playEffect yay.wav"), 1);
    ParticleSystem* pop = m_showcase->getPopParticles();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->getParent(), m_showcase->getStageLayer());
    EXPECT_EQ(pop->getZOrder(), 10);
    EXPECT_EQ(pop->getPosition(), Vec2(240, 128));
    EXPECT_TRUE(pop->isAutoRemoveOnFinish());
    m_driver->tap(probe::centre(portal));
    EXPECT_EQ(countTrace("host openPlunkoUrl"), 0) << "the grown-ups' gate asks first";
    ASSERT_TRUE(probe::answerGate(*m_driver));
    EXPECT_EQ(countTrace("host openPlunkoUrl"), 1);
    m_driver->runSeconds(10);
    EXPECT_EQ(pop->getParent(), nullptr) << "the burst removed itself";
    // Ten seconds later the count is still 1, so the loader's timer fires once and does not
    // repeat.
    EXPECT_EQ(countTrace("host loadChartBoost"), 1);
}

TEST_F(ShowcaseTest, PhotoTwiceWritesAndHandsOverTheSameAlbumPicture) {
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "CAKE_PICTURE 5" : "nothing stored");
        TearDown();
        SetUp();
        // Written after SetUp has reloaded the store and before enter(), since the showcase takes
        // its picture number from it. With 5 stored the file is 5.png, with nothing stored 0.png.
        if (stored) UserDefault::instance().setIntegerForKey("CAKE_PICTURE", 5);
        const std::string name = stored ? "5.png" : "0.png";
        enter();
        EXPECT_EQ(m_showcase->getPicturePath(), name);
        // Drops the calls made on arrival, such as showAD, so that the full list below holds only
        // what the taps caused.
        m_trace.clear();
        for (int i = 0; i < 2; ++i) {
            m_driver->tap(probe::centre(m_showcase->getPhotoItem()));
            m_driver->step(3);
        }
        const std::string handed = "host saveToAlbumWithFile " + picture(name);
        // Two equal entries: a second tap overwrites the same file and does not move on to another
        // number.
        EXPECT_EQ(hostCalls(), (std::vector<std::string>{handed, handed}));
        EXPECT_EQ(countTrace("playEffect"), 0) << "no click sound";
        EXPECT_EQ(load(name)->getWidth(), 480);
        // screen.png belongs to mail and Facebook, and the photo button must not write it.
        EXPECT_FALSE(fs::exists(picture("screen.png")));
    }
}

// The picture cannot be written (the pictures folder is a file): photo and mail hand the host no
// path, the log says why, and the showcase goes on.
TEST_F(ShowcaseTest, APictureThatCannotBeWrittenIsHandedToNobody) {
    enter();
    // With a plain file in the folder's place, writing below that path fails whatever rights the
    // user running the tests has.
    fs::remove_all(m_dir / "pictures");
    std::ofstream(m_dir / "pictures") << "not a folder";
    for (MenuItem* button : {m_showcase->getPhotoItem(), m_showcase->getMailItem()}) {
        m_trace.clear();
        m_driver->tap(probe::centre(button));
        m_driver->step(3);
        for (const std::string& call : hostCalls()) {
            EXPECT_EQ(call.find("saveToAlbumWithFile"), std::string::npos) << call;
            EXPECT_EQ(call.find("shareByEmailWithFile"), std::string::npos) << call;
        }
    }
    // One line for each button. No gate is answered in this test, so the mail picture must be
    // attempted at the tap itself.
    EXPECT_EQ(probe::countContaining(m_log, "screenshot: cannot write"), 2);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), m_showcase->getParent());
}

TEST_F(ShowcaseTest, MailAndFacebookWriteScreenPngWithTheStripUnderOrOverTheCar) {
    // The car stands low enough that the roadside strip's flowers reach into it.
    enter(Vec2(40, 0));
    for (Sprite* wheel : {m_showcase->getWheel(1), m_showcase->getWheel(2), m_showcase->getWheel(3)})
        wheel->setVisible(false);
    m_driver->step(1);
    // Read before the first tap, as the reference for both pictures.
    const std::vector<uint8_t> window = m_driver->readWindow();

    m_trace.clear();
    m_driver->tap(probe::centre(m_showcase->getMailItem()));
    EXPECT_EQ(countTrace("audio playEffect sub_button.wav"), 1);
    EXPECT_TRUE(hostCalls().empty()) << "the grown-ups' gate asks first";
    ASSERT_TRUE(probe::answerGate(*m_driver));
    EXPECT_EQ(hostCalls(), (std::vector<std::string>{"host shareByEmailWithFile " + picture("screen.png")}));
    // Loaded into memory at once, because the Facebook tap below writes to the same screen.png.
    RefPtr<Image> mail = load("screen.png");

    m_trace.clear();
    m_driver->tap(probe::centre(m_showcase->getFacebookItem()));
    EXPECT_EQ(countTrace("audio playEffect sub_button.wav"), 1);
    EXPECT_TRUE(hostCalls().empty()) << "Facebook only writes the picture";
    RefPtr<Image> facebook = load("screen.png");

    // Away from the buttons (not in the pictures) the Facebook picture is the screen; the mail
    // picture differs only where the strip covers the car.
    Node* menu = m_showcase->getButtonMenu();
    // Four cells of 76 points around the menu's centre with 2 points to spare on each side. With
    // the menu at x 240 this runs from 86 to 394.
    const Rect buttons(menu->getPositionX() - 2 * 76 - 2, menu->getPositionY() - 32, 4 * 76 + 4, 64);
    const Vec2 ring = m_showcase->getDrawRing()->getPosition();
    const Rect drawButton(ring.x - 44, ring.y - 44, 88, 88);
    int facebookOff = 0, mailOff = 0, mailOffOutsideStrip = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 480; ++x) {
            // Four bytes a pixel, with the rows stored from the top. Pixel (10, 2) begins at (2 ×
            // 480 + 10) × 4 = 3880.
            const std::size_t w = (std::size_t(y) * 480 + std::size_t(x)) * 4;
            const uint8_t* fb = facebook->pixel(x, y);
            const uint8_t* ml = mail->pixel(x, y);
            auto differs = [](const uint8_t* a, const uint8_t* b) {
                // Allows 8 steps in a colour channel for rounding, and leaves alpha out of the
                // comparison.
                return std::abs(a[0] - b[0]) > 8 || std::abs(a[1] - b[1]) > 8 || std::abs(a[2] - b[2]) > 8;
            };
            const bool fbOff = differs(fb, &window[w]);
            const bool mlOff = differs(ml, &window[w]);
            // Image rows count down from the top and node coordinates up from the bottom, so row 0
            // is point 319.
            const float pointY = 319 - y;
            // The portal button, the menu and the draw button are not in the pictures.
            if ((x < 80 && pointY > 240) || buttons.containsPoint(Vec2(float(x), pointY)) ||
                drawButton.containsPoint(Vec2(float(x), pointY)))
                continue;
            facebookOff += fbOff;
            mailOff += mlOff;
            // The strip's top edge is at 147.2 points. A difference above it would mean that the
            // mail picture changes more than the order of strip and car.
            mailOffOutsideStrip += mlOff && pointY > 0.46f * 320;
        }
    // 768 of the 153600 pixels, half a percent, may differ.
    EXPECT_LT(facebookOff, 480 * 320 / 200) << "as on screen";
    EXPECT_GT(mailOff, 500) << "the car covers the flowers";
    EXPECT_EQ(mailOffOutsideStrip, 0);
}

TEST_F(ShowcaseTest, HomeResetsTheGameAndFadesToTheStartScreen) {
    GameSharedService* shared = GameSharedService::getGameInstance();
    enter();
    // Values other than 1, so that the reset to 1 can be seen.
    shared->m_nCarSeries = 3;
    shared->m_nSelectedCar = 4;
    shared->m_nAutoWashPhase = 2;
    m_trace.clear();
    m_driver->tap(probe::centre(m_showcase->getHomeItem()));
    EXPECT_EQ(countTrace("audio playEffect sub_button.wav"), 1);
    EXPECT_EQ(shared->m_nCarSeries, 1);
    EXPECT_EQ(shared->m_nSelectedCar, 1);
    EXPECT_EQ(shared->m_nAutoWashPhase, 1);
    // The reset and the release of the car happen during the tap, before the fade has started.
    EXPECT_EQ(shared->m_pCarNode.get(), nullptr);
    // The scene change takes effect on the next frame, when the transition itself is the running
    // scene.
    m_driver->step(1);
    auto* fade = dynamic_cast<TransitionFade*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
    // The showcase is destroyed when the fade ends, so the pointer is given up first.
    m_showcase = nullptr;
    m_driver->runSeconds(0.4);
    EXPECT_NE(probe::onStage<StartScene>(), nullptr);
    EXPECT_EQ(probe::onStage<DisplayScene>(), nullptr);
}

TEST_F(ShowcaseTest, TheBackKeyAsksForTheExitDialogAndChangesNothing) {
    GameSharedService* shared = GameSharedService::getGameInstance();
    enter();
    // Changed after arrival, so a Back key that started a new game would be noticed.
    shared->m_nCarSeries = 2;
    Node* car = shared->m_pCarNode.get();
    m_driver->key(carcare::Key::Back);
    m_driver->runSeconds(0.5);
    EXPECT_EQ(countTrace("host showExitConfirmDlg"), 1);
    EXPECT_EQ(probe::countContaining(m_log, "~~~~~~~~~~~~~~~2"), 1);
    EXPECT_EQ(probe::onStage<DisplayScene>(), m_showcase);
    EXPECT_EQ(shared->m_nCarSeries, 2);
    EXPECT_EQ(shared->m_pCarNode.get(), car);
    EXPECT_EQ(countTrace("host saveToAlbumWithFile"), 0);
}

TEST_F(ShowcaseTest, TheFacebookListenerOnlyReports) {
    enter();
    std::vector<std::pair<std::string, std::string>> boxes;
    setMessageBoxHandler([&](const std::string& text, const std::string& title) { boxes.emplace_back(text, title); });
    m_trace.clear();
    // The callbacks are called directly, with no login and no network behind them. Four calls give
    // three boxes, since a successful login shows none.
    m_showcase->fbLoginDidFinish("id", "name", "first", "last", "token", 1.0);
    m_showcase->fbLoginDidFailed("no network");
    m_showcase->fbSharePictureDidFinish();
    m_showcase->fbSharePictureDidFailed();
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Login Failed!", "Notification"},
        {"Share pictures via Facebook Success!", "Success!"},
        {"Share pictures via Facebook Failed!", "Failed!"}};
    EXPECT_EQ(boxes, expected);
    EXPECT_TRUE(hostCalls().empty());
}

// Compares the number of live Ref objects after whole visits. The first visit sets the mark, since
// it may also create shared objects that stay for good, and later visits must come back to the
// same number, with or without pictures.
TEST_F(ShowcaseTest, AVisitLeavesNothingBehind) {
    auto visit = [&](bool photo) {
        enter();
        m_driver->runSeconds(1.5);  // burst and interstitial loader have run
        if (photo) {
            m_driver->tap(probe::centre(m_showcase->getPhotoItem()));
            m_driver->tap(probe::centre(m_showcase->getMailItem()));
            // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not
            // compile in a lambda that returns a count.
            EXPECT_TRUE(probe::answerGate(*m_driver));
        }
        m_driver->tap(probe::centre(m_showcase->getHomeItem()));
        m_showcase = nullptr;
        m_driver->runSeconds(0.5);
        // An empty scene takes the place of the start screen, so that its nodes are not counted.
        Director::getInstance()->replaceScene(Scene::create());
        m_driver->step(3);
        // Frames go before textures, because a frame still in the cache would keep the texture it
        // refers to in use.
        SpriteFrameCache::instance().removeUnusedSpriteFrames();
        TextureCache::instance().removeUnusedTextures();
        m_driver->step(1);
        return Ref::liveObjectCount();
    };
    const std::size_t first = visit(true);
    EXPECT_EQ(visit(true), first);
    EXPECT_EQ(visit(false), first);
}

// A copy of the pack without some files: the showcase logs them and keeps running.
struct MissingCase {
    std::vector<std::string> removed;
    std::string logged;
};

// The fixture is already a gtest Test through ShowcaseTest, so the parameter comes in through
// WithParamInterface and not through TestWithParam.
class ShowcaseMissingTest : public ShowcaseTest, public ::testing::WithParamInterface<MissingCase> {
protected:
    void SetUp() override {
        ShowcaseTest::SetUp();
        m_pack = packWithout(GetParam().removed, "showcase");
        ASSERT_FALSE(m_pack.empty());
        // The base SetUp has started a driver on the default assets. It is destroyed and started
        // again on the reduced copy.
        m_driver.reset();
        startDriver(m_pack.string());
    }
    void TearDown() override {
        // The base goes first, so the copy is deleted only after the fixture has been taken down.
        ShowcaseTest::TearDown();
        fs::remove_all(m_pack);
    }
    fs::path m_pack;
};

TEST_P(ShowcaseMissingTest, LogsTheMissingFileAndKeepsRunning) {
    enter();
    // Three seconds take in the burst at about 1 s, the loader at about 1.2 s and several road
    // wraps, so code that uses the missing files gets to run.
    m_driver->runSeconds(3);
    EXPECT_GE(probe::countContaining(m_log, GetParam().logged), 1);
    m_driver->tap(probe::centre(m_showcase->getPhotoItem()));
    EXPECT_TRUE(fs::exists(picture("0.png")));
    // Back only asks for the dialog and leaves the showcase on stage, so the home button can still
    // be tried afterwards.
    m_driver->key(carcare::Key::Back);
    EXPECT_EQ(countTrace("host showExitConfirmDlg"), 1);
    m_driver->tap(probe::centre(m_showcase->getHomeItem()));
    m_driver->runSeconds(0.5);
    EXPECT_NE(probe::onStage<StartScene>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Pack, ShowcaseMissingTest,
                         ::testing::Values(MissingCase{{"down2.png", "down2_zd.png", "xunhuanbg.png"}, "down2.png"},
                                           MissingCase{{"pop.plist"}, "pop.plist"},
                                           MissingCase{{"lubiao.png", "gan1.png", "xian.png", "xunhuanyun.png"},
                                                       "lubiao.png"}),
                         [](const ::testing::TestParamInfo<MissingCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ within the suite. The first removed file is stripped down to
                             // fit, so down2.png becomes down2png.
                             std::string name = info.param.removed.front();
                             name.erase(
                                 std::remove_if(name.begin(), name.end(),
                                                [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }),
                                 name.end());
                             return name;
                         });

}  // namespace
