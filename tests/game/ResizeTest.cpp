// The window changes shape in the middle of play (a phone turned, split, unfolded; a window
// dragged): on the start screen with the cards up, at car selection and at every station with
// work on it, 3:2 -> 20:9 -> 4:3 -> 16:9 -> 3:2 at one and at three pixels a point. After each
// change the screen holds to the shape table's rules (no bare window, controls inside and clear
// of the banner, 44 points where they hold there, the car drawn, controls clear of each other,
// uncovered and in reach) and the child's work is where it was: every render texture shows the
// same picture in points, the nodes and the shared state are the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "LaunchFixture.h"
#include "Sanitized.h"
#include "StationNodes.h"
#include "StationWork.h"
#include "engine/runtime/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "ScreenProbe.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ParticleSystem.h"
#include "game/draw/DrawScene.h"
#include "game/scenes/AutoWashCarScene.h"
#include "game/scenes/CleanInTruckScene.h"
#include "game/scenes/OilScene.h"
#include "game/scenes/RefuelScene.h"
#include "game/scenes/DisplayScene.h"
#include "game/scenes/ManualWashCarScene.h"
#include "game/scenes/OrnamentCarScene.h"
#include "game/sprites/KXTouchableSprite.h"
#include "game/support/SHIdleHint.h"
#include "game/support/SHScrollView.h"
#include "hosts/desktop/DesktopHost.h"
#include "hosts/desktop/driver/Looks.h"
#include "hosts/desktop/driver/SceneQuery.h"
#include "hosts/desktop/driver/Script.h"

namespace {

// Window sizes of each step at one pixel a point; three times them at three.
struct Step {
    const char* name;
    int width, height;
};
constexpr Step kSteps[] = {{"20x9", 480, 216}, {"4x3", 480, 360}, {"16x9", 480, 270}, {"3x2", 480, 320}};

// A render texture's picture at one sample a point (the mean of its pixels there), whatever its
// density: what the child sees of it.
std::vector<int> inPoints(const engine::RenderTexture* rt) {
    const int s = int(rt->getPixelScale() + 0.5f), w = rt->getPixelsWide() / s, h = rt->getPixelsHigh() / s;
    const std::vector<uint8_t> px = rt->readPixels();
    std::vector<int> out(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int j = 0; j < s; ++j)
                    for (int i = 0; i < s; ++i) sum += px[((std::size_t(y) * s + j) * rt->getPixelsWide() + x * s + i) * 4 + c];
                out[(std::size_t(y) * w + x) * 4 + c] = sum / (s * s);
            }
    return out;
}

// The tree as the game's state has it, without where the window puts things: which nodes,
// their kinds, tags, order and visibility (but a bleed's, larger than the design box both
// ways, which shows only where the window reaches past the box).
void describe(const engine::Node* node, std::string& out) {
    const engine::Size size = node->getContentSize();
    const bool bleed = dynamic_cast<const engine::Sprite*>(node) && size.width > 480 && size.height > 320;
    out += node->className() + "#" + std::to_string(node->getTag()) + (node->isVisible() || bleed ? "" : "-hidden") + "(";
    for (const engine::Node* child : node->getChildren()) describe(child, out);
    out += ")";
}

struct Work {
    std::vector<std::vector<int>> textures;
    std::string tree;
    int washPhase = 0, car = 0, series = 0;
    engine::Node* carNode = nullptr;
};

void collect(engine::Node* node, std::vector<std::vector<int>>& out) {
    if (auto* rt = dynamic_cast<engine::RenderTexture*>(node)) out.push_back(inPoints(rt));
    for (engine::Node* child : node->getChildren()) collect(child, out);
}

// Points whose picture differs by more than resampling gives.
std::size_t changedPoints(const std::vector<int>& a, const std::vector<int>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            if (std::abs(a[i + c] - b[i + c]) > 40) {
                ++n;
                break;
            }
    return n;
}

// Checks left out where a station places pieces of its own from the window and does not yet
// place them again (bare: its own background pictures; controls: its choosers), by station.
const std::map<std::string, std::string> kOpen = {};

// What the shape table asks of each station beyond the window's rules: where controls must be
// 44 points (null: not there), the car that must show, and the looks still open there.
struct Looks {
    engine::Node* (*fingerSized)() = nullptr;
    engine::Node* (*car)() = nullptr;
    bool carMayLeave = false;
    const char* open = "";
};
// The shape table's cases and open looks for the stations as the work leaves them.
const std::map<std::string, Looks> kLooks = {
    // The series cards overlap their neighbours by 5 points: they are drawn as a fanned row.
    {"start", {probe::wholeScreen, nullptr, false, "overlap"}},
    {"select", {probe::wholeScreen}},
    {"wash", {probe::washToolBar, probe::washCar}},
    {"interior", {probe::wholeScreen}},
    {"autowash", {probe::wholeScreen, probe::autoWashCar, true}},
    {"decorate", {probe::decorationToolBar, probe::decorationCar}},
    {"showcase", {probe::wholeScreen, probe::showcaseCar}},
    {"doodle", {probe::wholeScreen, probe::doodleCar}},
};

// What a person sees and reaches after the change: the car's own pixels show, no two controls
// overlap, none lies under another piece, each has 44 points above the bottom tenth.
void lookAsAPerson(const Looks& looks, const engine::Rect& window) {
    const std::string open = looks.open;
    const auto held = [&](const char* check) { return open.find(check) == std::string::npos; };
    engine::Node* scene = engine::Director::getInstance()->getRunningScene();
    std::vector<engine::Node*> hint, aside;
    probe::forEach(scene, [&](engine::Node* n) {
        if (dynamic_cast<SHIdleHint*>(n)) hint.push_back(n), aside.push_back(n);
        // Tools, effects and the child's drawing over the car: the car itself must show.
        else if (dynamic_cast<KXTouchableSprite*>(n) || dynamic_cast<engine::ParticleSystem*>(n) ||
                 dynamic_cast<VimbleDraw::DrawPenCanvas*>(n))
            aside.push_back(n);
    });
    if (looks.car && held("car")) {
        const engine::Node* car = looks.car();
        ASSERT_NE(car, nullptr) << "the station shows a car";
        const carcare::Picture bare = carcare::drawInWindow(scene, window, nullptr, aside);
        const carcare::Shown shown = carcare::shownPixels(scene, bare, car, aside);
        EXPECT_GE(shown.fraction(), 0.95f) << "of the car's own pixels show (" << shown.seen << " of " << shown.own << ")";
        if (!looks.carMayLeave) { EXPECT_EQ(shown.outside, 0) << "of the car's pixels lie outside the window"; }
    }
    if (held("overlap"))
        for (const carcare::ControlFault& f : carcare::overlappingControls(scene)) ADD_FAILURE() << f.describe();
    if (held("cover")) {
        const carcare::Picture screen = carcare::drawInWindow(scene, window, nullptr, hint);
        for (const carcare::ControlFault& f : carcare::coveredControls(scene, screen, 0.9f)) ADD_FAILURE() << f.describe();
    }
    if (held("reach"))
        for (const carcare::ControlFault& f : carcare::unreachableControls(scene, window, 0.1f)) ADD_FAILURE() << f.describe();
}

class ResizeTest : public LaunchFixture, public ::testing::WithParamInterface<std::tuple<StationWork, int>> {
protected:
    void TearDown() override {
        LaunchFixture::TearDown();
        m_host.reset();
    }

    Work work() {
        engine::Director* d = engine::Director::getInstance();
        d->pause();
        m_driver->step(1);
        d->resume();
        Work w;
        collect(d->getRunningScene(), w.textures);
        describe(d->getRunningScene(), w.tree);
        GameSharedService* state = GameSharedService::getGameInstance();
        w.washPhase = state->m_nAutoWashPhase;
        w.car = state->m_nSelectedCar;
        w.series = state->m_nCarSeries;
        w.carNode = state->m_pCarNode.get();
        return w;
    }

    int bareWindowPixels() {
        const std::vector<uint8_t> px = m_driver->readWindow();
        int bare = 0;
        for (std::size_t i = 0; i + 3 < px.size(); i += 4) bare += px[i] == 255 && px[i + 1] == 0 && px[i + 2] == 255;
        return bare;
    }

    std::unique_ptr<DesktopHost> m_host;
};

TEST_P(ResizeTest, EveryChangeOfShapeLaysTheStationOutAgainWithTheChildsWorkWhereItWas) {
    const auto [station, density] = GetParam();
    if (kSanitized && density > 1) GTEST_SKIP() << "three pixels a point: release build only";
    DesktopHost::Options o;
    o.interactive = false;
    m_host = std::make_unique<DesktopHost>(o);
    setHostServices(m_host.get());
    launch(480 * density, 320 * density, station.station);
    engine::Director::getInstance()->setClearColor({1, 0, 1, 1});
    m_driver->runSeconds(1);
    const carcare::Script script = carcare::parseScript(station.script);
    ASSERT_TRUE(script.errors.empty());
    ASSERT_TRUE(carcare::runScript(*m_driver, script)) << "the work could not be done";
    m_driver->runSeconds(0.2);
    const Work before = work();

    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        const int w = step.width * density, h = step.height * density;
        ASSERT_TRUE(m_driver->resize(w, h));
        const Work after = work();
        const std::string open = kOpen.count(station.station) ? kOpen.at(station.station) : "";
        if (open.find("bare") == std::string::npos) { EXPECT_EQ(bareWindowPixels(), 0) << "pixels of bare window"; }
        const engine::Rect banner = m_host->isBannerShown() ? m_host->bannerRect(w, h) : engine::Rect();
        if (open.find("controls") == std::string::npos)
            for (const carcare::ControlFault& f : m_driver->misplacedControls(banner)) ADD_FAILURE() << f.describe();
        if (kLooks.count(station.station)) {
            const Looks& looks = kLooks.at(station.station);
            if (looks.fingerSized && open.find("controls") == std::string::npos)
                if (engine::Node* part = looks.fingerSized())
                    for (const carcare::ControlFault& f : carcare::smallControls(part, 44)) ADD_FAILURE() << f.describe();
            lookAsAPerson(looks, m_driver->windowInPoints());
        }
        ASSERT_EQ(after.textures.size(), before.textures.size());
        for (std::size_t i = 0; i < before.textures.size(); ++i) {
            ASSERT_EQ(after.textures[i].size(), before.textures[i].size()) << "render texture " << i << " in points";
            EXPECT_LE(changedPoints(before.textures[i], after.textures[i]), before.textures[i].size() / 4 / 200)
                << "render texture " << i << " lost its picture";
        }
        EXPECT_EQ(after.tree, before.tree) << "nodes came or went";
        EXPECT_EQ(after.washPhase, before.washPhase);
        EXPECT_EQ(after.car, before.car);
        EXPECT_EQ(after.series, before.series);
        EXPECT_EQ(after.carNode, before.carNode);
    }
}

class ResizeMomentTest : public LaunchFixture {};

// A finger on the nozzle when the window turns: the drag ends as if the child let go (the
// nozzle goes home), and that finger's later moves take nothing with them.
TEST_F(ResizeMomentTest, AChangeWhileAFingerIsDownEndsThatTouchAsCancelled) {
    launch(480, 320, "refuel");
    m_driver->runSeconds(1);
    auto* refuel = probe::onStage<RefuelScene>();
    ASSERT_NE(refuel, nullptr);
    engine::Node* nozzle = refuel->getNozzle();
    const engine::Vec2 home = nozzle->getPosition();
    const engine::Vec2 grab = probe::centre(nozzle);
    ASSERT_TRUE(m_driver->down(grab));
    for (int i = 1; i <= 10; ++i) {
        m_driver->move(grab + engine::Vec2(4.f * i, -3.f * i));
        m_driver->step(1);
    }
    ASSERT_GT(nozzle->getPosition().distance(home), 20) << "the nozzle was taken along";
    ASSERT_TRUE(m_driver->resize(720, 324));
    EXPECT_FALSE(m_driver->isFingerDown(1)) << "the touch ended";
    m_driver->runSeconds(0.5);
    EXPECT_LT(nozzle->getPosition().distance(home), 0.5f) << "the nozzle went home";
    m_driver->move(grab + engine::Vec2(80, -60));
    m_driver->step(2);
    EXPECT_LT(nozzle->getPosition().distance(home), 0.5f) << "a move after the change took the nozzle";
}

// The window turns while the interior fades into the oil change: the oil change comes laid out
// for the new window, as a fresh start at that size places it.
TEST_F(ResizeMomentTest, AChangeDuringATransitionLandsInTheSceneThatComesNext) {
    launch(480, 320, "interior");
    m_driver->runSeconds(1);
    auto* interior = probe::onStage<CleanInTruckScene>();
    ASSERT_NE(interior, nullptr);
    m_driver->tap(probe::centre(interior->getNextItem()));
    m_driver->runSeconds(0.25);  // the way out waits 0.1 s, the fade takes 0.3 s
    ASSERT_NE(engine::Director::getInstance()->getRunningScene(), nullptr);
    ASSERT_EQ(probe::onStage<OilScene>(), nullptr) << "the fade is still under way";
    ASSERT_TRUE(m_driver->resize(720, 324));
    m_driver->runSeconds(1);
    auto* oil = probe::onStage<OilScene>();
    ASSERT_NE(oil, nullptr) << "the oil change came";
    for (const carcare::ControlFault& f : m_driver->misplacedControls()) ADD_FAILURE() << f.describe();
    const engine::Vec2 at = oil->getPosition();
    const float scale = oil->getScale();
    TearDown();
    launch(720, 324, "oil");
    m_driver->runSeconds(1);
    auto* fresh = probe::onStage<OilScene>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FLOAT_EQ(scale, fresh->getScale());
    EXPECT_LT(at.distance(fresh->getPosition()), 0.01f);
}

// The colour picker open and scrolled a little at the decoration when the window turns: it stays
// open, the same picker, and its panel is placed for the new window (inside it, its buttons 44
// points, no row cut by the view's edge, each in reach above the bottom tenth, none over
// another; scrolled, its rows pass over the dimmed tool bar as a list does, and the shape table
// holds the picker at rest clear of it).
TEST_F(ResizeMomentTest, AnOpenPickerStaysOpenAndFollowsTheWindow) {
    launch(480, 320, "decorate");
    m_driver->runSeconds(1);
    auto* decoration = probe::onStage<OrnamentCarScene>();
    ASSERT_NE(decoration, nullptr);
    m_driver->tap(probe::centre(decoration->getToolItem(1)));
    m_driver->runSeconds(1);
    SHScrollView* picker = SHScrollView::openPicker();
    ASSERT_NE(picker, nullptr) << "the picker opened";
    m_driver->drag(engine::Vec2(20, 100), engine::Vec2(20, 200), 0.5);
    m_driver->runSeconds(1);
    const float scrolled = picker->getContentOffset().y;
    ASSERT_GT(scrolled, picker->getViewSize().height - picker->getContainer()->getContentSize().height + 50);
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(m_driver->resize(step.width, step.height));
        m_driver->step(1);
        EXPECT_EQ(SHScrollView::openPicker(), picker) << "the same picker is open";
        EXPECT_GT(picker->getContentOffset().y, picker->getViewSize().height - picker->getContainer()->getContentSize().height + 50)
            << "still scrolled";
        engine::Node* panel = picker->getParent();
        for (const carcare::ControlFault& f : m_driver->misplacedControls()) ADD_FAILURE() << f.describe();
        for (const carcare::ControlFault& f : carcare::smallControls(panel, 44)) ADD_FAILURE() << f.describe();
        for (const carcare::ControlFault& f : carcare::unreachableControls(panel, m_driver->windowInPoints()))
            ADD_FAILURE() << f.describe();
        for (const carcare::ControlFault& f : carcare::overlappingControls(panel)) ADD_FAILURE() << f.describe();
    }
}

// Every picture that shows, in drawing order, with where it stands in the window.
struct Placed {
    std::string where;  // its name and box, for the message
    engine::Rect box;
};
void placedPictures(const engine::Node* node, std::vector<Placed>& out) {
    if (!node->isVisible()) return;
    if (dynamic_cast<const engine::Sprite*>(node)) {
        const engine::Rect box = carcare::worldBounds(node);
        out.push_back({carcare::ControlFault{node, box, "shown"}.describe(), box});
    }
    for (const engine::Node* child : node->getChildren()) placedPictures(child, out);
}
std::vector<Placed> placedPictures() {
    std::vector<Placed> out;
    placedPictures(engine::Director::getInstance()->getRunningScene(), out);
    return out;
}
bool sameBox(const engine::Rect& a, const engine::Rect& b) {
    return std::abs(a.minX() - b.minX()) < 0.05f && std::abs(a.minY() - b.minY()) < 0.05f &&
           std::abs(a.size.width - b.size.width) < 0.05f && std::abs(a.size.height - b.size.height) < 0.05f;
}

// The start screen (before play and with the cards up) and car selection, after each change,
// stand as a fresh start at the new size puts them, at the same moment of their clocks: the
// floor under the window's middle from edge to edge, the title, play, the cards, the corner
// buttons, the carousel and its arrows.
TEST_F(ResizeMomentTest, TheFirstScreensAfterAChangeStandAsAFreshStartThere) {
    std::vector<StationWork> screens{{"start", ""}};
    screens.insert(screens.end(), std::begin(kFirstScreensWork), std::end(kFirstScreensWork));
    for (const StationWork& screen : screens) {
        SCOPED_TRACE(std::string(screen.station) + (*screen.script ? " after " + std::string(screen.script) : ""));
        const carcare::Script script = carcare::parseScript(screen.script);
        launch(480, 320, screen.station);
        m_driver->runSeconds(1);
        ASSERT_TRUE(carcare::runScript(*m_driver, script));
        std::vector<std::vector<Placed>> changed;
        std::vector<uint64_t> at;
        for (const Step& step : kSteps) {
            ASSERT_TRUE(m_driver->resize(step.width, step.height));
            m_driver->runSeconds(0.2);
            changed.push_back(placedPictures());
            at.push_back(engine::Director::getInstance()->getTotalFrames());
        }
        TearDown();
        for (std::size_t i = 0; i < std::size(kSteps); ++i) {
            SCOPED_TRACE(kSteps[i].name);
            launch(kSteps[i].width, kSteps[i].height, screen.station);
            m_driver->runSeconds(1);
            ASSERT_TRUE(carcare::runScript(*m_driver, script));
            while (engine::Director::getInstance()->getTotalFrames() < at[i]) m_driver->step(1);
            const std::vector<Placed> fresh = placedPictures();
            ASSERT_EQ(changed[i].size(), fresh.size()) << "pictures shown";
            for (std::size_t k = 0; k < fresh.size(); ++k)
                EXPECT_TRUE(sameBox(changed[i][k].box, fresh[k].box))
                    << changed[i][k].where << " after the change; a fresh start: " << fresh[k].where;
            TearDown();
        }
    }
}

// The start screen with the cards up, car selection a page on, and every later station.
std::vector<StationWork> stations() {
    std::vector<StationWork> out(std::begin(kFirstScreensWork), std::end(kFirstScreensWork));
    out.insert(out.end(), std::begin(kStationWork), std::end(kStationWork));
    return out;
}

INSTANTIATE_TEST_SUITE_P(Stations, ResizeTest, ::testing::Combine(::testing::ValuesIn(stations()), ::testing::Values(1, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<StationWork, int>>& info) {
                             return std::string(std::get<0>(info.param).station) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "px";
                         });

}  // namespace
