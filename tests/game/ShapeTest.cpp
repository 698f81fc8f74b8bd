// Every station on every window shape, from a tall 4:3 tablet to a 20:9 phone: once the screen
// has settled, no bare window shows (the clear colour is one no art uses), and every control a
// child can touch lies wholly inside the window and clear of the banner; on the doodle screen,
// its choosers and every pop-up panel each is also drawn at least a finger's width (44 points) on
// its short side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "LaunchFixture.h"
#include "ScreenProbe.h"
#include "engine/runtime/Director.h"
#include "engine/scene/MenuItem.h"
#include "hosts/desktop/DesktopHost.h"
#include "game/draw/DrawScene.h"
#include "game/app/GameSharedService.h"
#include "game/scenes/AutoWashCarScene.h"
#include "game/scenes/ManualWashCarScene.h"
#include "game/scenes/OrnamentCarScene.h"
#include "game/scenes/RefuelScene.h"
#include "game/scenes/TW_OilTipLayer.h"
#include "game/support/SHScrollView.h"
#include "hosts/desktop/driver/SceneQuery.h"

using engine::Director;
using engine::Vec2;

namespace {

struct Shape {
    const char* name;
    int width, height;  // small windows: the check is in points, and small frames are cheap
};
constexpr Shape kShapes[] = {
    {"3x2", 480, 320}, {"4x3", 480, 360}, {"16x10", 480, 300}, {"16x9", 480, 270}, {"19.5x9", 480, 222}, {"20x9", 480, 216},
};

class ShapeTest : public LaunchFixture {
protected:
    void TearDown() override {
        LaunchFixture::TearDown();
        m_host.reset();
    }

    // Launches at the station on the shape with magenta as the clear colour and a host that
    // knows where its banner is.
    void start(const Shape& shape, const std::string& station) {
        DesktopHost::Options o;
        o.interactive = false;
        m_host = std::make_unique<DesktopHost>(o);
        setHostServices(m_host.get());
        launch(shape.width, shape.height, station);
        Director::getInstance()->setClearColor({1, 0, 1, 1});
        m_driver->runSeconds(2);
    }

    // Window pixels that are the clear colour.
    int bareWindowPixels() {
        const std::vector<uint8_t> px = m_driver->readWindow();
        int bare = 0;
        for (std::size_t i = 0; i + 3 < px.size(); i += 4) bare += px[i] == 255 && px[i + 1] == 0 && px[i + 2] == 255;
        return bare;
    }

    std::vector<std::string> faults(const Shape& shape) const {
        const engine::Rect banner =
            m_host->isBannerShown() ? m_host->bannerRect(shape.width, shape.height) : engine::Rect();
        std::vector<std::string> out;
        for (const carcare::ControlFault& f : m_driver->misplacedControls(banner)) out.push_back(f.describe());
        return out;
    }

    std::unique_ptr<DesktopHost> m_host;
};

// What a child does before the screen is looked at.
struct Case {
    const char* name;
    const char* station;
    std::function<void(carcare::Driver&)> act;
    // Where every touchable control must be drawn at least 44 points on its short side (null:
    // not checked). The stations' tool bars and dragged tools are scaled below it on short
    // windows; the doodle screen and the pop-up panels (only they: the blocked station under a
    // panel is out of reach) hold to it.
    std::function<engine::Node*()> fingerSized = nullptr;
};

engine::Node* wholeScreen() { return Director::getInstance()->getRunningScene(); }
engine::Node* openPicker() {
    SHScrollView* view = SHScrollView::openPicker();
    EXPECT_NE(view, nullptr) << "the picker is open";
    return view ? view->getParent() : nullptr;
}
engine::Node* stepTip() { return probe::onStage<TW_OilTipLayer>(); }
// The stations' tool bars (the menu holding their tool buttons).
engine::Node* washToolBar() {
    auto* wash = probe::onStage<ManualWashCarScene>();
    return wash ? wash->getToolItem(ManualWashCarScene::kWaterGun)->getParent() : nullptr;
}
engine::Node* decorationToolBar() {
    auto* decoration = probe::onStage<OrnamentCarScene>();
    return decoration ? decoration->getToolItem(1)->getParent() : nullptr;
}

void openDecorationPicker(carcare::Driver& driver, int category) {
    auto* decoration = probe::onStage<OrnamentCarScene>();
    ASSERT_NE(decoration, nullptr);
    driver.tap(probe::centre(decoration->getToolItem(category)));
    driver.runSeconds(1);
}

void openDoodleChooser(carcare::Driver& driver, bool pens) {
    auto* draw = probe::onStage<VimbleDraw::DrawScene>();
    ASSERT_NE(draw, nullptr);
    VimbleDraw::DrawTopBar* bar = draw->getDrawTopBar();
    driver.tap(probe::centre(pens ? static_cast<engine::Node*>(bar->getPenButton()) : bar->getStampButton()));
    driver.runSeconds(1);
    ASSERT_NE(draw->getPopLayer(), nullptr) << "the chooser opened";
}

// The water gun picked from the manual wash's tool bar: it slides to where it rests.
void pickTheWaterGun(carcare::Driver& driver) {
    auto* wash = probe::onStage<ManualWashCarScene>();
    ASSERT_NE(wash, nullptr);
    driver.tap(probe::centre(wash->getToolItem(ManualWashCarScene::kWaterGun)));
    driver.runSeconds(1);
}

// The automatic wash's second pass, built as the end of the first builds it.
void secondPass(carcare::Driver& driver) {
    GameSharedService::getGameInstance()->m_nAutoWashPhase = 2;
    Director::getInstance()->replaceScene(AutoWashCarScene::scene());
    driver.runSeconds(1);
    ASSERT_NE(probe::onStage<AutoWashCarScene>(), nullptr);
}

// Fills the tank: the nozzle dragged onto the filler cap, then the pump runs to the tip.
void fillTheTank(carcare::Driver& driver) {
    auto* refuel = probe::onStage<RefuelScene>();
    ASSERT_NE(refuel, nullptr);
    const engine::Rect cap = refuel->targetRect();
    engine::Node* nozzle = refuel->getNozzle();
    const Vec2 grab = probe::centre(nozzle);
    // The nozzle and the cap's box are both in the background's space.
    engine::Node* background = nozzle->getParent();
    const Vec2 anchor = background->convertToWorldSpace(nozzle->getPosition());
    const Vec2 capMid = background->convertToWorldSpace(Vec2(cap.midX(), cap.midY()));
    driver.drag(grab, grab + (capMid - anchor), 0.3);
    for (int i = 0; i < 60 * 20 && !probe::onStage<TW_OilTipLayer>(); ++i) driver.step(1);
    ASSERT_NE(probe::onStage<TW_OilTipLayer>(), nullptr) << "the step tip came";
    driver.runSeconds(1);
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"start", "start", nullptr, wholeScreen},
        {"select", "select", nullptr, wholeScreen},
        {"refuel", "refuel", nullptr},
        {"steptip", "refuel", fillTheTank, stepTip},
        {"wash", "wash", nullptr, washToolBar},
        {"watergun", "wash", pickTheWaterGun, washToolBar},
        {"interior", "interior", nullptr, wholeScreen},
        {"oil", "oil", nullptr},
        {"autowash", "autowash", nullptr, wholeScreen},
        {"autowash2", "autowash", secondPass, wholeScreen},
        {"decorate", "decorate", nullptr, decorationToolBar},
        {"colours", "decorate", [](carcare::Driver& d) { openDecorationPicker(d, 1); }, openPicker},
        {"patterns", "decorate", [](carcare::Driver& d) { openDecorationPicker(d, 2); }, openPicker},
        {"stickers", "decorate", [](carcare::Driver& d) { openDecorationPicker(d, 3); }, openPicker},
        {"wheels", "decorate", [](carcare::Driver& d) { openDecorationPicker(d, 4); }, openPicker},
        {"showcase", "showcase", nullptr, wholeScreen},
        {"doodle", "doodle", nullptr, wholeScreen},
        {"pens", "doodle", [](carcare::Driver& d) { openDoodleChooser(d, true); }, wholeScreen},
        {"stamps", "doodle", [](carcare::Driver& d) { openDoodleChooser(d, false); }, wholeScreen},
    };
    return all;
}

class StationShapeTest : public ShapeTest, public ::testing::WithParamInterface<Case> {};

TEST_P(StationShapeTest, FillsTheWindowAndKeepsItsControlsInsideAndClearOfTheBanner) {
    const Case& c = GetParam();
    const char* shots = std::getenv("SHAPE_SHOTS");  // a directory for a picture of each shape
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(std::string(c.name) + " at " + shape.name);
        start(shape, c.station);
        if (c.act) c.act(*m_driver);
        m_driver->step(1);
        if (shots) m_driver->screenshot(std::string(shots) + "/" + c.name + "_" + shape.name + ".png");
        EXPECT_EQ(bareWindowPixels(), 0) << "pixels of bare window";
        for (const std::string& f : faults(shape)) ADD_FAILURE() << f;
        if (c.fingerSized)
            if (engine::Node* part = c.fingerSized())
                for (const carcare::ControlFault& f : carcare::smallControls(part, 44)) ADD_FAILURE() << f.describe();
        TearDown();
    }
}

INSTANTIATE_TEST_SUITE_P(Stations, StationShapeTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
