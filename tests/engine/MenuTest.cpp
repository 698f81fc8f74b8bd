/*
 * Drives menus through simulated touches on a running scene and counts which item callbacks fire.
 * Each test builds items from plain white boxes, stages them in a menu and sends presses, moves
 * and releases at screen points. The tests cover hit areas, dragging, touch priority and handover,
 * layout, and the state an item shows before and after its callback. Loops that stage a menu per
 * case remove it and run a frame before the next one, so that an old menu cannot take the next
 * touch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

class MenuTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_scene = runScene();
    }

    // Makes an opaque white sprite of w x h pixels. The texture is autoreleased, so the helper
    // keeps no ownership and a caller that wants the sprite to last must put it in an item or
    // node.
    static Sprite* box(int w, int h) {
        Image image;
        image.initWithRawData(w, h, std::vector<uint8_t>(std::size_t(w) * h * 4, 255));
        auto* texture = new Texture2D();
        texture->initWithImage(&image);
        texture->autorelease();
        return Sprite::createWithTexture(texture);
    }
    // A 40 × 30 item centred at p that counts its activations.
    MenuItemSprite* item(Vec2 p, int* hits) {
        // The callback keeps the raw counter pointer, so the counter must outlive any touch that
        // can reach the item. Normal and selected pictures are two separate sprites because the
        // item shows one and hides the other.
        MenuItemSprite* it = MenuItemSprite::create(box(40, 30), box(40, 30), [hits](Ref*) { ++*hits; });
        it->setPosition(p);
        return it;
    }
    // A menu at the origin on stage, so item positions are screen points.
    Menu* stagedMenu(std::vector<MenuItem*> items, Node* parent = nullptr) {
        Menu* menu = Menu::createWithArray(items);
        // A new menu sits at the screen centre, (240, 160), and would shift every item by that
        // much.
        menu->setPosition(0, 0);
        (parent ? parent : m_scene)->addChild(menu);
        return menu;
    }

    Scene* m_scene = nullptr;
};

TEST_F(MenuTest, TapActivatesExactlyOnce) {
    int hits = 0;
    stagedMenu({item(Vec2(100, 100), &hits)});
    tap(Vec2(110, 105));
    EXPECT_EQ(hits, 1);
    tap(Vec2(300, 300));
    EXPECT_EQ(hits, 1) << "a tap beside the item";
}

// A picture smaller than a fingertip is pressed inside a 44-point box about its centre, measured
// on screen; a neighbour's picture under the finger still wins.
TEST_F(MenuTest, SmallItemsArePressedInsideAFortyFourPointBox) {
    struct Case {
        const char* name;
        float parentScale;
        Vec2 tapAt;
        int small, big;  // activations of the 20 × 10 item at (100, 100) and the 40 × 30 at (140, 100)
    } cases[] = {
        {"picture", 1, {100, 100}, 1, 0},
        {"21 points left", 1, {79, 100}, 1, 0},
        {"21 points up", 1, {100, 121}, 1, 0},
        {"23 points up", 1, {100, 123}, 0, 0},
        {"23 points left", 1, {77, 100}, 0, 0},
        {"the neighbour's picture", 1, {121, 100}, 0, 1},
        {"half size: 21 points on screen", 0.5f, {50 - 21, 50}, 1, 0},
        {"half size: 23 points on screen", 0.5f, {50, 50 + 23}, 0, 0},
    };
    // The box reaches 22 points from the centre, so 21 hits and 23 misses. The big item's picture
    // starts at x = 120, so a tap at 121 lies in both the small item's box and that picture, and
    // the picture wins. Under a parent scaled by 0.5 the small item's centre lands at (50, 50),
    // yet the reach is still 22 screen points, which is 44 in the parent's own units.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int small = 0, big = 0;
        Node* parent = Node::create();
        parent->setScale(c.parentScale);
        m_scene->addChild(parent);
        MenuItemSprite* tiny = MenuItemSprite::create(box(20, 10), box(20, 10), [&small](Ref*) { ++small; });
        tiny->setPosition(Vec2(100, 100));
        MenuItemSprite* wide = item(Vec2(140, 100), &big);
        Menu* menu = stagedMenu({tiny, wide}, parent);
        tap(c.tapAt);
        EXPECT_EQ(small, c.small);
        EXPECT_EQ(big, c.big);
        menu->removeFromParent();
        parent->removeFromParent();
        runFrames(1);
    }
}

TEST_F(MenuTest, ReleaseActivatesTheItemUnderTheFingerOnlyIfPressStartedOnOne) {
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // down, moves..., up
        int a, b;                // expected activations of the items at (100,100) and (200,100)
    } cases[] = {
        {"stay", {{100, 100}, {105, 102}, {105, 102}}, 1, 0},
        {"drag off", {{100, 100}, {150, 200}, {150, 200}}, 0, 0},
        {"off and back", {{100, 100}, {150, 200}, {101, 99}, {101, 99}}, 1, 0},
        {"onto the other", {{100, 100}, {200, 100}, {200, 100}}, 0, 1},
        {"starts off", {{150, 200}, {100, 100}, {100, 100}}, 0, 0},
    };
    for (const Case& c : cases) {
        int a = 0, b = 0;
        Menu* menu = stagedMenu({item(Vec2(100, 100), &a), item(Vec2(200, 100), &b)});
        touchDown(c.path.front());
        // Only the points between the first and the last are sent as moves. Each path repeats its
        // final position, so the menu has already seen a move there before the finger lifts: "off
        // and back" sends two moves, then the release at (101, 99).
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i) touchMove(c.path[i]);
        touchUp(c.path.back());
        EXPECT_EQ(a, c.a) << c.name;
        EXPECT_EQ(b, c.b) << c.name;
        menu->removeFromParent();
        runFrames(1);
    }
}

TEST_F(MenuTest, ASecondFingerIsIgnoredWhileTheFirstPresses) {
    int a = 0, b = 0;
    stagedMenu({item(Vec2(100, 100), &a), item(Vec2(200, 100), &b)});
    touchDown(Vec2(100, 100), 1);
    // The second finger goes down and up on the other item while the first is still held. Item b
    // must not fire, and the release of finger 2 must not end the press that finger 1 started.
    touchDown(Vec2(200, 100), 2);
    touchUp(Vec2(200, 100), 2);
    touchUp(Vec2(100, 100), 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(MenuTest, DisabledOrHiddenItemsAndHiddenMenusDoNothing) {
    struct Case {
        const char* name;
        // A plain function pointer, so the setup lambdas can capture nothing and get what they
        // change as arguments.
        void (*setup)(MenuItem* item, Menu* menu, Node* parent);
    } cases[] = {
        {"disabled item", [](MenuItem* i, Menu*, Node*) { i->setEnabled(false); }},
        {"hidden item", [](MenuItem* i, Menu*, Node*) { i->setVisible(false); }},
        {"hidden menu", [](MenuItem*, Menu* m, Node*) { m->setVisible(false); }},
        {"hidden parent", [](MenuItem*, Menu*, Node* p) { p->setVisible(false); }},
        {"disabled menu", [](MenuItem*, Menu* m, Node*) { m->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        int hits = 0;
        Node* parent = Node::create();
        m_scene->addChild(parent);
        MenuItemSprite* it = item(Vec2(100, 100), &hits);
        Menu* menu = stagedMenu({it}, parent);
        // The change comes after staging, so the menu has to look at the current state when the
        // touch arrives, not at the state when it was added.
        c.setup(it, menu, parent);
        tap(Vec2(100, 100));
        EXPECT_EQ(hits, 0) << c.name;
        EXPECT_FALSE(it->isSelected()) << c.name;
        parent->removeFromParent();
        runFrames(1);
    }
}

struct Recorder : TouchDelegate {
    // Returning true claims the touch, so a count of 0 means the handler was not even asked.
    bool touchBegan(Touch*, Event*) override { ++began; return true; }
    int began = 0;
};

TEST_F(MenuTest, MenuIsAskedBeforeAPriorityZeroHandlerAndSwallows) {
    Recorder handler;
    int hits = 0;
    stagedMenu({item(Vec2(100, 100), &hits)});
    // The frame runs first so that the menu is already registered when the handler is added.
    runFrames(1);
    // Registered after the menu at a higher number: the menu must still come first.
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(&handler, 0, true);
    tap(Vec2(100, 100));
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(handler.began, 0) << "the menu swallowed the touch";
    tap(Vec2(300, 250));
    EXPECT_EQ(handler.began, 1) << "a touch off the items passes through";
    // The handler lives on the stack, so it must be unregistered before the test returns.
    Director::getInstance()->getTouchDispatcher()->removeDelegate(&handler);
}

// Counts what reaches it after a handover. It does not override touchBegan, so the counters cover
// only the later phases of a touch.
struct Taker : TouchDelegate {
    void touchMoved(Touch*, Event*) override { ++moved; }
    void touchEnded(Touch*, Event*) override { ++ended; }
    void touchCancelled(Touch*, Event*) override { ++cancelled; }
    int moved = 0, ended = 0, cancelled = 0;
};

// A press that slides off the items asks the drag-out handler once, with the item it left: a
// registered taker gets the rest of the touch and nothing is activated; an unregistered one
// hears it cancelled; no taker keeps the ordinary press.
TEST_F(MenuTest, SlidingOffAnItemCanHandTheTouchOver) {
    enum Taking { kRegistered, kUnregistered, kNone };
    for (Taking taking : {kRegistered, kUnregistered, kNone}) {
        SCOPED_TRACE(taking);
        int hits = 0, asked = 0;
        MenuItemSprite* it = item(Vec2(100, 100), &hits);
        Menu* menu = stagedMenu({it});
        Taker taker;
        TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
        if (taking == kRegistered) td->addTargetedDelegate(&taker, 1, true);
        // The handler captures locals of this loop by reference, which is why the menu is removed
        // before the iteration ends.
        menu->setDragOutHandler([&](MenuItem* left, Touch*) -> TouchDelegate* {
            ++asked;
            EXPECT_EQ(left, it);
            return taking == kNone ? nullptr : &taker;
        });
        runFrames(1);
        touchDown(Vec2(100, 100));
        touchMove(Vec2(105, 100));
        EXPECT_EQ(asked, 0) << "still on the item";
        // This move leaves the item and triggers the question. The registered taker is not sent
        // this same move: it counts the next one to y = 30 and the one back onto the item, hence 2
        // moves and 1 end. Without a taker the return to the item selects it again and the release
        // activates it once.
        touchMove(Vec2(100, 40));
        touchMove(Vec2(100, 30));
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(it->isSelected());
        touchMove(Vec2(100, 100));  // back on the item
        touchUp(Vec2(100, 100));
        EXPECT_EQ(asked, 1) << "once a press";
        EXPECT_EQ(hits, taking == kNone ? 1 : 0);
        EXPECT_EQ(taker.moved, taking == kRegistered ? 2 : 0);
        EXPECT_EQ(taker.ended, taking == kRegistered ? 1 : 0);
        EXPECT_EQ(taker.cancelled, taking == kUnregistered ? 1 : 0);
        // Runs in every case, including those where the taker was not registered, because the
        // taker goes out of scope here.
        td->removeDelegate(&taker);
        menu->removeFromParent();
        runFrames(1);
    }
}

TEST_F(MenuTest, HorizontalAlignmentCentresItemsOnTheMenuOrigin) {
    struct Case {
        float padding;
        std::vector<float> expected;
    } cases[] = {
        {0, {-40, 10, 50}},
        {10, {-50, 10, 60}},
        {-5, {-35, 10, 45}},
    };
    // The row is centred as a whole, counting the gaps. With padding 10 the widths 40, 60 and 20
    // plus two gaps make 140, so the row starts at -70. The first centre is -70 + 20 = -50, the
    // second item spans -20 to 40 with centre 10, and the third spans 50 to 70 with centre 60. A
    // negative padding overlaps the items: -5 gives a total of 110 and a start at -55.
    for (const Case& c : cases) {
        Menu* menu = Menu::createWithItems({MenuItemSprite::create(box(40, 10), nullptr),
                                            MenuItemSprite::create(box(60, 10), nullptr),
                                            MenuItemSprite::create(box(20, 10), nullptr)});
        menu->alignItemsHorizontallyWithPadding(c.padding);
        std::vector<float> xs;
        for (Node* child : menu->getChildren()) {
            xs.push_back(child->getPositionX());
            EXPECT_EQ(child->getPositionY(), 0);
        }
        EXPECT_EQ(xs, c.expected) << "padding " << c.padding;
    }
}

TEST_F(MenuTest, DefaultPositionIsTheScreenCentreAndItemsFollowTheMenu) {
    int hits = 0;
    Menu* menu = Menu::createWithItems({item(Vec2(), &hits)});
    EXPECT_EQ(menu->getPosition(), Vec2(240, 160));
    // The item sits at the menu's origin, so moving the menu moves its hit area. The old centre
    // stops responding, and (255, 310) is 15 and 10 points from the new one, inside the 40 x 30
    // picture.
    menu->setPosition(240, 300);
    m_scene->addChild(menu);
    tap(Vec2(240, 160));
    EXPECT_EQ(hits, 0);
    tap(Vec2(255, 310));
    EXPECT_EQ(hits, 1);
}

TEST_F(MenuTest, SelectedImageShowsWhilePressedAndCanBeKeptByTheCallback) {
    bool keep = false;
    MenuItemSprite* it = MenuItemSprite::create(box(40, 30), box(40, 30), nullptr);
    // Like a music switch: the callback leaves the item in its pressed look.
    it->setCallback([&keep, it](Ref*) { if (keep) it->selected(); });
    it->setPosition(100, 100);
    stagedMenu({it});
    touchDown(Vec2(100, 100));
    EXPECT_TRUE(it->getSelectedImage()->isVisible());
    EXPECT_FALSE(it->getNormalImage()->isVisible());
    touchMove(Vec2(200, 200));
    EXPECT_TRUE(it->getNormalImage()->isVisible()) << "dragged off";
    touchMove(Vec2(100, 100));
    touchUp(Vec2(100, 100));
    EXPECT_TRUE(it->getNormalImage()->isVisible());
    EXPECT_FALSE(it->getSelectedImage()->isVisible());
    // The menu must drop the pressed look before it calls the callback; unselecting afterwards
    // would undo the selected() call made there.
    keep = true;
    tap(Vec2(100, 100));
    EXPECT_TRUE(it->isSelected());
    EXPECT_TRUE(it->getSelectedImage()->isVisible());
    it->setEnabled(false);
    EXPECT_TRUE(it->getNormalImage()->isVisible()) << "no disabled image: the normal one";
}

TEST_F(MenuTest, CallbackThatRemovesTheMenuIsSafe) {
    Menu* menu = nullptr;
    int hits = 0;
    MenuItemSprite* it = item(Vec2(100, 100), &hits);
    // The callback captures the menu variable by reference, since the menu is created only
    // afterwards from this item. It then removes the menu while that menu is still handling the
    // touch, and the two later frames show that nothing breaks once the touch is over.
    it->setCallback([&](Ref*) { ++hits; menu->removeFromParent(); });
    menu = stagedMenu({it});
    tap(Vec2(100, 100));
    runFrames(2);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
}

TEST_F(MenuTest, ToggleCyclesItsSubItemsOnEachTap) {
    std::vector<unsigned> seen;
    MenuItemToggle* toggle = MenuItemToggle::create(
        nullptr, {MenuItemSprite::create(box(40, 30), nullptr), MenuItemSprite::create(box(50, 30), nullptr)});
    // The index has already advanced when the callback reads it: starting from 0, the first tap
    // reports 1 and the second wraps round to 0. The toggle takes the size of the sub-item on
    // show, so it ends at 40 wide, not 50.
    toggle->setCallback([&](Ref* s) { seen.push_back(static_cast<MenuItemToggle*>(s)->getSelectedIndex()); });
    toggle->setPosition(100, 100);
    stagedMenu({toggle});
    tap(Vec2(100, 100));
    tap(Vec2(100, 100));
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 0}));
    EXPECT_EQ(toggle->getContentSize().width, 40);
}

TEST_F(MenuTest, MissingPictureGivesAnEmptyItemNotACrash) {
    // Neither file exists, yet create still returns an item. It has zero size, and the missing
    // name must appear in the log at least once.
    MenuItemImage* it = MenuItemImage::create("no_such_button.png", "no_such_button2.png");
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->getContentSize(), Size());
    EXPECT_GE(logCount("no_such_button.png"), 1);
}

}  // namespace
