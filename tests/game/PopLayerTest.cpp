// The pop-up layer blocks what lies beneath it; the touch-priority menu lets drags through.
#include <gtest/gtest.h>

#include <memory>

#include "StationFixture.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "game/support/SHMenu.h"
#include "game/support/SHPopLayer.h"

using namespace engine;

namespace {

// Stands for a station's dragged sprite: a targeted handler at priority 1 that claims every touch.
class Grabber : public Layer {
public:
    static Grabber* create() { return makeAutoreleased<Grabber>(); }
    bool init() override {
        if (!Layer::init()) return false;
        m_touchMode = TouchMode::OneByOne;
        m_touchPriority = 1;
        setTouchEnabled(true);
        return true;
    }
    // Returning true claims the touch, so its later moves come to this layer too; `began` staying
    // at 0 in a test means something above took the touch first.
    bool touchBegan(Touch*, Event*) override { ++began; return true; }
    void touchMoved(Touch*, Event*) override { ++moved; }
    int began = 0, moved = 0;
};

// The item keeps the bare pointer and counts through it on each press, so the counter must outlive
// the item. With its anchor at the corner and a size of 480 x 320 it covers the whole test window
// when its menu stands at (0, 0).
MenuItem* bigItem(int* presses) {
    MenuItem* item = MenuItem::create([presses](Ref*) { ++*presses; });
    item->setAnchorPoint(Vec2(0, 0));
    item->setContentSize(Size(480, 320));
    return item;
}

class PopLayerTest : public StationFixture {
protected:
    void SetUp() override {
        startDriver(480, 320);
        ASSERT_FALSE(HasFatalFailure());

        // The station beneath: a menu over the whole window and a sprite-like grabber.
        Scene* scene = Scene::create();
        Menu* menu = Menu::createWithItems({bigItem(&m_belowPresses)});
        menu->setPosition(0, 0);
        scene->addChild(menu);
        m_grabber = Grabber::create();
        scene->addChild(m_grabber);
        m_scene = scene;
        Director::getInstance()->runWithScene(scene);
        m_driver->step(1);
    }
    void TearDown() override {
        // Let go of the scene before the base fixture takes its own things down, so this fixture
        // holds no node by then.
        m_scene = nullptr;
        StationFixture::TearDown();
    }

    // Order 10 puts the pop-up above the menu and the grabber, which are added without an order of
    // their own. The frame stepped here lets the layer settle in the running scene before the
    // first touch. The caller gets a plain pointer: a test that expects the layer to leave the
    // tree must hold it in a RefPtr.
    SHUI::SHPopLayer* addPopUp(bool selfDismiss, Node* parent = nullptr) {
        SHUI::SHPopLayer* pop = SHUI::SHPopLayer::create();
        pop->setIsSelfDismiss(selfDismiss);
        (parent ? parent : m_scene.get())->addChild(pop, 10);
        m_driver->step(1);
        return pop;
    }

    RefPtr<Scene> m_scene;
    // Owned by the scene, so it dangles once the scene's children are removed; a test that clears
    // them sets a new one.
    Grabber* m_grabber = nullptr;
    int m_belowPresses = 0;
};

TEST_F(PopLayerTest, WithoutSelfDismissBlocksEverythingBelowAndStays) {
    SHUI::SHPopLayer* pop = addPopUp(false);
    m_driver->tap(Vec2(100, 100));
    m_driver->drag(Vec2(300, 200), Vec2(50, 50), 0.2);
    // Two more frames, so that a late close would show in the parent check below.
    m_driver->step(2);
    EXPECT_EQ(m_belowPresses, 0);
    EXPECT_EQ(m_grabber->began, 0);
    EXPECT_EQ(pop->getParent(), m_scene.get());
}

TEST_F(PopLayerTest, SelfDismissClosesOnFirstTouchAndStillSwallowsIt) {
    SHUI::SHPopLayer* pop = addPopUp(true);
    // Keeps the layer alive after it leaves the scene; without it the checks on its parent and
    // running state would read a freed node.
    RefPtr<SHUI::SHPopLayer> watch(pop);
    m_driver->tap(Vec2(100, 100));
    m_driver->step(1);
    EXPECT_EQ(watch->getParent(), nullptr);
    EXPECT_FALSE(watch->isRunning());
    EXPECT_EQ(m_belowPresses, 0);
    EXPECT_EQ(m_grabber->began, 0);
    // Gone: the next touch reaches the station again.
    m_driver->tap(Vec2(100, 100));
    EXPECT_EQ(m_belowPresses, 1);
}

TEST_F(PopLayerTest, CloseRequestsRemoveTheLayer) {
    SHUI::SHPopLayer* pop = addPopUp(false);
    RefPtr<SHUI::SHPopLayer> watch(pop);
    pop->closeView(nullptr);
    // Checked with no frame in between: closeView takes the layer out within the call itself.
    EXPECT_EQ(watch->getParent(), nullptr);
    watch->removeFromParent();  // a second close is harmless
    SHUI::SHPopLayer* other = addPopUp(false);
    other->goBackCallBack(nullptr);
    m_driver->step(1);
    m_driver->tap(Vec2(100, 100));
    // Exactly one press shows that the second pop-up is gone as well; had it stayed, it would have
    // blocked this tap and the count would be 0.
    EXPECT_EQ(m_belowPresses, 1);
}

TEST_F(PopLayerTest, HiddenPopUpLetsTouchesThrough) {
    // A pop-up can be out of sight by its own flag or by that of its parent, and both must stop it
    // from blocking.
    struct Case { bool hideLayer; bool hideParent; };
    for (Case c : {Case{true, false}, Case{false, true}}) {
        Layer* holder = Layer::create();
        m_scene->addChild(holder, 10);
        SHUI::SHPopLayer* pop = addPopUp(false, holder);
        pop->setVisible(!c.hideLayer);
        holder->setVisible(!c.hideParent);
        // The counter runs on through both cases, from 0 to 1 and then from 1 to 2, so each is
        // measured against its own start.
        const int before = m_belowPresses;
        m_driver->tap(Vec2(100, 100));
        EXPECT_EQ(m_belowPresses, before + 1) << "hide layer " << c.hideLayer << ", hide parent " << c.hideParent;
        holder->removeFromParent();
        m_driver->step(1);
    }
}

TEST_F(PopLayerTest, MenusInsideThePopUpStillWork) {
    SHUI::SHPopLayer* pop = addPopUp(false);
    int inside = 0;
    MenuItem* item = MenuItem::create([&inside](Ref*) { ++inside; });
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->setContentSize(Size(60, 40));
    // Centred here, the 60 x 40 item spans 210 to 270 across and 140 to 180 up. The first tap hits
    // its middle; the second, at (400, 40), misses it but must still be kept from the menu below.
    item->setPosition(240, 160);
    Menu* menu = Menu::createWithItems({item});
    menu->setPosition(0, 0);
    pop->addChild(menu);
    m_driver->step(1);
    m_driver->tap(Vec2(240, 160));
    m_driver->tap(Vec2(400, 40));
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(m_belowPresses, 0);
}

TEST_F(PopLayerTest, SHMenuPressesItemsButLetsTheTouchGoOn) {
    // The fixture's full-window engine menu has to go, since it would swallow the touches meant
    // for the grabber. The old grabber goes with it, hence the new one.
    m_scene->removeAllChildren();
    m_grabber = Grabber::create();
    m_scene->addChild(m_grabber);
    int presses = 0;
    MenuItem* item = MenuItem::create([&presses](Ref*) { ++presses; });
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->setContentSize(Size(80, 80));
    item->setPosition(240, 160);
    SHMenu* menu = SHMenu::createWithArray({item});
    ASSERT_NE(menu, nullptr);
    menu->setPosition(0, 0);
    m_scene->addChild(menu);
    m_driver->step(1);

    m_driver->tap(Vec2(240, 160));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(m_grabber->began, 1);
    // A drag that starts on the item reaches the handler beneath, move by move.
    m_driver->drag(Vec2(240, 160), Vec2(240, 60), 0.25);
    EXPECT_EQ(m_grabber->began, 2);
    // A quarter of a second is about 15 frames at 60 a second; asking for 10 moves leaves room for
    // how the drag is cut up.
    EXPECT_GE(m_grabber->moved, 10);
}

TEST_F(PopLayerTest, DragStartingOnAnSHMenuItemScrollsTheViewBeneath) {
    // The engine menu swallows, so the same drag leaves the view still: the contrast is the point.
    for (bool letThrough : {true, false}) {
        m_scene->removeAllChildren();
        Layer* container = Layer::create();
        container->setContentSize(Size(200, 600));
        ScrollView* view = ScrollView::create(Size(200, 200), container);
        view->setDirection(ScrollViewDirection::Vertical);
        view->setBounceable(false);
        view->setPosition(140, 60);
        // Starts with the top of the content shown: the offset is 200 - 600 = -400, so the item's
        // middle stands at 60 - 400 + 500 = 160 on screen.
        view->setContentOffset(view->minContainerOffset());
        MenuItem* item = MenuItem::create();
        item->setAnchorPoint(Vec2(0.5f, 0.5f));
        item->setContentSize(Size(80, 80));
        item->setPosition(100, 500);  // at (240, 160) on screen with the top of the content shown
        Menu* menu = letThrough ? SHMenu::createWithArray({item}) : Menu::createWithItems({item});
        menu->setPosition(0, 0);
        container->addChild(menu);
        m_scene->addChild(view);
        m_driver->step(1);
        const float before = view->getContentOffset().y;

        // The finger goes up 80 points, and there are 400 points of content to scroll that way.
        // The check asks for 70, so a little may be lost as the drag gets going.
        m_driver->drag(Vec2(240, 160), Vec2(240, 240), 0.25);
        m_driver->step(1);
        if (letThrough) EXPECT_GE(view->getContentOffset().y - before, 70);
        else EXPECT_FLOAT_EQ(view->getContentOffset().y, before);
        m_driver->runSeconds(1);
    }
}

TEST_F(PopLayerTest, SHMenuLeavingMidPressForgetsThePressButKeepsTheLook) {
    int presses = 0;
    MenuItem* item = MenuItem::create([&presses](Ref*) { ++presses; });
    item->setAnchorPoint(Vec2(0, 0));
    item->setContentSize(Size(100, 100));
    SHMenu* menu = SHMenu::createWithArray({item});
    menu->setPosition(0, 0);
    m_scene->addChild(menu, 20);
    m_driver->step(1);
    m_driver->down(Vec2(50, 50));
    // Without a press under way the rest of the test would pass for the wrong reason.
    ASSERT_EQ(menu->trackedItem(), item);
    RefPtr<SHMenu> keep(menu);
    // Passing false removes the menu without cleanup. The press is dropped, so the later release
    // fires nothing, yet the item still looks pressed.
    menu->removeFromParentAndCleanup(false);
    EXPECT_EQ(menu->trackedItem(), nullptr);
    EXPECT_TRUE(item->isSelected());
    m_driver->up(Vec2(50, 50));
    EXPECT_EQ(presses, 0);
}

}  // namespace
