// What the driver's node queries see: the node a script command aims at, and the controls a
// child cannot fully see or reach. Built on a small scene of menus, a clipping scroll view,
// hidden and disabled items, and a banner rectangle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Touch.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "hosts/desktop/driver/Driver.h"
#include "hosts/desktop/driver/SceneQuery.h"
#include "hosts/desktop/driver/Script.h"

namespace {
using namespace engine;
namespace fs = std::filesystem;

// A 20 × 20 picture; its file name is what the queries know it by.
std::string writePicture(const fs::path& dir, const std::string& name) {
    Image image;
    image.initWithRawData(20, 20, std::vector<uint8_t>(20 * 20 * 4, 200));
    const fs::path path = dir / name;
    image.saveToPng(path.string(), true);
    return path.string();
}

class SceneQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Test cases may run side by side, each in its own process.
        m_dir = fs::path(testing::TempDir()) / ("carcare_scene_query_" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_item = writePicture(m_dir, "item.png");
        m_mark = writePicture(m_dir, "mark.png");
        m_art = writePicture(m_dir, "art.png");
        carcare::DriverOptions o;
        o.width = 480;
        o.height = 320;
        o.surfaceCreated = [this](int w, int h) {
            Director* d = Director::getInstance();
            d->setFrameSize(Size(float(w), float(h)));
            d->setDesignResolutionSize(240, 160, ResolutionPolicy::NoBorder);
            d->runWithScene(build());
        };
        m_driver = std::make_unique<carcare::Driver>(o);
        ASSERT_TRUE(m_driver->start());
        m_driver->step(1);
    }
    void TearDown() override {
        m_driver.reset();
        fs::remove_all(m_dir);
    }

    MenuItem* item(const std::string& name, Vec2 at, int tag) {
        MenuItem* it = MenuItemImage::create(m_item, m_item, [this, name](Ref*) { m_pressed.push_back(name); });
        it->setPosition(at);
        it->setTag(tag);
        m_items[name] = it;
        return it;
    }

    Scene* build() {
        Scene* scene = Scene::create();
        // A full-screen touch layer is the surface, not a control.
        Layer* surface = Layer::create();
        surface->setTouchEnabled(true);
        scene->addChild(surface);

        Menu* menu = Menu::createWithItems({item("inside", {50, 50}, 1), item("edge", {235, 80}, 2),
                                            item("banner", {120, 150}, 3), item("disabled", {-5, 80}, 4),
                                            item("hidden", {245, 80}, 5)});
        m_items["disabled"]->setEnabled(false);
        m_items["hidden"]->setVisible(false);
        menu->setPosition(0, 0);
        scene->addChild(menu, 1);
        Menu* off = Menu::createWithItems({item("inactive", {-5, 10}, 6)});
        off->setEnabled(false);
        off->setPosition(0, 0);
        scene->addChild(off, 1);

        // A 100 × 40 window at (20, 100) onto a row of items; only the first shows fully.
        ScrollView* view = ScrollView::create(Size(100, 40));
        view->setPosition(20, 100);
        Menu* row = Menu::createWithItems(
            {item("shown", {10, 20}, 7), item("cut", {95, 20}, 8), item("scrolled", {300, 20}, 9)});
        row->setPosition(0, 0);
        view->getContainer()->addChild(row);
        scene->addChild(view, 2);

        // Two marks at one place: the later one in drawing order is on top. A third hides with
        // its parent.
        Sprite* under = Sprite::create(m_mark);
        under->setPosition(200, 30);
        under->setTag(20);
        scene->addChild(under, 3);
        Sprite* over = Sprite::create(m_mark);
        over->setPosition(200, 30);
        over->setTag(21);
        scene->addChild(over, 3);
        Node* hiddenParent = Node::create();
        hiddenParent->setVisible(false);
        scene->addChild(hiddenParent, 4);
        Sprite* hiddenMark = Sprite::create(m_mark);
        hiddenMark->setTag(22);
        hiddenParent->addChild(hiddenMark);
        // A plain picture hanging off the edge is no control.
        Sprite* art = Sprite::create(m_art);
        art->setPosition(240, 0);
        scene->addChild(art, 5);
        m_under = under;
        m_over = over;
        return scene;
    }

    Node* root() const { return Director::getInstance()->getRunningScene(); }

    fs::path m_dir;
    std::string m_item, m_mark, m_art;
    std::unique_ptr<carcare::Driver> m_driver;
    std::map<std::string, MenuItem*> m_items;
    std::vector<std::string> m_pressed;
    Node* m_under = nullptr;
    Node* m_over = nullptr;
};

TEST_F(SceneQueryTest, NamesFindTheTopmostVisibleNode) {
    EXPECT_EQ(carcare::findTopmostNode(root(), "mark.png"), m_over);
    EXPECT_EQ(carcare::findTopmostNode(root(), "#20"), m_under);
    // The normal picture of a menu item is a sprite of that file, inside the item.
    Node* shown = carcare::findTopmostNode(root(), "#7");
    EXPECT_EQ(shown, m_items["shown"]);
    EXPECT_NE(dynamic_cast<ScrollView*>(carcare::findTopmostNode(root(), "@engine::ScrollView")), nullptr);
    const char* none[] = {"#22", "#5", "#9", "nothing.png", "#", "#1x", "", "@engine::Nothing", "@"};
    for (const char* selector : none) EXPECT_EQ(carcare::findTopmostNode(root(), selector), nullptr) << selector;
    m_over->setVisible(false);
    EXPECT_EQ(carcare::findTopmostNode(root(), "mark.png"), m_under);
}

TEST_F(SceneQueryTest, MisplacedControlsAreThoseCutByTheWindowOrUnderTheBanner) {
    const Rect window(0, 0, 240, 160);
    const Rect banner(60, 140, 120, 20);
    std::set<std::string> found;
    for (const carcare::ControlFault& f : carcare::misplacedControls(root(), window, banner))
        for (const auto& [name, it] : m_items)
            if (f.node == it) found.insert(name + ": " + f.problem);
    EXPECT_EQ(found, (std::set<std::string>{"edge: outside the window", "banner: under the banner"}));

    // No banner: only the edge; a window that cuts the scroll view flags what shows of it.
    EXPECT_EQ(carcare::misplacedControls(root(), window).size(), 1u);
    auto narrow = carcare::misplacedControls(root(), Rect(0, 0, 115, 160));
    ASSERT_EQ(narrow.size(), 3u);  // edge, banner, and the part of "cut" the view shows
    EXPECT_EQ(narrow[1].node, m_items["banner"]);
    EXPECT_EQ(narrow[2].node, m_items["cut"]);
    EXPECT_FLOAT_EQ(narrow[2].bounds.maxX(), 120);  // the view's right edge, not the item's
    EXPECT_NE(narrow[0].describe().find("MenuItemImage item.png #2 at [225.0,70.0 20.0x20.0]: outside the window"),
              std::string::npos)
        << narrow[0].describe();
}

// A picture a finger drags: registered with the touch dispatcher for as long as it lives.
class Grabbable : public Sprite, public TouchDelegate {
public:
    static Grabbable* create(const std::string& file, Vec2 at) {
        auto* g = new Grabbable;
        g->initWithFile(file);
        g->autorelease();
        g->setPosition(at);
        Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(g, 0, true);
        return g;
    }
    ~Grabbable() override { Director::getInstance()->getTouchDispatcher()->removeDelegate(this); }
};

TEST_F(SceneQueryTest, PlayLeavesNoButtonCutAndEveryDraggedThingGrabbable) {
    // 20 x 20 pictures: a dragged one needs 10 points (half) of each axis on the 240 x 160 window.
    struct Case {
        const char* name;
        Vec2 at;
        bool dragged;
        const char* problem;  // "" for none
    };
    const Case cases[] = {
        {"dragged half off the right edge", {240, 80}, true, ""},
        {"dragged more than half off the bottom", {120, -2}, true, "too little left to grab"},
        {"dragged wholly off the top", {120, 200}, true, ""},
        {"button parked wholly off the window", {300, 80}, false, ""},
        {"button cut by the left edge", {5, 120}, false, "outside the window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = nullptr;
        if (c.dragged) {
            node = Grabbable::create(m_mark, c.at);
            root()->addChild(node, 9);
        } else {
            Menu* menu = Menu::createWithItems({item(c.name, c.at, 30)});
            menu->setPosition(0, 0);
            root()->addChild(menu, 9);
            node = menu;
        }
        std::string found;
        for (const carcare::ControlFault& f : carcare::cutControls(root(), Rect(0, 0, 240, 160)))
            if (f.node != m_items["edge"]) found += f.problem;
        EXPECT_EQ(found, c.problem);
        node->removeFromParent();
    }
    // The item the layout table flags for the edge is a fault of play as well.
    EXPECT_EQ(m_driver->cutControls().size(), 1u);
}

TEST_F(SceneQueryTest, TheDriverChecksInFramePixelsAndTapsWhereTheNodeShows) {
    // The banner in frame pixels (two a point), origin bottom-left.
    auto faults = m_driver->misplacedControls(Rect(120, 280, 240, 40));
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[1].problem, "under the banner");
    EXPECT_EQ(m_driver->windowInPoints(), Rect(0, 0, 240, 160));

    EXPECT_TRUE(m_driver->tapNode("#7"));
    // The cut item is tapped on the part the view shows.
    EXPECT_EQ(carcare::touchPoint(m_items["cut"]), Vec2(112.5f, 120));
    EXPECT_FALSE(m_driver->tapNode("#9"));
    EXPECT_EQ(m_pressed, (std::vector<std::string>{"shown"}));
}

TEST_F(SceneQueryTest, AScriptStopsAtANodeItCannotFind) {
    carcare::Script script = carcare::parseScript("tap-node #1\ntap-node #5\nwait 1\ntap-node #7\n");
    ASSERT_TRUE(script.errors.empty());
    const uint64_t before = m_driver->framesDrawn();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(carcare::runScript(*m_driver, script));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("script line 2: no visible node '#5' to tap"), std::string::npos) << err;
    EXPECT_EQ(m_driver->framesDrawn(), before) << "the lines after the missing node did not run";
    EXPECT_EQ(m_pressed, (std::vector<std::string>{"inside"}));

    // drag-node starts on the node and ends at the point given, or where another node shows.
    script = carcare::parseScript("drag-node mark.png 10 10 0.1\ndrag-node #20 onto #7 0.1\n");
    ASSERT_TRUE(script.errors.empty());
    EXPECT_TRUE(carcare::runScript(*m_driver, script));
    EXPECT_EQ(m_driver->framesDrawn(), before + 12);
    script = carcare::parseScript("drag-node #20 onto #9\nwait 1\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(carcare::runScript(*m_driver, script));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("script line 1: no visible node '#9' to drag onto"),
              std::string::npos);
    EXPECT_EQ(m_driver->framesDrawn(), before + 12);
}

// Records where a finger goes, ahead of everything else on the scene.
struct FingerLog : engine::TouchDelegate {
    std::vector<std::pair<char, Vec2>> events;
    bool touchBegan(Touch* t, Event*) override { return events.emplace_back('b', t->getLocation()), true; }
    void touchMoved(Touch* t, Event*) override { events.emplace_back('m', t->getLocation()); }
    void touchEnded(Touch* t, Event*) override { events.emplace_back('e', t->getLocation()); }
};

TEST_F(SceneQueryTest, ScriptsAimByOffsetInTheTargetsPointsRubOverABoxAndWaitForNodes) {
    FingerLog log;
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(&log, -1000, true);
    m_under->setScale(2);  // #20: 40 × 40 about (200, 30)
    auto near = [](Vec2 a, Vec2 b) { return a.distance(b) < 0.01f; };
    auto run = [this](const std::string& text) {
        const carcare::Script script = carcare::parseScript(text);
        EXPECT_TRUE(script.errors.empty()) << text;
        return carcare::runScript(*m_driver, script);
    };

    // The offset is in #20's own points: doubled with it.
    ASSERT_TRUE(run("drag-node #21 onto #20 5 -5 0.1\n"));
    EXPECT_TRUE(near(log.events.front().second, Vec2(200, 30)));
    EXPECT_TRUE(near(log.events.back().second, Vec2(210, 20)));

    // Two passes over #20's box from the top, held by #21's anchor; a box off the window's edge
    // is rubbed only where a finger can be.
    log.events.clear();
    m_over->setAnchorPoint(Vec2(0.25f, 0.75f));  // its anchor, (200, 30), is its tip
    ASSERT_TRUE(run("scrub-node #21 over #20 2 0.5\nscrub-node #21 over art.png 1 0.1\n"));
    std::vector<Vec2> first;
    for (const auto& [kind, p] : log.events) {
        if (kind == 'e') break;
        first.push_back(p);
    }
    ASSERT_EQ(first.size(), 31u);  // the down and one move a frame
    EXPECT_TRUE(near(first.front(), Vec2(200, 30)));
    EXPECT_TRUE(near(first.back(), Vec2(180, 20)));
    float lowest = 1e9f, highest = -1e9f;
    for (const Vec2& p : first) lowest = std::min(lowest, p.y), highest = std::max(highest, p.y);
    EXPECT_FLOAT_EQ(highest, 40);
    EXPECT_FLOAT_EQ(lowest, 20);
    for (const auto& [kind, p] : log.events) {
        EXPECT_LE(p.x, 239.01f);
        EXPECT_GE(p.y, 0.99f);
    }

    // expect-node waits for a node and stops the script when it does not come.
    const uint64_t before = m_driver->framesDrawn();
    EXPECT_TRUE(run("expect-node @engine::ScrollView\n"));
    EXPECT_EQ(m_driver->framesDrawn(), before);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run("expect-node #22 0.1\ntap-node #7\n"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("script line 1: expected a visible node '#22'"),
              std::string::npos);
    EXPECT_EQ(m_driver->framesDrawn(), before + 6) << "waited 0.1 s, then stopped";
    Director::getInstance()->getTouchDispatcher()->removeDelegate(&log);
}

}  // namespace
