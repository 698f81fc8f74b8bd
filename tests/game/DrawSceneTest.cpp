// The doodle screen pushed over a scene that lends it a picture: drawing, the choosers, the
// eraser, leaving with the baked drawing handed back, and a second visit with that drawing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ScreenProbe.h"
#include "engine/runtime/Director.h"
#include "engine/scene/RenderTexture.h"
#include "game/draw/DrawScene.h"
#include "game/draw/DrawStampsMenu.h"

using namespace engine;
using namespace VimbleDraw;
namespace fs = std::filesystem;

namespace {

// Stands for the showcase: lends its stage node and keeps the drawing it gets back.
class Lender : public Layer, public DrawSceneDelegate {
public:
    static Lender* create() { return makeAutoreleased<Lender>(); }
    // The stage is anchored at its middle, so its own point (240, 160) is the one that lands on
    // its position. The fill under it is opaque green: were the lent picture baked into the
    // drawing handed back, the alpha 0 checks on that drawing would fail.
    bool init() override {
        if (!Layer::init()) return false;
        m_stage = Node::create();
        m_stage->setContentSize(Size(480, 320));
        m_stage->setAnchorPoint(Vec2(0.5f, 0.5f));
        m_stage->setPosition(240, 160);
        m_stage->addChild(LayerColor::create(Color4B{0, 200, 0, 255}, 480, 320));
        addChild(m_stage);
        return true;
    }
    Node* backgroundNode(Layer* layer) override { return m_stage; }
    // Null until a first visit has handed a drawing back; after that the next visit gets the same
    // picture to paint in.
    Node* coverDoodleNode(Layer* layer) override { return m_cover.get(); }
    void didDoodleFinish(Node* background, Node* cover) override {
        ++finished;
        lastBackground = background;
        // Taking the node off the doodle screen may drop the last counted reference to it, so this
        // one keeps it alive until addChild holds it again.
        RefPtr<Node> keep(background);
        background->removeFromParentAndCleanup(true);
        addChild(background);
        // The member takes its reference before the picture is detached from its parent, which
        // might have been the only holder. A null cover clears the drawing kept from an earlier
        // visit.
        m_cover = cover;
        if (cover && cover->getParent()) cover->removeFromParentAndCleanup(true);
    }

    // A plain pointer, kept alive by whichever parent holds the node: this layer, or the doodle's
    // board while it is lent.
    Node* m_stage = nullptr;
    RefPtr<Node> m_cover;
    int finished = 0;
    Node* lastBackground = nullptr;
};

// Each test starts with the lender on the running scene and pushes the doodle over it. The pixel
// helpers take one pixel as one point.
class DrawSceneTest : public probe::StageFixture {
protected:
    // The base sets up the scene and the driver used here, so it has to run first.
    void SetUp() override {
        probe::StageFixture::SetUp();
        m_lender = Lender::create();
        m_scene->addChild(m_lender.get());
        m_driver->step(1);
    }
    void TearDown() override {
        // Dropped before the base teardown; otherwise the reference would last until the fixture
        // object itself is destroyed, after the stage is gone.
        m_lender = nullptr;
        probe::StageFixture::TearDown();
    }

    // The pointer returned is not counted: the pushed scene owns the layer, so it must not be used
    // once the child has left and the scene is popped. The check inside is EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    DrawScene* open() {
        Scene* scene = DrawScene::scene(m_lender.get());
        DrawScene* draw = probe::find<DrawScene>(scene);
        EXPECT_NE(draw, nullptr);
        Director::getInstance()->pushScene(scene);
        m_driver->step(2);
        return draw;
    }
    void tap(Node* button) { m_driver->tap(probe::centre(button)); }
    int countTrace(const std::string& text) const { return probe::countContaining(m_trace, text); }
    // Pixel of a render texture at (x, y) in its points (rows bottom to top).
    static const uint8_t* pixel(const std::vector<uint8_t>& px, const RenderTexture* rt, int x, int y) {
        // Four bytes a pixel, alpha last: in a 480-wide picture (200, 148) is pixel 148 * 480 +
        // 200 = 71240 and starts at byte 284960. The pointer reaches into px, so the vector must
        // outlive it, and x and y are not checked against the picture's size.
        return &px[(std::size_t(y) * std::size_t(rt->getPixelsWide()) + std::size_t(x)) * 4];
    }
    // The canvas's pixel under window point (x, y).
    static const uint8_t* canvasPixel(const std::vector<uint8_t>& px, const DrawPenCanvas* canvas, float x, float y) {
        // The canvas is centred below the bar and runs off the window's bottom, so window and
        // canvas points differ: window (200, 100) is canvas (200, 148.5), cut down to pixel (200,
        // 148).
        const Vec2 p = canvas->convertToNodeSpace(Vec2(x, y));
        return pixel(px, canvas->getRenderTexture(), int(p.x), int(p.y));
    }

    RefPtr<Lender> m_lender;
};

TEST_F(DrawSceneTest, OpensOverTheLentPictureWithTheRedPen) {
    DrawScene* draw = open();
    ASSERT_NE(draw, nullptr);
    // DrawScene is a layer inside the scene that was pushed, so it is its parent that the director
    // runs.
    EXPECT_EQ(Director::getInstance()->getRunningScene(), draw->getParent());
    EXPECT_EQ(m_lender->m_stage->getParent(), draw->getBoard());
    EXPECT_EQ(m_lender->m_stage->getZOrder(), DrawScene::kBackgroundZ);
    // A picture with no focus keeps its size and its place: centred below the bar's height.
    EXPECT_EQ(m_lender->m_stage->convertToWorldSpace(Vec2(240, 160)), Vec2(240, (320 - 97) / 2.0f));
    EXPECT_EQ(draw->getDrawTopBar()->getSelectedButtonType(), DrawTopBar::kPen);
    EXPECT_EQ(draw->getDrawTopBar()->getPosition(), Vec2(0, 320 - 50 - 97));
    EXPECT_EQ(draw->getDrawPenCanvas()->getContentSize(), Size(480, 320)) << "the picture's box";
    Brush* brush = draw->getDrawPenCanvas()->getBrush();
    ASSERT_EQ(brush->getBrushType(), kBrushTypeNormalPen);
    EXPECT_EQ(static_cast<NormalPen*>(brush)->getColor(), (Color3B{196, 0, 0}));
    EXPECT_FLOAT_EQ(brush->getScale(), 1.0f);
    // Exactly one of each: a loading indicator shown twice, or shown and not hidden, fails here.
    EXPECT_EQ(countTrace("host showLoadingIndicator"), 1);
    EXPECT_EQ(countTrace("host hideLoadingIndicator"), 1);
    EXPECT_EQ(countTrace("host showAD true"), 1);
}

TEST_F(DrawSceneTest, LeavingHandsBackATransparentPictureOfTheStrokeAndPops) {
    DrawScene* draw = open();
    // Drawn along window row 100, which is row 148 of the picture checked below.
    m_driver->drag(Vec2(100, 100), Vec2(300, 100), 0.3);
    m_driver->step(1);
    tap(draw->getDrawTopBar()->getBackButton());
    tap(draw->getDrawTopBar()->getBackButton());  // a second press before the pop changes nothing
    m_driver->step(2);

    EXPECT_EQ(m_lender->finished, 1);
    EXPECT_EQ(m_lender->lastBackground, m_lender->m_stage);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), m_scene.get());
    EXPECT_EQ(countTrace("host showAD false"), 1);
    auto* picture = dynamic_cast<RenderTexture*>(m_lender->m_cover.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getSprite()->getContentSize(), Size(480, 320));
    const std::vector<uint8_t> px = picture->readPixels();
    // Canvas point (x, y) sits at (x, y + 48.5) of the full-screen picture.
    const uint8_t* stroke = pixel(px, picture, 200, 148);
    EXPECT_EQ(stroke[3], 255);
    EXPECT_GT(stroke[0], 150);
    EXPECT_LT(stroke[1], 30);
    // The first point is window row -28.5, below the window's bottom; the second is row 251.5, up
    // under the bar; the third is on the stroke's own row but past its end at x = 300. The green
    // stage lies under all three, so alpha 0 also shows that only the drawing was baked.
    for (auto [x, y] : {std::pair{200, 20}, std::pair{20, 300}, std::pair{460, 148}})
        EXPECT_EQ(pixel(px, picture, x, y)[3], 0) << x << "," << y;
}

TEST_F(DrawSceneTest, PenChooserShowsTheNewPenAtOnceAndChangesTheBrushOnClose) {
    DrawScene* draw = open();
    tap(draw->getDrawTopBar()->getPenButton());
    m_driver->runSeconds(0.5);
    ASSERT_NE(draw->getPopLayer(), nullptr);
    EXPECT_EQ(draw->getPopLayer()->getZOrder(), DrawScene::kPopLayerZ);
    auto* menu = dynamic_cast<DrawPensMenu*>(draw->getPopLayer()->getSubNode());
    ASSERT_NE(menu, nullptr);

    // Choosing a kind changes only what the top bar shows: it moves to the light pen with that
    // kind's own colour, 6, while the canvas keeps the normal pen until the chooser closes.
    tap(menu->getPenTypeSegmentedControl()->getLightPenButton());
    EXPECT_EQ(draw->getDrawTopBar()->getPenTypeSelectedIndex(), 1);
    EXPECT_EQ(draw->getDrawTopBar()->getPenColorSelectedIndex(), 6);
    EXPECT_EQ(draw->getDrawPenCanvas()->getBrush()->getBrushType(), kBrushTypeNormalPen);

    tap(menu->getDrawPensListLayer()->getAllButtons()[10].get());
    // The pointer is cleared by the pick itself, while the layer is still sliding out; the search
    // after the half second below is what shows that the node has gone.
    EXPECT_EQ(draw->getPopLayer(), nullptr);
    Brush* brush = draw->getDrawPenCanvas()->getBrush();
    ASSERT_EQ(brush->getBrushType(), kBrushTypeLightPen);
    EXPECT_EQ(static_cast<LightPen*>(brush)->getMainColor(), (Color3B{255, 0, 210}));
    EXPECT_EQ(static_cast<LightPen*>(brush)->getCenterColor(), (Color3B{255, 255, 255}));
    // The light pen comes with its own width, half the scale the normal pen opens with; the slider
    // was not touched.
    EXPECT_FLOAT_EQ(brush->getScale(), 0.5f);
    EXPECT_EQ(draw->getPenSettings().m_nLightPenColorIndex, 10);
    m_driver->runSeconds(0.5);
    EXPECT_EQ(probe::find<CPDropDownPopLayer>(draw), nullptr);
}

TEST_F(DrawSceneTest, StampPickShowsOnTheTopBarAndBecomesTheBrush) {
    DrawScene* draw = open();
    tap(draw->getDrawTopBar()->getStampButton());
    m_driver->runSeconds(0.5);
    EXPECT_EQ(draw->getDrawTopBar()->getSelectedButtonType(), DrawTopBar::kStamp);
    auto* menu = dynamic_cast<DrawStampsMenu*>(draw->getPopLayer()->getSubNode());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->getDrawStampsListLayer()->getAllButtons()[0]->isEnabled());
    tap(menu->getDrawStampsListLayer()->getAllButtons()[4].get());
    EXPECT_EQ(draw->getStampIndex(), 4);
    EXPECT_EQ(draw->getDrawTopBar()->getStampSelectedIndex(), 4);
    Brush* brush = draw->getDrawPenCanvas()->getBrush();
    ASSERT_EQ(brush->getBrushType(), kBrushTypeStamp);
    // Stamp indexes count from 0 and the file names from 1, so index 4 is stamp_5.png.
    EXPECT_EQ(static_cast<Stamp*>(brush)->getFileName(), "stamp_5.png");
    EXPECT_FLOAT_EQ(brush->getScale(), 1.0f);
    // Lets the chooser finish sliding away, since it swallows input until then.
    m_driver->runSeconds(0.5);

    // The new stamp button still opens the chooser; closing it keeps the stamp.
    tap(draw->getDrawTopBar()->getStampButton());
    m_driver->runSeconds(0.5);
    ASSERT_NE(draw->getPopLayer(), nullptr);
    m_driver->key(carcare::Key::Back);
    m_driver->step(1);
    EXPECT_EQ(m_lender->finished, 0);
    EXPECT_EQ(draw->getStampIndex(), 4);
    EXPECT_EQ(static_cast<Stamp*>(draw->getDrawPenCanvas()->getBrush())->getFileName(), "stamp_5.png");
}

TEST_F(DrawSceneTest, BackKeyWithAChooserOpenOnlyClosesTheChooser) {
    DrawScene* draw = open();
    tap(draw->getDrawTopBar()->getPenButton());
    m_driver->runSeconds(0.5);
    m_driver->key(carcare::Key::Back);
    // The wait matters: a back key pressed while the chooser is still sliding is swallowed, and
    // the second press below would then not leave the screen.
    m_driver->runSeconds(0.5);
    EXPECT_EQ(m_lender->finished, 0);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), draw->getParent());
    EXPECT_EQ(probe::find<CPDropDownPopLayer>(draw), nullptr);
    m_driver->key(carcare::Key::Back);
    m_driver->step(2);
    EXPECT_EQ(m_lender->finished, 1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), m_scene.get());
}

TEST_F(DrawSceneTest, EraserResetsItsWidthAndSecondVisitCanEraseTheEarlierDrawing) {
    DrawScene* draw = open();
    m_driver->drag(Vec2(100, 100), Vec2(300, 100), 0.3);
    tap(draw->getDrawTopBar()->getBackButton());
    m_driver->step(2);
    ASSERT_NE(m_lender->m_cover.get(), nullptr);

    // The first visit's layer went with its scene, so the pointer is replaced by the new visit's.
    draw = open();
    DrawPenCanvas* canvas = draw->getDrawPenCanvas();
    // The temporary pixel vector lives to the end of the whole statement, long enough for the
    // alpha byte to be read from it.
    EXPECT_EQ(canvasPixel(canvas->getRenderTexture()->readPixels(), canvas, 200, 100)[3], 255);  // the earlier stroke is painted in
    tap(draw->getDrawTopBar()->getEraserButton());
    EXPECT_EQ(draw->getDrawTopBar()->getSelectedButtonType(), DrawTopBar::kEraser);
    Brush* eraser = draw->getDrawPenCanvas()->getBrush();
    ASSERT_EQ(eraser->getBrushType(), kBrushTypeEraser);
    EXPECT_FLOAT_EQ(eraser->getScale(), 3.0f);
    // Runs along the stroke's row and ten points past each of its ends, 90 to 310 over 100 to 300.
    m_driver->drag(Vec2(90, 100), Vec2(310, 100), 0.5);
    m_driver->step(1);
    EXPECT_EQ(canvasPixel(canvas->getRenderTexture()->readPixels(), canvas, 200, 100)[3], 0);
}

// One finger draws at a time, and only where the child can see: a second finger (a palm) draws
// nothing and joins nothing; a stroke that begins on the top bar draws nothing; the part of a
// stroke that runs under the bar is not in the picture handed back.
TEST_F(DrawSceneTest, OnlyTheFirstFingerDrawsAndOnlyBelowTheTopBar) {
    DrawScene* draw = open();
    DrawPenCanvas* canvas = draw->getDrawPenCanvas();
    const float barBottom = draw->getDrawTopBar()->getPositionY();  // 173
    m_driver->down(Vec2(60, 60), 1);
    m_driver->step(1);
    m_driver->down(Vec2(60, 140), 2);
    // Both fingers move in the same frames, 12 points a step from x = 60 to x = 180, the first on
    // row 60 and the second on row 140.
    for (int i = 1; i <= 10; ++i) {
        m_driver->step(1);
        m_driver->move(Vec2(60 + 12.0f * i, 60), 1);
        m_driver->move(Vec2(60 + 12.0f * i, 140), 2);
    }
    m_driver->up(Vec2(180, 140), 2);
    // The first finger goes on alone to x = 200, which shows that the second one's lift did not
    // end its stroke.
    m_driver->move(Vec2(200, 60), 1);
    m_driver->up(Vec2(200, 60), 1);
    // Begins on the bar, comes down onto the canvas.
    m_driver->drag(Vec2(400, barBottom + 30), Vec2(400, 40), 0.3);
    // Begins on the canvas and runs up under the bar.
    m_driver->drag(Vec2(300, 120), Vec2(300, barBottom + 40), 0.3);
    m_driver->step(1);
    std::vector<uint8_t> px = canvas->getRenderTexture()->readPixels();
    EXPECT_EQ(canvasPixel(px, canvas, 120, 60)[3], 255) << "the first finger's stroke";
    EXPECT_EQ(canvasPixel(px, canvas, 200, 60)[3], 255) << "and it goes on after the second lifts";
    // In order: the second finger's own row; halfway up a line joining the two starting points;
    // halfway between the fingers in mid-stroke; and two points on the path of the stroke that
    // began on the bar.
    for (auto [x, y] : {std::pair{120, 140}, std::pair{60, 100}, std::pair{120, 100}, std::pair{400, 100},
                        std::pair{400, 45}})
        EXPECT_EQ(canvasPixel(px, canvas, x, y)[3], 0) << x << "," << y;
    EXPECT_EQ(canvasPixel(px, canvas, 300, 150)[3], 255);

    tap(draw->getDrawTopBar()->getBackButton());
    m_driver->step(2);
    auto* picture = dynamic_cast<RenderTexture*>(m_lender->m_cover.get());
    ASSERT_NE(picture, nullptr);
    px = picture->readPixels();
    // The picture is the canvas baked: window point (x, y) is its point (x, y + 48.5).
    const int shift = int((320 - 223) / 2);
    EXPECT_EQ(pixel(px, picture, 300, 150 + shift)[3], 255);
    // The bar's bottom at 173 is picture row 221.5, so the rows from 173 + 48 + 1 = 222 up are
    // wholly hidden. The stroke ran on to window row 213, picture row 261.5, so without the cut
    // some of these would be opaque.
    for (int y = int(barBottom) + shift + 1; y < 320; ++y)
        ASSERT_EQ(pixel(px, picture, 300, y)[3], 0) << "hidden under the bar at " << y;
}

// A chooser sliding away takes no more touches and no back key; two fingers lifting off the pen
// and stamp buttons in one frame open one chooser.
TEST_F(DrawSceneTest, AChooserSlidingAwayTakesNothingAndTwoButtonsOpenOneChooser) {
    DrawScene* draw = open();
    tap(draw->getDrawTopBar()->getPenButton());
    m_driver->runSeconds(0.5);
    auto* menu = dynamic_cast<DrawPensMenu*>(draw->getPopLayer()->getSubNode());
    ASSERT_NE(menu, nullptr);
    // Holds the menu past the chooser's removal, because its cells are tapped again after the pick
    // that closes it.
    RefPtr<DrawPensMenu> keep(menu);
    const DrawCellGrid::Cells cells = menu->getDrawPensListLayer()->getAllButtons();
    ASSERT_GT(cells.size(), 9u);
    tap(cells[5].get());
    ASSERT_TRUE(draw->isChooserUp()) << "still sliding away";
    // Three frames in, the cells are still on their way out. The tap aims at where cell 9 is at
    // that moment, so it would land if the chooser still took touches.
    m_driver->step(3);
    tap(cells[9].get());
    m_driver->key(carcare::Key::Back);
    m_driver->step(1);
    // Still the first pick, 5 and not 9, and the back key neither left the screen nor reached the
    // lender.
    EXPECT_EQ(draw->getPenSettings().m_nNormalPenColorIndex, 5);
    EXPECT_EQ(m_lender->finished, 0);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), draw->getParent());
    m_driver->runSeconds(0.5);
    EXPECT_FALSE(draw->isChooserUp());

    // Both fingers are down before either lifts, and no frame runs between the two lifts. The pen
    // button's comes first, so its chooser is the one expected.
    m_driver->down(probe::centre(draw->getDrawTopBar()->getPenButton()), 1);
    m_driver->down(probe::centre(draw->getDrawTopBar()->getStampButton()), 2);
    m_driver->step(1);
    m_driver->up(probe::centre(draw->getDrawTopBar()->getPenButton()), 1);
    m_driver->up(probe::centre(draw->getDrawTopBar()->getStampButton()), 2);
    m_driver->runSeconds(0.5);
    // Counted among the screen's children, since getPopLayer can name only one and would hide a
    // second chooser.
    int choosers = 0;
    for (Node* child : draw->getChildren()) choosers += dynamic_cast<CPDropDownPopLayer*>(child) != nullptr;
    EXPECT_EQ(choosers, 1);
    EXPECT_NE(dynamic_cast<DrawPensMenu*>(draw->getPopLayer()->getSubNode()), nullptr);
}

TEST_F(DrawSceneTest, LeavesNothingBehind) {
    // Taken before the doodle is built, so the scene, the canvas, a chooser and the baked picture
    // must all be gone for the count to match again.
    const std::size_t before = Ref::liveObjectCount();
    DrawScene* draw = open();
    m_driver->drag(Vec2(100, 100), Vec2(300, 100), 0.3);
    tap(draw->getDrawTopBar()->getPenButton());
    m_driver->runSeconds(0.5);
    m_driver->key(carcare::Key::Back);
    m_driver->runSeconds(0.5);
    tap(draw->getDrawTopBar()->getBackButton());
    m_driver->step(3);
    // The lender still holds the picture it was handed, which would count as a live object.
    m_lender->m_cover = nullptr;
    m_driver->step(2);
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

// A pack without the top bar's strip: logged with its name, the screen still works.
TEST(DrawSceneMissingTest, LogsTheMissingStripAndKeepsWorking) {
    ASSERT_NE(std::getenv("CARCARE_ASSETS"), nullptr);
    // Copied into a string, because the setenv below may make the pointer from getenv invalid, and
    // the value is needed again to restore it.
    const std::string env = std::getenv("CARCARE_ASSETS");
    // The process id keeps test processes running side by side out of each other's folder;
    // whatever an earlier run left under the same name is cleared first.
    const fs::path pack = fs::temp_directory_path() / ("carcare-draw-" + std::to_string(::getpid()));
    fs::remove_all(pack);
    const fs::path missing = fs::path("DrawResources") / "ui" / "draw_xdt.png";
    // Links to every file but the missing one, folders rebuilt so one file can be left out.
    for (const auto& entry : fs::recursive_directory_iterator(env)) {
        const fs::path rel = fs::relative(entry.path(), env);
        if (entry.is_directory()) fs::create_directories(pack / rel);
        else if (rel != missing) {
            fs::create_directories((pack / rel).parent_path());
            // The target is made absolute because a relative link is resolved from the folder it
            // sits in, not from the working directory.
            fs::create_symlink(fs::absolute(entry.path()), pack / rel);
        }
    }
    // Set before the stage below is built, so that it starts with the reduced pack.
    setenv("CARCARE_ASSETS", pack.c_str(), 1);
    {
        // The fixture is run by hand, as its setup must come after the pack is in place. The empty
        // TestBody makes the class one that can be created, and the using lines open the fixture's
        // protected members to this test.
        struct Run : probe::StageFixture {
            void TestBody() override {}
            using probe::StageFixture::m_driver;
            using probe::StageFixture::m_log;
            using probe::StageFixture::m_scene;
            using probe::StageFixture::SetUp;
            using probe::StageFixture::TearDown;
        } run;
        run.SetUp();
        Lender* lender = Lender::create();
        run.m_scene->addChild(lender);
        Scene* scene = DrawScene::scene(lender);
        DrawScene* draw = probe::find<DrawScene>(scene);
        ASSERT_NE(draw, nullptr);
        Director::getInstance()->pushScene(scene);
        run.m_driver->step(2);
        run.m_driver->drag(Vec2(100, 100), Vec2(200, 100), 0.2);
        run.m_driver->tap(probe::centre(draw->getDrawTopBar()->getBackButton()));
        run.m_driver->step(2);
        // The lender is held by the fixture's scene, which is not torn down yet, so the plain
        // pointer still stands here.
        EXPECT_EQ(lender->finished, 1);
        EXPECT_GE(probe::countContaining(run.m_log, "draw_xdt.png"), 1);
        // The framework does not call this for a fixture made by hand, and it has to come before
        // the pack is deleted.
        run.TearDown();
    }
    // Later tests in the same process read the same variable, so the full pack is put back.
    setenv("CARCARE_ASSETS", env.c_str(), 1);
    // Removes the links themselves and not the files they point to.
    fs::remove_all(pack);
}

}  // namespace
