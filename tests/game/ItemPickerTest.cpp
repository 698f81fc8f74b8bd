// The item picker opened over a scene and used with a finger: its grid geometry, opening and
// closing, and taps that a drag of the list must not trigger.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScreenProbe.h"
#include "engine/core/Ref.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/StillScreen.h"
#include "game/support/SHMenu.h"
#include "game/support/SHPopLayer.h"
#include "game/support/SHScrollView.h"
#include "hosts/desktop/driver/SceneQuery.h"

using namespace engine;

namespace {

// A listener with a chosen grid; item i carries tag i and records its taps.
class GridListener : public SHScrollViewDelegate {
public:
    GridListener(int count, int perRow, Size cell) : m_count(count), m_perRow(perRow), m_cell(cell) {}
    int numberOfCellInScrollView(SHScrollView*) override { return m_count; }
    int numberOfCellInARow(SHScrollView*) override { return m_perRow; }
    Size sizeOfCellInScrollView(SHScrollView*) override { return m_cell; }
    MenuItem* itemInScrollViewAtIndex(SHScrollView*, int index) override {
        // The callback keeps a bare pointer to this listener, so the listener has to outlive the
        // picker's items. The tests below let the picker finish closing before a listener made in
        // a loop goes out of scope.
        MenuItem* item = MenuItemImage::create("ui_xzk_1.png", "ui_xzk_2.png", [this](Ref* sender) {
            m_picked.push_back(static_cast<Node*>(sender)->getTag());
            if (m_closeOnPick) SHScrollView::removePopScrollView();
        });
        item->setTag(index);
        return item;
    }

    int m_count, m_perRow;
    Size m_cell;
    // When set, the pick itself closes the picker, from inside the tapped item's own callback.
    bool m_closeOnPick = false;
    std::vector<int> m_picked;
};

class ItemPickerTest : public probe::StageFixture {
protected:
    // A fresh stage in a window of this size, for tables of window shapes.
    void startAt(const Size& window) {
        m_scene = nullptr;
        m_driver.reset();
        m_driver = probe::startDesignDriver(int(window.width), int(window.height));
        ASSERT_TRUE(m_driver);
        m_scene = Scene::create();
        Director::getInstance()->runWithScene(m_scene.get());
        m_driver->step(1);
    }
    SHScrollView* open(GridListener& listener) {
        m_popup = SHScrollView::showPopupScrollViewWithDelegate(&listener);
        m_driver->runSeconds(0.35);
        return SHScrollView::openPicker();
    }
    MenuItem* item(SHScrollView* view, int tag) {
        return dynamic_cast<MenuItem*>(view->getItemMenu()->getChildByTag(tag));
    }
    bool allItemsEnabled(SHScrollView* view) {
        for (Node* n : view->getItemMenu()->getChildren())
            if (!static_cast<MenuItem*>(n)->isEnabled()) return false;
        return view->getItemMenu()->isEnabled();
    }
    SHUI::SHPopLayer* m_popup = nullptr;
};

struct GridCase {
    int count, perRow;
    Size cell;
    int rows, lastRowItems;
    bool scrolls;
    float rowHeight, itemScale;
};

// On a 3:2 window the view runs from the top of the bottom tenth (32 points) to the top: 288
// points. A list longer than that shows whole rows in it, closed up where 288 is no whole number
// of cells; a grid that fits keeps its cells.
TEST_F(ItemPickerTest, TheGridFillsRowsFromTheTopUnderTheCloseRow) {
    const GridCase cases[] = {
        {7, 3, Size(80, 100), 3, 1, true, 96, 1},
        {6, 3, Size(80, 80), 2, 3, false, 80, 1},
        {7, 3, Size(80, 80), 3, 1, false, 72, 68.0f / 76},  // 4 rows of 72 fill the view; 76-point items keep 4 free
        {80, 6, Size(80, 80), 14, 2, true, 72, 68.0f / 76},
        {20, 4, Size(120, 120), 5, 4, true, 96, 1},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, " << c.perRow << " a row, cell " << c.cell.height);
        GridListener listener(c.count, c.perRow, c.cell);
        SHScrollView* view = open(listener);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getViewSize(), Size(480, 288));
        EXPECT_EQ(view->getPosition(), Vec2(0, 32)) << "the view ends above the bottom tenth";
        const float p = c.rowHeight, height = float(c.rows + 1) * p;
        EXPECT_FLOAT_EQ(view->getRowHeight(), p);
        EXPECT_EQ(view->getCellCount(), c.count);
        EXPECT_EQ(view->getContainer()->getContentSize(), Size(480, height));
        EXPECT_EQ(view->isScrollEnabled(), c.scrolls);
        EXPECT_NEAR(view->getContentOffset().y, 288 - height, 1e-3) << "the top of the grid shows";
        EXPECT_EQ(view->getItemMenu()->getChildrenCount(), std::size_t(c.count));
        int lastRow = 0;
        for (int i = 0; i < c.count; ++i) {
            MenuItem* it = item(view, i);
            ASSERT_NE(it, nullptr);
            const int row = i / c.perRow, column = i % c.perRow;
            EXPECT_EQ(it->getAnchorPoint(), Vec2(0.5f, 1));
            EXPECT_NEAR(it->getPositionX(), column * c.cell.width + c.cell.width / 2, 1e-3);
            EXPECT_NEAR(it->getPositionY(), (c.rows - row) * p, 1e-3);
            EXPECT_NEAR(it->getScale(), c.itemScale, 1e-4) << "grown by the opening";
            lastRow += row == c.rows - 1;
        }
        EXPECT_EQ(lastRow, c.lastRowItems);
        EXPECT_NEAR(item(view, c.count - 1)->getPositionY(), p, 1e-3) << "the last row sits on the bottom";
        auto* closeMenu = dynamic_cast<SHMenu*>(view->getContainer()->getChildren().front());
        ASSERT_NE(closeMenu, nullptr);
        EXPECT_NEAR(closeMenu->getPositionX(), c.cell.width / 2, 1e-3) << "over the first column";
        EXPECT_NEAR(closeMenu->getPositionY(), height - p / 2, 1e-3);
        view->removeScrollView(nullptr);
        m_driver->runSeconds(0.4);
        EXPECT_EQ(SHScrollView::openPicker(), nullptr);
    }
}

TEST_F(ItemPickerTest, OpensOverTheSceneAndTheCloseButtonTakesItAllAway) {
    int below = 0;
    MenuItem* under = MenuItemImage::create("ui_xzk_1.png", "ui_xzk_2.png", [&](Ref*) { ++below; });
    under->setPosition(440, 20);
    Menu* menu = Menu::createWithItems({under});
    menu->setPosition(0, 0);
    m_scene->addChild(menu);
    m_driver->step(1);
    TextureCache::instance().removeUnusedTextures();
    const std::size_t liveBefore = Ref::liveObjectCount();

    GridListener listener(7, 3, Size(80, 100));
    SHScrollView* view = open(listener);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(probe::countContaining(m_trace, "host showAD false"), 1);
    // The scene's menu, the station's picture under the backdrop, the backdrop, the pop-up.
    ASSERT_EQ(m_scene->getChildrenCount(), 4u);
    LayerColor* backdrop = view->getColorLayer();
    EXPECT_EQ(backdrop->getParent(), m_scene.get());
    EXPECT_EQ(backdrop->getZOrder(), 9);
    EXPECT_EQ(backdrop->getOpacity(), 150);
    EXPECT_EQ(m_popup->getZOrder(), 10);
    EXPECT_FALSE(m_popup->getIsSelfDismiss());
    EXPECT_EQ(view->getParent(), m_popup);

    // The dimmed area swallows touches: the button below never sees one.
    m_driver->tap(Vec2(440, 20));
    m_driver->step(2);
    EXPECT_EQ(below, 0);
    EXPECT_NE(SHScrollView::openPicker(), nullptr);

    auto* closeMenu = dynamic_cast<SHMenu*>(view->getContainer()->getChildren().front());
    ASSERT_NE(closeMenu, nullptr);
    MenuItem* close = static_cast<MenuItem*>(closeMenu->getChildren().front());
    m_driver->tap(probe::centre(close));
    m_driver->tap(probe::centre(close));  // a second press while it closes changes nothing
    EXPECT_EQ(probe::countContaining(m_trace, "playEffect sub_button.wav"), 2);
    EXPECT_EQ(probe::countContaining(m_trace, "host showAD true"), 1);
    EXPECT_FALSE(item(view, 0)->isEnabled());
    m_driver->step(9);
    EXPECT_LT(item(view, 0)->getScale(), 0.7f);
    EXPECT_LT(backdrop->getOpacity(), 150);
    m_driver->runSeconds(0.3);
    EXPECT_EQ(m_scene->getChildrenCount(), 1u);
    EXPECT_EQ(SHScrollView::openPicker(), nullptr);
    m_driver->step(2);
    TextureCache::instance().removeUnusedTextures();
    EXPECT_EQ(Ref::liveObjectCount(), liveBefore);
    m_driver->tap(Vec2(440, 20));
    EXPECT_EQ(below, 1) << "the scene below works again";
}

TEST_F(ItemPickerTest, ATapPicksAndTheListenerClosesThePicker) {
    GridListener listener(7, 3, Size(80, 100));
    listener.m_closeOnPick = true;
    SHScrollView* view = open(listener);
    ASSERT_NE(view, nullptr);
    m_driver->tap(probe::centre(item(view, 4)));
    EXPECT_EQ(listener.m_picked, std::vector<int>{4});
    m_driver->tap(probe::centre(item(view, 5)));  // the closing grid takes no more picks
    EXPECT_EQ(listener.m_picked, std::vector<int>{4});
    m_driver->runSeconds(0.4);
    EXPECT_EQ(SHScrollView::openPicker(), nullptr);
    SHScrollView::removePopScrollView();  // nothing open: nothing happens
    // Still one call: the extra removal with no picker open did not reach the host.
    EXPECT_EQ(probe::countContaining(m_trace, "host showAD true"), 1);
}

// The strip under the view is no part of the list: a finger there, on a row that lies hidden
// under the view's edge, picks nothing and the picker stays open.
TEST_F(ItemPickerTest, ATapUnderTheViewPicksNoHiddenItem) {
    GridListener listener(80, 6, Size(80, 80));
    SHScrollView* view = open(listener);
    ASSERT_NE(view, nullptr);
    Rect clip;
    ASSERT_TRUE(view->getChildClipRect(&clip));
    const Rect hidden = carcare::worldBounds(item(view, 18));
    ASSERT_LT(hidden.minY(), clip.minY());
    ASSERT_GT(clip.minY(), 20) << "a strip lies under the view";
    m_driver->tap(Vec2(hidden.midX(), clip.minY() / 2));
    m_driver->step(2);
    EXPECT_TRUE(listener.m_picked.empty());
    EXPECT_EQ(SHScrollView::openPicker(), view);
}

TEST_F(ItemPickerTest, AGridThatFitsTakesNoTouchesButItsItemsStillRespond) {
    GridListener listener(6, 3, Size(80, 80));
    SHScrollView* view = open(listener);
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->isScrollEnabled());
    const Vec2 offset = view->getContentOffset();
    // Three 80-point columns end at x = 240, so a drag at x = 300 starts on no item and can only
    // test the scrolling.
    m_driver->drag(Vec2(300, 100), Vec2(300, 200), 0.3);
    EXPECT_EQ(view->getContentOffset(), offset);
    m_driver->tap(probe::centre(item(view, 2)));
    EXPECT_EQ(listener.m_picked, std::vector<int>{2});
}

// A fast drag ends with the finger lifting, or cut short (the app goes to the background): either
// way it picks nothing and the next tap picks.
TEST_F(ItemPickerTest, AFastDragPicksNothingAndATapAfterItWorks) {
    for (bool cutShort : {false, true}) {
        SCOPED_TRACE(cutShort ? "cut short" : "lifted");
        GridListener listener(20, 3, Size(80, 100));
        SHScrollView* view = open(listener);
        ASSERT_NE(view, nullptr);
        const Vec2 start = probe::centre(item(view, 0));
        // The finger goes down on item 0, so a lift would count as a tap on it if the drag did not
        // switch the items off.
        m_driver->down(start);
        for (int i = 1; i <= 6; ++i) {
            m_driver->step(1);
            // Ten points a step is fast enough to switch taps off; the slow drag in the next test
            // moves four.
            m_driver->move(start + Vec2(0, 10.0f * i));
        }
        EXPECT_FALSE(allItemsEnabled(view)) << "taps are off while the list moves";
        if (cutShort) {
            // No lift is sent on this path: going to the background has to end the touch and
            // switch the items on again.
            m_driver->background();
            m_driver->foreground();
        } else {
            m_driver->up(start + Vec2(0, 60));
        }
        EXPECT_TRUE(listener.m_picked.empty());
        EXPECT_TRUE(allItemsEnabled(view));
        // Gives any leftover motion time to stop, so that the centre of item 7 is taken at rest.
        // Its top edge starts only 500 - 480 = 20 points above the view's bottom; the upward drag
        // brings it further in.
        m_driver->runSeconds(1);
        m_driver->tap(probe::centre(item(view, 7)));
        EXPECT_EQ(listener.m_picked, std::vector<int>{7});
        SHScrollView::removePopScrollView();
        m_driver->runSeconds(0.5);
    }
}

TEST_F(ItemPickerTest, ASlowDragLeavesTheItemsEnabled) {
    GridListener listener(20, 3, Size(80, 100));
    SHScrollView* view = open(listener);
    ASSERT_NE(view, nullptr);
    const Vec2 start(470, 150);  // between items, so no item is pressed
    const float y0 = view->getContentOffset().y;
    m_driver->down(start);
    m_driver->step(1);
    m_driver->move(start + Vec2(-8, 3));  // past the widget's start threshold, 3 points up
    for (int i = 1; i <= 10; ++i) {
        m_driver->step(1);
        m_driver->move(start + Vec2(-8, 3 + 4.0f * i));
        EXPECT_TRUE(allItemsEnabled(view)) << "step " << i;
    }
    // The whole finger path counts, the 3 points of the first move included: 3 + 10 * 4 = 43.
    EXPECT_NEAR(view->getContentOffset().y, y0 + 43, 1e-3) << "it did scroll";
    m_driver->up(start + Vec2(-8, 43));
}

// A grid longer than the view shows arrows under it, in the window's bottom band and over no
// item that shows, until the child has scrolled its last row into view; a grid that fits has none.
TEST_F(ItemPickerTest, AnArrowShowsThatMoreItemsLieBelowUntilTheLastRowIsInView) {
    struct Case {
        int count, perRow;
        float cell;
    } cases[] = {{20, 4, 120}, {20, 6, 80}, {80, 6, 80}};
    const Rect window(Director::getInstance()->getVisibleOrigin(), Director::getInstance()->getVisibleSize());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " in rows of " + std::to_string(c.perRow));
        GridListener listener(c.count, c.perRow, Size(c.cell, c.cell));
        SHScrollView* view = open(listener);
        ASSERT_NE(view, nullptr);
        Node* sign = view->getMoreSign();
        ASSERT_NE(sign, nullptr);
        EXPECT_TRUE(sign->isVisible());
        ASSERT_EQ(sign->getChildrenCount(), 2u);
        Rect clip;
        ASSERT_TRUE(view->getChildClipRect(&clip));
        for (int frame = 0; frame < 60; frame += 10, m_driver->step(10))  // as they bob
            for (Node* arrow : sign->getChildren()) {
                const Rect box = carcare::worldBounds(arrow);
                EXPECT_GE(box.minY(), window.minY() - 0.01f) << "in the window";
                EXPECT_LE(box.maxY(), clip.minY() + 0.01f) << "under the view, where no item shows";
            }
        const Vec2 from = probe::centre(item(view, 0));
        for (int i = 0; i < 12 && sign->isVisible(); ++i) {
            m_driver->drag(Vec2(from.x, 60), Vec2(from.x, 280), 0.2);
            m_driver->runSeconds(0.6);
        }
        EXPECT_FALSE(sign->isVisible()) << "the last row is in view";
        EXPECT_GE(carcare::worldBounds(item(view, c.count - 1)).minY(), clip.minY() - 0.01f);
        m_driver->drag(Vec2(from.x, 200), Vec2(from.x, 120), 0.3);
        m_driver->runSeconds(0.6);
        EXPECT_TRUE(sign->isVisible()) << "scrolled back up, more lies below again";
        SHScrollView::removePopScrollView();
        m_driver->runSeconds(0.5);
    }
    GridListener fits(6, 3, Size(80, 80));
    SHScrollView* view = open(fits);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getMoreSign(), nullptr);
}

// A picker of six 80-point columns (the width of the design box) shows every column whole on
// every shape, the tall 4:3 tablet too: its view spans at least the design box's width.
TEST_F(ItemPickerTest, EveryColumnShowsWholeOnEveryShape) {
    const Size windows[] = {{480, 360}, {480, 320}, {480, 270}, {480, 216}};
    for (const Size& window : windows) {
        SCOPED_TRACE(testing::Message() << window.width << "x" << window.height);
        ASSERT_NO_FATAL_FAILURE(startAt(window));
        GridListener listener(18, 6, Size(80, 80));
        SHScrollView* view = open(listener);
        ASSERT_NE(view, nullptr);
        Rect clip;
        ASSERT_TRUE(view->getChildClipRect(&clip));
        for (int i = 0; i < 18; ++i) {
            const Rect box = carcare::worldBounds(item(view, i));
            EXPECT_GE(box.minX(), clip.minX() - 0.01f) << "item " << i;
            EXPECT_LE(box.maxX(), clip.maxX() + 0.01f) << "item " << i;
        }
        view->removeScrollView(nullptr);
        m_driver->runSeconds(0.4);
    }
}

// On every shape, at the top of the list, where a short drag leaves it and after the child has
// scrolled to its end, every item shows whole or not at all (no row cut by the view's edge), and
// what shows lies above the window's bottom tenth, where a phone keeps its gesture bar.
TEST_F(ItemPickerTest, AtEitherEndOfTheListEveryRowShowsWholeAboveTheBottomBand) {
    const Size windows[] = {{480, 360}, {480, 320}, {480, 300}, {480, 270}, {480, 222}, {480, 216}};
    const GridListener grids[] = {{80, 6, Size(80, 80)}, {20, 4, Size(120, 120)}, {20, 6, Size(80, 80)}};
    for (const Size& window : windows) {
        ASSERT_NO_FATAL_FAILURE(startAt(window));
        const Rect shape(Director::getInstance()->getVisibleOrigin(), Director::getInstance()->getVisibleSize());
        for (GridListener listener : grids) {
            SCOPED_TRACE(testing::Message() << window.width << "x" << window.height << ", " << listener.m_count
                                            << " in rows of " << listener.m_perRow);
            SHScrollView* view = open(listener);
            ASSERT_NE(view, nullptr);
            Rect clip;
            ASSERT_TRUE(view->getChildClipRect(&clip));
            const auto look = [&](const char* where) {
                int whole = 0;
                for (Node* n : view->getItemMenu()->getChildren()) {
                    const Rect box = carcare::worldBounds(n);
                    if (box.maxY() <= clip.minY() + 0.01f || box.minY() >= clip.maxY() - 0.01f) continue;
                    ++whole;
                    EXPECT_GE(box.minY(), clip.minY() - 0.01f) << where << ": item " << n->getTag() << " cut at the bottom";
                    EXPECT_LE(box.maxY(), clip.maxY() + 0.01f) << where << ": item " << n->getTag() << " cut at the top";
                    EXPECT_GE(box.minY(), shape.minY() + 0.1f * shape.size.height - 0.01f)
                        << where << ": item " << n->getTag() << " in the bottom tenth";
                }
                EXPECT_GE(whole, 2 * listener.m_perRow) << where << ": two rows or more show";
            };
            look("at the top");
            const Vec2 from = probe::centre(item(view, 0));
            const float top = view->getContentOffset().y;
            m_driver->drag(Vec2(from.x, clip.minY() + 10), Vec2(from.x, clip.minY() + 10 + 0.4f * view->getRowHeight() + 8), 0.5);
            m_driver->runSeconds(0.6);
            EXPECT_GT(view->getContentOffset().y, top + 1) << "the drag moved the list";
            look("after a short drag");
            for (int i = 0; i < 16 && view->getContentOffset().y < -0.01f; ++i) {
                m_driver->drag(Vec2(from.x, clip.minY() + 10), Vec2(from.x, clip.maxY() - 10), 0.2);
                m_driver->runSeconds(0.6);
            }
            EXPECT_NEAR(view->getContentOffset().y, 0, 0.01f) << "scrolled to the end";
            look("at the end");
            view->removeScrollView(nullptr);
            m_driver->runSeconds(0.4);
        }
    }
}

}  // namespace

namespace {

// The largest difference in a colour channel between two pictures of the window.
int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int most = a.size() == b.size() ? 0 : 255;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (i % 4 != 3) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

std::vector<StillScreen*> stillScreens(Node* n) {
    std::vector<StillScreen*> out;
    if (auto* s = dynamic_cast<StillScreen*>(n)) out.push_back(s);
    for (Node* child : n->getChildren())
        for (StillScreen* s : stillScreens(child)) out.push_back(s);
    return out;
}

}  // namespace

TEST_F(ItemPickerTest, AListAtRestIsOnePictureOfWhatItShowsAndScrollingDrawsItLive) {
    // A station of a window-full and a blended picture on it, under a list that scrolls.
    LayerColor* ground = LayerColor::create(Color4B{90, 160, 220, 255});
    m_scene->addChild(ground);
    Sprite* sign = Sprite::create("ui_close1.png");
    sign->setPosition(240, 160);
    m_scene->addChild(sign);
    m_driver->step(1);
    GridListener listener(30, 4, Size(120, 100));
    SHScrollView* view = open(listener);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isScrollEnabled());
    // The arrows bob from frame to frame over the pictures: compared without them.
    if (view->getMoreSign()) view->getMoreSign()->removeFromParentAndCleanup(true);
    const std::vector<StillScreen*> still = stillScreens(m_scene.get());
    ASSERT_EQ(still.size(), 2u);
    StillScreen *station = still.front(), *window = still.back();
    auto drawnWithout = [&](const std::vector<StillScreen*>& off) {
        for (StillScreen* s : off) s->setVisible(false);
        m_driver->step(1);
        const auto live = std::make_pair(m_driver->lastFrame().overdraw, m_driver->readWindow());
        for (StillScreen* s : off) s->setVisible(true);
        m_driver->step(3);
        return live;
    };
    m_driver->step(3);
    ASSERT_TRUE(station->isHolding());
    ASSERT_TRUE(window->isHolding());
    EXPECT_LT(m_driver->lastFrame().overdraw, 1.01);
    const std::vector<uint8_t> held = m_driver->readWindow();
    const auto listLive = drawnWithout({window});
    EXPECT_EQ(listLive.second, held);

    // Dragged, the list draws itself over the station's picture; at rest it is held again.
    m_driver->drag(Vec2(240, 60), Vec2(240, 200), 0.3);
    EXPECT_FALSE(window->isHolding());
    EXPECT_TRUE(station->isHolding());
    const double dragged = m_driver->lastFrame().overdraw;
    m_driver->runSeconds(1);
    EXPECT_TRUE(window->isHolding());
    const std::vector<uint8_t> rested = m_driver->readWindow();
    const auto allLive = drawnWithout(still);
    EXPECT_LT(dragged, allLive.first);
    // The station darkened as one picture, not layer by layer: rounding apart.
    EXPECT_LE(largestDifference(rested, allLive.second), 2);
}
