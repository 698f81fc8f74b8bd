// Every station on every window shape, from a tall 4:3 tablet to a 20:9 phone: once the screen
// has settled, no bare window shows (the clear colour is one no art uses), and every control a
// child can touch lies wholly inside the window and clear of the banner; on the doodle screen,
// its choosers and every pop-up panel each is also drawn at least a finger's width (44 points) on
// its short side. Looked at as a person does, by pixels: the car shows whole, no two controls
// overlap and none lies under another piece (but for the screen under a modal panel), a panel's
// text and buttons are not covered by what comes after it, every control can be reached with
// the finger kept out of the window's bottom tenth (a phone's gesture bar), and where a station
// names the piece a child touches next, the idle hint's hand presses that piece and stays on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "HintProbe.h"
#include "LaunchFixture.h"
#include "ScreenProbe.h"
#include "engine/runtime/Director.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "hosts/desktop/DesktopHost.h"
#include "game/draw/DrawScene.h"
#include "game/app/GameSharedService.h"
#include "game/scenes/AutoWashCarScene.h"
#include "game/scenes/CleanInTruckScene.h"
#include "game/scenes/DisplayScene.h"
#include "game/scenes/ManualWashCarScene.h"
#include "game/scenes/OilScene.h"
#include "game/scenes/OrnamentCarScene.h"
#include "game/scenes/RefuelScene.h"
#include "game/scenes/TW_OilTipLayer.h"
#include "game/sprites/KXTouchableSprite.h"
#include "game/support/SHIdleHint.h"
#include "game/support/SHPopLayer.h"
#include "game/support/SHScrollView.h"
#include "hosts/desktop/driver/Looks.h"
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
    // knows where its banner is (or, banner false, shows none, as the web page and desktop do).
    void start(const Shape& shape, const std::string& station, bool banner = true) {
        DesktopHost::Options o;
        o.interactive = false;
        o.banner = banner;
        m_host = std::make_unique<DesktopHost>(o);
        setHostServices(m_host.get());
        m_fingerBand = 0.1f;  // what a child does here, it does above a phone's gesture bar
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
    // The modal panel open over the screen (null: none): only its own controls must show, and
    // its pixels must show as it is drawn alone.
    std::function<engine::Node*()> modal = nullptr;
    // The car as the station shows it (null: no car here), and whether the station means part of
    // it to be outside the window (driving it through).
    std::function<engine::Node*()> car = nullptr;
    bool carMayLeave = false;
    // The station's own pieces used as a child uses them, the finger kept above the band (null:
    // its controls' reach says enough); it checks that the work came off.
    std::function<void(carcare::Driver&)> use = nullptr;
    // The piece the idle hint's hand must press and stay on, a child's next touch (null: not
    // looked at here).
    std::function<KXTouchableSprite*()> hinted = nullptr;
    // Parts of the screen a child must see that are not controls (a part of a backdrop picture:
    // the node and its box in world points); nothing drawn after them may lie over them.
    std::function<std::vector<std::pair<engine::Node*, engine::Rect>>()> targets = nullptr;
};

engine::Node* wholeScreen() { return Director::getInstance()->getRunningScene(); }
engine::Node* openPicker() {
    SHScrollView* view = SHScrollView::openPicker();
    EXPECT_NE(view, nullptr) << "the picker is open";
    return view ? view->getParent() : nullptr;
}
engine::Node* stepTip() { return probe::onStage<TW_OilTipLayer>(); }
engine::Node* stepTipPanel() {
    auto* tip = probe::onStage<TW_OilTipLayer>();
    return tip ? tip->getPopLayer() : nullptr;
}
engine::Node* doodleChooser() {
    auto* draw = probe::onStage<VimbleDraw::DrawScene>();
    return draw ? draw->getPopLayer() : nullptr;
}
// The showcase's car on the stage it lends the doodle screen.
engine::Node* doodleCar() {
    auto* draw = probe::onStage<VimbleDraw::DrawScene>();
    engine::Node* stage = draw ? draw->getBackgroundNode() : nullptr;
    engine::Node* layer = stage ? stage->getChildByTag(DisplayScene::kCarLayerTag) : nullptr;
    return layer ? layer->getChildByTag(DisplayScene::kCarNodeTag) : nullptr;
}
engine::Node* washCar() {
    auto* wash = probe::onStage<ManualWashCarScene>();
    return wash ? wash->getCarNode() : nullptr;
}
engine::Node* autoWashCar() {
    auto* wash = probe::onStage<AutoWashCarScene>();
    return wash ? wash->getCarNode() : nullptr;
}
// The arm that reaches the car in each pass of the automatic wash.
KXTouchableSprite* autoWashArm() {
    auto* wash = probe::onStage<AutoWashCarScene>();
    if (!wash) return nullptr;
    return wash->getPhase() == 1 ? wash->getSpongeArm() : wash->getClothArm();
}
engine::Node* decorationCar() {
    auto* decoration = probe::onStage<OrnamentCarScene>();
    return decoration ? decoration->getCarNode() : nullptr;
}
engine::Node* showcaseCar() {
    auto* showcase = probe::onStage<DisplayScene>();
    engine::Node* layer = showcase ? showcase->getCarLayer() : nullptr;
    return layer ? layer->getChildByTag(DisplayScene::kCarNodeTag) : nullptr;
}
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

// The automatic wash's second pass, after the first has driven the car through.
void secondPass(carcare::Driver& driver) {
    auto* first = probe::onStage<AutoWashCarScene>();
    ASSERT_NE(first, nullptr);
    const GameSharedService* state = GameSharedService::getGameInstance();
    for (int i = 0; i < 60 * 14 && state->m_nAutoWashPhase != 2; ++i) driver.step(1);
    ASSERT_EQ(state->m_nAutoWashPhase, 2) << "the first pass ended";
    driver.runSeconds(1);
    ASSERT_NE(probe::onStage<AutoWashCarScene>(), nullptr) << "the second pass began";
}

// The engine bay's radiator, oil tube (with its gauge) and filler cap.
std::vector<std::pair<engine::Node*, engine::Rect>> engineParts() {
    auto* oil = probe::onStage<OilScene>();
    if (!oil) return {};
    auto world = [oil](const engine::Rect& r) {
        const Vec2 a = oil->convertToWorldSpace(r.origin), b = oil->convertToWorldSpace(Vec2(r.maxX(), r.maxY()));
        return engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    };
    return {{oil->getEngineSprite(), world(OilScene::kRadiator)},
            {oil->getEngineSprite(), world(OilScene::kFillerCap)},
            // The gauge once it shows oil.
            {oil->getOilPercent() > 0 ? oil->getOilProgress() : nullptr, carcare::worldBounds(oil->getOilProgress())}};
}

// Both tasks of the oil change done as a child does them: every gear dragged into its place,
// the can touched, then touched again to tip it until the gauge is full. The power button shows.
void changeTheOil(carcare::Driver& driver) {
    auto* oil = probe::onStage<OilScene>();
    ASSERT_NE(oil, nullptr);
    for (int n = 1; n <= 5; ++n) {
        engine::Node* gear = oil->getChiLun(n);
        ASSERT_NE(gear, nullptr);
        // Near its right edge: the touch box of the gear to its left reaches over its left half.
        const Vec2 grip(gear->getContentSize().width / 2 - 4, 0);
        driver.drag(oil->convertToWorldSpace(gear->getPosition() + grip),
                    oil->convertToWorldSpace(OilScene::chiLunTarget(n) + grip), 0.2);
        driver.runSeconds(0.4);
    }
    ASSERT_EQ(oil->getChiLunPlaced(), 5) << "every gear in its place";
    ASSERT_NE(oil->getOilCan(), nullptr);
    driver.tap(probe::centre(oil->getOilCan()));
    driver.runSeconds(0.5);
    ASSERT_NE(oil->getOilPourSprite(), nullptr);
    driver.tap(probe::centre(oil->getOilPourSprite()));
    for (int i = 0; i < 60 * 12 && oil->getOilPourSprite(); ++i) driver.step(1);
    ASSERT_TRUE(oil->getPowerItem()->isVisible()) << "the power button came";
    driver.runSeconds(0.5);
}

// The automatic wash's car driven in to the middle of the wash.
void driveIn(carcare::Driver& driver) { driver.runSeconds(4); }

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

// The interior's rubbish as a child meets it: every piece lies whole on the window and clear of
// the parked vacuum and the cloth at rest, and every piece is sucked up with the vacuum held by its canister (not by
// the nozzle it sucks with) and the finger kept out of the bottom tenth.
void suckEveryPiece(carcare::Driver& driver) {
    auto* interior = probe::onStage<CleanInTruckScene>();
    ASSERT_NE(interior, nullptr);
    KXTouchableSprite* vacuum = interior->getVacuum();
    ASSERT_NE(vacuum, nullptr);
    engine::Node* scene = Director::getInstance()->getRunningScene();
    const carcare::Picture screen = carcare::drawInWindow(scene, driver.windowInPoints());
    const auto& rubbish = interior->getRubbish();
    for (std::size_t i = 0; i < rubbish.size(); ++i) {
        SCOPED_TRACE("rubbish " + std::to_string(i));
        const carcare::Shown shown = carcare::shownPixels(scene, screen, rubbish[i].get());
        EXPECT_EQ(shown.outside, 0) << "of its pixels cut off by the window's edge";
        const engine::Rect both = carcare::drawnBounds(rubbish[i].get());
        EXPECT_EQ(carcare::sharedPixels(scene, rubbish[i].get(), vacuum, both), 0) << "points of it under the parked vacuum";
        EXPECT_EQ(carcare::sharedPixels(scene, rubbish[i].get(), interior->getCloth(), both), 0) << "points of it under the cloth at rest";
    }
    // One hold, the nozzle taken to each piece in turn; a finger aimed into the band stops on its edge.
    const float lowest = driver.fingerArea().minY();
    Vec2 finger = interior->vacuumGrip();
    ASSERT_TRUE(driver.down(finger));
    driver.step(1);
    for (const auto& item : rubbish) {
        if (interior->isSucked(item.get())) continue;
        const Vec2 nozzle = vacuum->convertToWorldSpace(vacuum->getAnchorPointInPoints());
        const Vec2 aim = finger + (item->getParent()->convertToWorldSpace(item->getPosition()) - nozzle);
        for (int k = 1; k <= 8; ++k) {
            driver.move(finger + (aim - finger) * (float(k) / 8));
            driver.step(1);
        }
        finger = Vec2(aim.x, std::max(aim.y, lowest));
    }
    driver.up(finger);
    driver.step(1);
    std::string left;
    for (std::size_t i = 0; i < rubbish.size(); ++i)
        if (!interior->isSucked(rubbish[i].get())) left += " " + std::to_string(i);
    EXPECT_EQ(left, "") << "pieces of rubbish the nozzle did not reach";
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"start", "start", nullptr, wholeScreen},
        {"select", "select", nullptr, wholeScreen},
        {"refuel", "refuel", nullptr},
        {"steptip", "refuel", fillTheTank, stepTip, stepTipPanel},
        {"wash", "wash", nullptr, washToolBar, nullptr, washCar},
        {"watergun", "wash", pickTheWaterGun, washToolBar, nullptr, washCar},
        {"interior", "interior", nullptr, wholeScreen, nullptr, nullptr, false, suckEveryPiece},
        {"oil", "oil", nullptr, nullptr, nullptr, nullptr, false, nullptr, nullptr, engineParts},
        {"oildone", "oil", changeTheOil, nullptr, nullptr, nullptr, false, nullptr, nullptr, engineParts},
        {"autowash", "autowash", driveIn, wholeScreen, nullptr, autoWashCar, true, nullptr, autoWashArm},
        {"autowash2", "autowash", [](carcare::Driver& d) { secondPass(d), driveIn(d); }, wholeScreen, nullptr, autoWashCar, true, nullptr,
         autoWashArm},
        {"decorate", "decorate", nullptr, decorationToolBar, nullptr, decorationCar},
        {"colours", "decorate", [](carcare::Driver& d) { openDecorationPicker(d, 1); }, openPicker, openPicker},
        {"patterns", "decorate", [](carcare::Driver& d) { openDecorationPicker(d, 2); }, openPicker, openPicker},
        {"stickers", "decorate", [](carcare::Driver& d) { openDecorationPicker(d, 3); }, openPicker, openPicker},
        {"wheels", "decorate", [](carcare::Driver& d) { openDecorationPicker(d, 4); }, openPicker, openPicker},
        {"showcase", "showcase", nullptr, wholeScreen, nullptr, showcaseCar},
        {"doodle", "doodle", nullptr, wholeScreen, nullptr, doodleCar},
        {"pens", "doodle", [](carcare::Driver& d) { openDoodleChooser(d, true); }, wholeScreen, doodleChooser},
        {"stamps", "doodle", [](carcare::Driver& d) { openDoodleChooser(d, false); }, wholeScreen, doodleChooser},
    };
    return all;
}

// Cases whose dragged pieces meet the window's frame by design: the automatic wash's sponge arms
// stand on the floor rail and hang from the top.
const std::set<std::string> kFramedPieces = {"autowash", "autowash2"};

class StationShapeTest : public ShapeTest, public ::testing::WithParamInterface<Case> {
protected:
    // A car that drives in is looked at where it stops.
    void settle(const engine::Node* car) {
        if (!car) return;
        engine::Rect was = carcare::worldBounds(car);
        for (int still = 0, frames = 0; still < 10 && frames < 6 * 60; ++frames) {
            m_driver->step(1);
            const engine::Rect now = carcare::worldBounds(car);
            still = now.origin == was.origin ? still + 1 : 0;
            was = now;
        }
    }

    // What a person sees and reaches on the settled screen. `open` names the looks whose
    // faults are still open at this station (see kOpen).
    void look(const Case& c, const std::string& open) {
        const auto held = [&](const char* check) { return open.find(check) == std::string::npos; };
        engine::Node* scene = Director::getInstance()->getRunningScene();
        const engine::Rect window = m_driver->windowInPoints();
        if (c.car && !c.carMayLeave) settle(c.car());
        // The idle hint's hand points at a piece on purpose; it covers nothing.
        std::vector<engine::Node*> hint;
        probe::forEach(scene, [&](engine::Node* n) {
            if (dynamic_cast<SHIdleHint*>(n)) hint.push_back(n);
        });
        const carcare::Picture screen = carcare::drawInWindow(scene, window, nullptr, hint);
        if (c.car && held("car")) {
            const engine::Node* car = c.car();
            ASSERT_NE(car, nullptr) << "the station shows a car";
            // Tools at work over the car, effects and the child's drawing are set aside: the car
            // itself must show.
            std::vector<engine::Node*> aside = hint;
            probe::forEach(scene, [&](engine::Node* n) {
                if (dynamic_cast<KXTouchableSprite*>(n) || dynamic_cast<engine::ParticleSystem*>(n) ||
                    dynamic_cast<VimbleDraw::DrawPenCanvas*>(n))
                    aside.push_back(n);
            });
            const carcare::Picture bare = carcare::drawInWindow(scene, window, nullptr, aside);
            const carcare::Shown shown = carcare::shownPixels(scene, bare, car, aside);
            EXPECT_GE(shown.fraction(), 0.95f) << "of the car's own pixels show (" << shown.seen << " of " << shown.own << ")";
            if (!c.carMayLeave) EXPECT_EQ(shown.outside, 0) << "of the car's pixels lie outside the window";
        }
        engine::Node* modal = c.modal ? c.modal() : nullptr;
        if (modal && held("panel")) {
            const carcare::Shown shown = carcare::shownPixels(scene, screen, modal);
            EXPECT_GE(shown.fraction(), 0.99f) << "of the panel's pixels show as it is drawn alone (" << shown.seen << " of "
                                               << shown.own << ")";
        }
        if (c.targets && held("target"))
            for (const auto& [node, part] : c.targets()) {
                if (!node) continue;
                const carcare::Shown shown = carcare::shownPixels(scene, screen, node, {}, part);
                EXPECT_GE(shown.fraction(), 0.99f) << "of a part the child must see shows (" << shown.seen << " of "
                                                   << shown.own << " at " << part.minX() << "," << part.minY() << ")";
            }
        engine::Node* controls = modal ? modal : scene;
        if (held("edge") && !kFramedPieces.count(c.name))
            for (const carcare::ControlFault& f : carcare::edgeTouchingPieces(controls, window, 3)) ADD_FAILURE() << f.describe();
        // A panel's buttons against each other and against the screen's showing dimmed beneath.
        if (held("overlap"))
            for (const carcare::ControlFault& f : carcare::overlappingControls(scene, 4, modal)) ADD_FAILURE() << f.describe();
        if (held("cover"))
            for (const carcare::ControlFault& f : carcare::coveredControls(scene, screen, 0.9f, modal)) ADD_FAILURE() << f.describe();
        if (held("reach"))
            for (const carcare::ControlFault& f : carcare::unreachableControls(controls, window, 0.1f))
                ADD_FAILURE() << f.describe();
        if (c.use && held("use")) c.use(*m_driver);
    }

};

// Looks whose faults are still open, by case (car: the car shows whole; panel: nothing covers
// the modal panel; target: nothing covers a part the child must see; edge: a piece the child
// drags presses against the window's edge or is cut by it; overlap: controls overlap; cover: a
// control lies under another piece; reach: a control is out of reach above the bottom tenth;
// use: the station's pieces cannot all be used with the finger above it). A look is left out where its fault
// is open, and comes back in when the fix lands.
const std::map<std::string, std::string> kOpen = {
};

TEST_P(StationShapeTest, FillsTheWindowAndKeepsItsControlsInsideAndClearOfTheBanner) {
    const Case& c = GetParam();
    const char* shots = std::getenv("SHAPE_SHOTS");  // a directory for a picture of each shape
    // The stations that keep a band for the banner are looked at again on a host that shows
    // none (the web page, the desktop), where their pieces take its room.
    const bool keepsABand = std::string(c.station) == "autowash" || std::string(c.station) == "doodle";
    for (const bool banner : {true, false}) {
        if (!banner && !keepsABand) continue;
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(c.name) + " at " + shape.name + (banner ? "" : " with no banner"));
            start(shape, c.station, banner);
            if (c.act) c.act(*m_driver);
            m_driver->step(1);
            if (shots)
                m_driver->screenshot(std::string(shots) + "/" + c.name + "_" + shape.name + (banner ? "" : "_nobanner") +
                                     ".png");
            EXPECT_EQ(bareWindowPixels(), 0) << "pixels of bare window";
            for (const std::string& f : faults(shape)) ADD_FAILURE() << f;
            if (c.fingerSized)
                if (engine::Node* part = c.fingerSized())
                    for (const carcare::ControlFault& f : carcare::smallControls(part, 44)) ADD_FAILURE() << f.describe();
            look(c, kOpen.count(c.name) ? kOpen.at(c.name) : "");
            if (c.hinted)
                for (const std::string& miss : probe::hintMisses(*m_driver, c.hinted)) ADD_FAILURE() << miss;
            TearDown();
        }
    }
}

// The window turns from a 3:2 phone's to a 4:3 tablet's: the gesture band grows in the
// interior's points, and the seat rubbish laid out again is still all in reach.
TEST_F(ShapeTest, TheInteriorLaidOutAgainKeepsItsRubbishInReach) {
    start(kShapes[0], "interior");
    ASSERT_TRUE(m_driver->resize(kShapes[1].width, kShapes[1].height));
    m_driver->step(1);
    suckEveryPiece(*m_driver);
}

// Where the host shows no banner, the band kept for it at the window's top is the station's: the
// doodle screen's top bar and the automatic wash's spray head move up into it. With a banner, the
// doodle screen's band beside it shows the screen's own art, never a grey stand-in.
TEST_F(ShapeTest, WithNoBannerTheBandAtTheTopIsTheStationsOwn) {
    const Shape& wide = kShapes[5];
    struct Top {
        const char* station;
        std::function<engine::Node*()> piece;
    };
    const Top tops[] = {
        {"doodle", [] { auto* d = probe::onStage<VimbleDraw::DrawScene>(); return d ? static_cast<engine::Node*>(d->getDrawTopBar()) : nullptr; }},
        {"autowash", [] { auto* w = probe::onStage<AutoWashCarScene>(); return w ? static_cast<engine::Node*>(w->getSprayHead()) : nullptr; }},
    };
    for (const Top& t : tops) {
        float top[2] = {0, 0};
        int grey[2] = {0, 0};
        for (const bool banner : {true, false}) {
            SCOPED_TRACE(std::string(t.station) + (banner ? " with the banner" : " with no banner"));
            start(wide, t.station, banner);
            engine::Node* piece = t.piece();
            ASSERT_NE(piece, nullptr);
            top[banner] = carcare::worldBounds(piece).maxY();
            // The grey stand-in band: the window's top row of pixels all one mid grey.
            const std::vector<uint8_t> px = m_driver->readWindow();
            for (int x = 0; x < wide.width; ++x) {
                const uint8_t* p = &px[std::size_t(x) * 4];
                grey[banner] += p[0] == 128 && p[1] == 128 && p[2] == 128;
            }
            TearDown();
        }
        const float height = float(wide.height) * 480.0f / float(wide.width);
        SCOPED_TRACE(t.station);
        EXPECT_LE(top[1], height - 50 + 1e-3f) << "with a banner, under its band";
        EXPECT_GT(top[0], height - 50 + 10) << "with none, up in the band";
        EXPECT_LE(top[0], height + 1e-3f) << "inside the window";
        if (std::string(t.station) == "doodle") {
            EXPECT_EQ(grey[1], 0) << "grey beside the banner";
            EXPECT_EQ(grey[0], 0) << "grey with no banner";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stations, StationShapeTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
