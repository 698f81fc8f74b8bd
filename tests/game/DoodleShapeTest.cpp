// The doodle screen on short windows: the top bar comes down to the share of the screen it has on
// a 320-point screen, its buttons keep their size, and the child draws right up to its edge; and
// on a short phone and a tall tablet a child's picks in both choosers reach the screen; and when
// the window changes shape under the child's drawing.
#include <gtest/gtest.h>

#include "LaunchFixture.h"
#include "ScreenProbe.h"
#include "engine/runtime/Director.h"
#include "engine/scene/RenderTexture.h"
#include "game/draw/Brush.h"
#include "game/draw/DrawScene.h"
#include "game/draw/DrawStampsMenu.h"
#include "game/draw/ResourcesLoader.h"
#include "hosts/desktop/DesktopHost.h"
#include "hosts/desktop/driver/Looks.h"

using engine::Vec2;

namespace {

struct Window {
    int width, height;
};

class DoodleShapeTest : public LaunchFixture, public ::testing::WithParamInterface<Window> {};

TEST_P(DoodleShapeTest, TheCanvasKeepsItsShareAndTheButtonsTheirSize) {
    launch(GetParam().width, GetParam().height, "doodle");
    m_driver->runSeconds(1);
    auto* draw = probe::onStage<VimbleDraw::DrawScene>();
    ASSERT_NE(draw, nullptr);
    const float height = engine::Director::getInstance()->getWinSize().height;
    VimbleDraw::DrawTopBar* bar = draw->getDrawTopBar();
    const float barBottom = bar->getPositionY();
    // 320 - 50 - 97 of 320 on the screen the layout was made for.
    EXPECT_GE(barBottom / height, 0.45f);
    EXPECT_FLOAT_EQ(barBottom, height - 50 - 97 * std::min(1.0f, height / 320));
    for (engine::Node* button : {static_cast<engine::Node*>(bar->getBackButton()),
                                 static_cast<engine::Node*>(bar->getPenButton())}) {
        const engine::Size size = button->getContentSize();
        EXPECT_GE(std::min(size.width, size.height) * button->getScale(), 44.0f);
        EXPECT_GE(probe::centre(button).y - size.height / 2, barBottom - 0.5f) << "inside the bar";
    }
    // A stroke close under the bar is drawn.
    m_driver->drag(Vec2(100, barBottom - 20), Vec2(300, barBottom - 20), 0.4);
    m_driver->runSeconds(0.2);
    engine::RenderTexture* canvas = draw->getDrawPenCanvas()->getRenderTexture();
    const std::vector<uint8_t> px = canvas->readPixels();
    const float d = float(canvas->getPixelsWide()) / draw->getDrawPenCanvas()->getContentSize().width;
    // The canvas's point under the finger: it is scaled and placed with the picture.
    const Vec2 at = draw->getDrawPenCanvas()->convertToNodeSpace(Vec2(200, barBottom - 20));
    const std::size_t x = std::size_t(at.x * d), y = std::size_t(at.y * d);
    EXPECT_EQ(px[(y * std::size_t(canvas->getPixelsWide()) + x) * 4 + 3], 255);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DoodleShapeTest,
                         ::testing::Values(Window{480, 320}, Window{480, 270}, Window{480, 216}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The window changes shape while the child draws (a phone with a banner turned, split, unfolded):
// the stroke drawn before stays where it was on the car, the next one lands under the finger, and
// a chooser open at the next change stays open, inside the window and finger-sized, and works.
struct Change {
    const char* name;
    int width, height;  // the window after the change (from 480 x 320)
};

class DoodleResizeTest : public LaunchFixture, public ::testing::WithParamInterface<Change> {
protected:
    void TearDown() override {
        LaunchFixture::TearDown();
        m_host.reset();
    }
    // The window's colour at point (x, y) (one pixel a point, rows top to bottom).
    std::vector<int> windowAt(engine::Vec2 p) {
        const std::vector<uint8_t> px = m_driver->readWindow();
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        const std::size_t i = (std::size_t(win.height - 1 - int(p.y)) * std::size_t(win.width) + std::size_t(p.x)) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    static bool penRed(const std::vector<int>& c) { return c[0] > 150 && c[1] < 40 && c[2] < 40; }
    std::unique_ptr<DesktopHost> m_host;
};

TEST_P(DoodleResizeTest, TheStrokeStaysOnTheCarAndTheNextLandsUnderTheFinger) {
    DesktopHost::Options o;
    o.interactive = false;
    o.banner = true;
    m_host = std::make_unique<DesktopHost>(o);
    setHostServices(m_host.get());
    launch(480, 320, "doodle");
    m_driver->runSeconds(1);
    auto* draw = probe::onStage<VimbleDraw::DrawScene>();
    ASSERT_NE(draw, nullptr);
    engine::Node* stage = draw->getBackgroundNode();
    ASSERT_NE(stage, nullptr);
    // Across the car's body, in the stage's own points.
    const Vec2 from(120, 150), to(360, 150), middle(240, 150);
    m_driver->drag(stage->convertToWorldSpace(from), stage->convertToWorldSpace(to), 0.4);
    m_driver->runSeconds(0.2);

    ASSERT_TRUE(m_driver->resize(GetParam().width, GetParam().height));
    m_driver->step(1);
    const Vec2 onCar = stage->convertToWorldSpace(middle);
    EXPECT_LT(onCar.y, draw->getDrawTopBar()->getPositionY()) << "the stroke shows below the bar";
    EXPECT_TRUE(penRed(windowAt(onCar))) << "the stroke is where it was on the car";
    const float y = draw->getDrawTopBar()->getPositionY() * 0.3f;
    m_driver->drag(Vec2(60, y), Vec2(420, y), 0.4);
    m_driver->runSeconds(0.2);
    EXPECT_TRUE(penRed(windowAt(Vec2(240, y)))) << "the new stroke is under the finger";

    // A chooser open when the window turns back.
    m_driver->tap(probe::centre(draw->getDrawTopBar()->getPenButton()));
    m_driver->runSeconds(1);
    VimbleDraw::CPDropDownPopLayer* chooser = draw->getPopLayer();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(m_driver->resize(480, 320));
    m_driver->step(1);
    EXPECT_EQ(draw->getPopLayer(), chooser) << "the same chooser is open";
    const engine::Rect banner = m_host->bannerRect(480, 320);
    for (const carcare::ControlFault& f : m_driver->misplacedControls(banner)) ADD_FAILURE() << f.describe();
    for (const carcare::ControlFault& f : carcare::smallControls(chooser, 44)) ADD_FAILURE() << f.describe();
    auto* pens = probe::find<VimbleDraw::DrawPensMenu>(chooser);
    ASSERT_NE(pens, nullptr);
    engine::Node* cell = pens->getDrawPensListLayer()->getAllButtons()[0].get();
    ASSERT_TRUE(cell->isVisible());
    m_driver->tap(probe::centre(cell));
    m_driver->runSeconds(1);
    EXPECT_EQ(draw->getPopLayer(), nullptr) << "the pick closed it";
    EXPECT_EQ(draw->getPenSettings().m_nNormalPenColorIndex, 0);
    EXPECT_TRUE(penRed(windowAt(stage->convertToWorldSpace(middle)))) << "the stroke is on the car again";
}

INSTANTIATE_TEST_SUITE_P(Shapes, DoodleResizeTest,
                         ::testing::Values(Change{"20x9", 480, 216}, Change{"4x3", 480, 360}),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// Picks in the choosers as a child makes them: a pen kind, the width slider to one end, a colour
// and a stamp, turning the grid's pages with its arrow until the one wanted shows.
struct Picks {
    const char* name;
    int width, height;  // half a pixel a point: 480-point-wide windows
    int kind;           // 0 normal .. 3 chalk (the kinds with colours)
    bool widest;        // the slider to its right end, else its left
    int colour, stamp;
};

class DoodleChooserTest : public LaunchFixture, public ::testing::WithParamInterface<Picks> {
protected:
    // Taps the grid's next-page arrow until the cell shows (a child sees only one page).
    void bringIntoView(VimbleDraw::DrawCellGrid* grid, engine::Node* cell) {
        for (int turns = 0; !cell->isVisible() && turns < grid->getPageCount(); ++turns) {
            m_driver->tap(probe::centre(grid->getPageButton(true)));
            m_driver->step(1);
        }
        ASSERT_TRUE(cell->isVisible()) << "the cell never showed";
    }
    VimbleDraw::DrawScene* openChooser(bool pens) {
        auto* draw = probe::onStage<VimbleDraw::DrawScene>();
        VimbleDraw::DrawTopBar* bar = draw->getDrawTopBar();
        m_driver->tap(probe::centre(pens ? static_cast<engine::Node*>(bar->getPenButton()) : bar->getStampButton()));
        m_driver->runSeconds(1);
        return draw;
    }
};

TEST_P(DoodleChooserTest, KindWidthColourAndStampPickedByFingerReachTheScreen) {
    const Picks& c = GetParam();
    launch(c.width, c.height, "doodle");
    m_driver->runSeconds(1);
    VimbleDraw::DrawScene* draw = openChooser(true);
    auto* pens = probe::find<VimbleDraw::DrawPensMenu>(draw->getPopLayer());
    ASSERT_NE(pens, nullptr);
    VimbleDraw::DrawPenTypeSegmentedControl* kinds = pens->getPenTypeSegmentedControl();
    engine::Node* kindButtons[] = {kinds->getNormalPenButton(), kinds->getLightPenButton(),
                                   kinds->getDoubleColorPenButton(), kinds->getChalkPenButton()};
    m_driver->tap(probe::centre(kindButtons[c.kind]));
    m_driver->step(1);
    engine::Sprite* thumb = pens->getPenWidthSlider()->getThumbSprite();
    const Vec2 grab = probe::centre(thumb);
    m_driver->drag(grab, Vec2(c.widest ? 475.0f : 5.0f, grab.y), 0.3);
    m_driver->step(1);
    VimbleDraw::DrawPensListLayer* colours = pens->getDrawPensListLayer();
    engine::Node* cell = colours->getAllButtons()[std::size_t(c.colour)].get();
    bringIntoView(colours, cell);
    m_driver->tap(probe::centre(cell));
    m_driver->runSeconds(1);
    EXPECT_EQ(draw->getPopLayer(), nullptr) << "a colour pick closes the chooser";

    const VimbleDraw::DrawPensMenu::DataControl pen = draw->getPenSettings();
    EXPECT_EQ(pen.m_nPenType, c.kind);
    const int colourOf[] = {pen.m_nNormalPenColorIndex, pen.m_nLightPenColorIndex, pen.m_nDoubleColorPenColorIndex,
                            pen.m_nChalkPenColorIndex};
    EXPECT_EQ(colourOf[c.kind], c.colour);
    const float widthOf[] = {pen.m_fNormalPenScale, pen.m_fLightPenScale, pen.m_fDoubleColorPenScale,
                             pen.m_fChalkPenScale};
    EXPECT_FLOAT_EQ(widthOf[c.kind],
                    VimbleDraw::DrawPensMenu::scaleForSliderValue(c.kind, c.widest ? 1.0f : 0.0f));
    VimbleDraw::Brush* brush = draw->getDrawPenCanvas()->getBrush();
    ASSERT_NE(brush, nullptr);
    EXPECT_FLOAT_EQ(brush->getScale(), widthOf[c.kind]);

    openChooser(false);
    auto* stamps = probe::find<VimbleDraw::DrawStampsMenu>(draw->getPopLayer());
    ASSERT_NE(stamps, nullptr);
    VimbleDraw::DrawStampsListLayer* grid = stamps->getDrawStampsListLayer();
    cell = grid->getAllButtons()[std::size_t(c.stamp)].get();
    bringIntoView(grid, cell);
    m_driver->tap(probe::centre(cell));
    m_driver->runSeconds(1);
    EXPECT_EQ(draw->getStampIndex(), c.stamp);
    auto* stamp = dynamic_cast<VimbleDraw::Stamp*>(draw->getDrawPenCanvas()->getBrush());
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->getFileName(),
              CPSingleton<VimbleDraw::ResourcesLoader>::instance()->getStampFiles()[std::size_t(c.stamp)].m_sFileName);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DoodleChooserTest,
                         ::testing::Values(Picks{"20x9", 240, 108, 3, true, 20, 23},
                                           Picks{"4x3", 240, 180, 1, false, 13, 5}),
                         [](const ::testing::TestParamInfo<Picks>& info) { return std::string(info.param.name); });

}  // namespace
