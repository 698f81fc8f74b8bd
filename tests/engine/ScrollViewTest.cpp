/*
 * Drives a ScrollView through simulated touches, frames and offscreen drawing, and checks its
 * offset, delegate calls, clipping and touch handling. The fixture puts one view into a running
 * scene and attaches a delegate that records offsets. Touch tests press and move through drag(),
 * then read the offset before or after touchUp(), since glide and spring-back need frames to run.
 * Drawing tests render the view alone into a texture and read single pixels. Scrolling left or
 * down through the content makes offsets negative, so x runs from -400 to 0 at rest.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineTest.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"

using namespace engine;

namespace {

// Records what the view reports. The offset is read back from the view inside the callback, so the
// recorded values are right only if the view stores its new offset before it calls the delegate.
struct CountingDelegate : ScrollViewDelegate {
    int scrolls = 0;
    std::vector<Vec2> offsets;
    void scrollViewDidScroll(ScrollView* view) override {
        ++scrolls;
        offsets.push_back(view->getContentOffset());
    }
};

// A 200 × 100 view at (40, 40) onto a 600 × 300 container.
class ScrollViewTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_scene = runScene();
        m_view = ScrollView::create(Size(200, 100));
        // This sizes the scrolled container and leaves the view's own rectangle at 200 × 100. The
        // lowest resting x offset follows from both: 200 - 600 = -400.
        m_view->setContentSize(Size(600, 300));
        m_view->setPosition(40, 40);
        m_view->setDelegate(&m_delegate);
        m_scene->addChild(m_view);
    }
    // Draws the view into a cleared render texture; its points are the scene's points.
    std::vector<int> drawnPixel(RenderTexture* rt, int x, int y) {
        // The clear makes all four channels 0, so a pixel that nothing painted reads as 0. Only
        // m_view is visited, so any colour found comes from the view or its children.
        rt->beginWithClear(0, 0, 0, 0);
        m_view->visit();
        rt->end();
        return pixelAt(rt, x, y);
    }
    // Presses at `from` and moves in equal steps, the last of which lands on `to`. The finger
    // stays down: the caller must call touchUp() to end the gesture, which lets a test look at the
    // offset while the drag is still held.
    void drag(Vec2 from, Vec2 to, int steps = 10) {
        touchDown(from);
        for (int i = 1; i <= steps; ++i) touchMove(from + (to - from) * (float(i) / steps));
    }

    Scene* m_scene = nullptr;
    ScrollView* m_view = nullptr;
    CountingDelegate m_delegate;
};

TEST_F(ScrollViewTest, DragMovesContainerByFingerDeltaAlongAllowedAxes) {
    struct Case {
        ScrollViewDirection direction;
        Vec2 expected;
    } cases[] = {
        {ScrollViewDirection::Horizontal, Vec2(-60, 0)},
        {ScrollViewDirection::Vertical, Vec2(0, -30)},
        {ScrollViewDirection::Both, Vec2(-60, -30)},
    };
    // The same drag of (-60, -30) runs for each direction. A locked axis drops its part of the
    // delta, so Horizontal keeps -60 and Vertical keeps -30.
    for (const Case& c : cases) {
        m_view->setDirection(c.direction);
        m_view->setContentOffset(Vec2(0, 0));
        drag(Vec2(150, 90), Vec2(90, 60));
        EXPECT_EQ(m_view->getContentOffset(), c.expected) << int(c.direction);
        touchUp(Vec2(90, 60));
        // Lets the motion after the release run out, so that it doesn't carry into the next case.
        runSeconds(1);
    }
}

TEST_F(ScrollViewTest, IsDraggingOnlyWhileTheFingerDrags) {
    EXPECT_FALSE(m_view->isDragging());
    touchDown(Vec2(100, 80));
    // Two points of travel must leave the offset alone, so that a slightly unsteady tap still
    // counts as a tap. The next move, 20 points from the press, is far enough to start a drag.
    touchMove(Vec2(98, 80));
    EXPECT_FALSE(m_view->isDragging()) << "a 2-point wobble is still a tap";
    EXPECT_EQ(m_view->getContentOffset(), Vec2(0, 0));
    touchMove(Vec2(80, 80));
    EXPECT_TRUE(m_view->isDragging());
    EXPECT_TRUE(m_view->isTouchMoved());
    touchUp(Vec2(80, 80));
    EXPECT_FALSE(m_view->isDragging());
}

TEST_F(ScrollViewTest, ReleasedPastAnEdgeSpringsBackExactlyToIt) {
    m_view->setDirection(ScrollViewDirection::Horizontal);
    // Past the max edge (content pulled right) and past the min edge (-400).
    struct Case {
        // `start` places the content near the edge under test. The second case starts at -380 and
        // pulls 100 points left, which is more than the 20 points left before -400.
        Vec2 start;
        Vec2 from, to;
        float edge;
    } cases[] = {
        {Vec2(0, 0), Vec2(60, 80), Vec2(180, 80), 0},
        {Vec2(-380, 0), Vec2(200, 80), Vec2(100, 80), -400},
    };
    for (const Case& c : cases) {
        m_view->setContentOffset(c.start);
        drag(c.from, c.to);
        touchUp(c.to);
        // The release itself must not snap the content to the edge: the way back is an animation
        // that only advances with frames. After a second it has to rest on the edge exactly, hence
        // the comparison without a tolerance.
        EXPECT_NE(m_view->getContentOffset().x, c.edge);
        runSeconds(1);
        EXPECT_EQ(m_view->getContentOffset(), Vec2(c.edge, 0));
        EXPECT_FALSE(m_view->isScrolling());
    }
}

TEST_F(ScrollViewTest, ReleaseInsideGlidesALittleAndStaysInside) {
    m_view->setDirection(ScrollViewDirection::Horizontal);
    drag(Vec2(220, 80), Vec2(120, 80));
    touchUp(Vec2(120, 80));
    // Taken before any frame runs, so it holds the offset the finger left behind. The finger went
    // left, so a glide in the same direction must make x smaller, and the lower edge of -400
    // limits it.
    const float released = m_view->getContentOffset().x;
    runSeconds(1);
    const float rest = m_view->getContentOffset().x;
    EXPECT_LT(rest, released) << "keeps moving the way the finger went";
    EXPECT_GE(rest, -400);
}

TEST_F(ScrollViewTest, NotBounceableStopsAtTheEdge) {
    m_view->setBounceable(false);
    // Pulls right and up from offset (0, 0), which is the upper limit on both axes. Without
    // bouncing, the offset has to stay there even while the finger is down.
    drag(Vec2(60, 60), Vec2(200, 120));
    EXPECT_EQ(m_view->getContentOffset(), Vec2(0, 0));
    touchUp(Vec2(200, 120));
}

TEST_F(ScrollViewTest, DidScrollReportsEveryOffsetChange) {
    // Five moves of (-12, -6) each change the offset, so five calls are due. A larger step count
    // could make the first move too short to start the drag, and the count would no longer match.
    drag(Vec2(150, 90), Vec2(90, 60), 5);
    EXPECT_EQ(m_delegate.scrolls, 5);
    EXPECT_EQ(m_delegate.offsets.back(), m_view->getContentOffset());
    touchUp(Vec2(90, 60));
    // Resets the count after the release. No frames are run before the next call, so the single
    // report belongs to setContentOffset() and not to a glide.
    m_delegate.scrolls = 0;
    m_view->setContentOffset(Vec2(-10, -10));
    EXPECT_EQ(m_delegate.scrolls, 1);
}

TEST_F(ScrollViewTest, AnimatedOffsetEndsAtTheTargetAfterItsDuration) {
    m_view->setContentOffset(Vec2(-300, -150), true);
    EXPECT_EQ(m_view->getContentOffset(), Vec2(0, 0)) << "nothing moves before a frame";
    // Four frames are enough to leave the start but not to arrive, so x lies strictly between 0
    // and -300. The full duration that follows comes on top of these frames and so surely covers
    // the rest.
    runFrames(4);
    const Vec2 mid = m_view->getContentOffset();
    EXPECT_LT(mid.x, 0);
    EXPECT_GT(mid.x, -300);
    runSeconds(ScrollView::kAnimationDuration);
    EXPECT_EQ(m_view->getContentOffset(), Vec2(-300, -150));

    m_view->setContentOffsetInDuration(Vec2(-100, 0), 0.5f);
    // Checks both sides of the 0.5 s duration: at 0.4 s the target isn't reached, and at 0.4 +
    // 0.15 = 0.55 s it is.
    runSeconds(0.4f);
    EXPECT_NE(m_view->getContentOffset(), Vec2(-100, 0));
    runSeconds(0.15f);
    EXPECT_EQ(m_view->getContentOffset(), Vec2(-100, 0));
}

TEST_F(ScrollViewTest, TouchOutsideTheViewDoesNothing) {
    // The container reaches past the view, but only the view's rectangle takes touches.
    drag(Vec2(300, 80), Vec2(250, 80));
    touchUp(Vec2(250, 80));
    // This drag begins below the view, whose lower edge is y 40, and then moves into it. It still
    // must not scroll, because the place of the press decides whether the view takes the touch.
    drag(Vec2(100, 20), Vec2(100, 70));
    touchUp(Vec2(100, 70));
    EXPECT_EQ(m_view->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(m_delegate.scrolls, 0);
}

TEST_F(ScrollViewTest, HiddenParentOrDisabledTouchIgnoresDrags) {
    m_view->setTouchEnabled(false);
    drag(Vec2(150, 90), Vec2(90, 60));
    touchUp(Vec2(90, 60));
    EXPECT_EQ(m_view->getContentOffset(), Vec2(0, 0));
    m_view->setTouchEnabled(true);
    // Hides the parent only; the view's own visible flag isn't touched. Touch is switched on again
    // first, so that visibility alone can be what stops the second drag.
    m_scene->setVisible(false);
    drag(Vec2(150, 90), Vec2(90, 60));
    touchUp(Vec2(90, 60));
    EXPECT_EQ(m_view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, ClippingHidesWhatLiesOutsideTheView) {
    auto* rt = RenderTexture::create(480, 320);
    m_scene->addChild(rt);
    // A red layer covering the whole container, which reaches past the view on every side:
    // inside the view it shows, outside only without clipping.
    m_view->getContainer()->addChild(LayerColor::create(Color4B{255, 0, 0, 255}, 600, 300));
    // Moves the container to x -60..540 and y -60..240 in screen points, while the view covers
    // 40..240 by 40..140. A point such as (30, 80) is therefore on the red layer but outside the
    // view, and clipping alone decides its colour.
    m_view->setContentOffset(Vec2(-100, -100));
    struct Case {
        bool clipping;
        int x, y;
        bool red;
    } cases[] = {
        {true, 100, 80, true},  {true, 30, 80, false}, {true, 300, 80, false}, {true, 100, 150, false},
        {true, 100, 20, false}, {false, 30, 80, true}, {false, 300, 80, true}, {false, 100, 150, true},
    };
    for (const Case& c : cases) {
        m_view->setClippingToBounds(c.clipping);
        std::vector<int> p = drawnPixel(rt, c.x, c.y);
        EXPECT_EQ(p[0] == 255 && p[3] == 255, c.red) << c.clipping << " at " << c.x << "," << c.y;
    }
}

TEST_F(ScrollViewTest, AMenuItemClippedAwayCannotBePressed) {
    // A wide item in the container: its middle shows in the view, its ends lie outside it.
    int presses = 0;
    MenuItem* item = MenuItem::create([&presses](Ref*) { ++presses; });
    item->setContentSize(Size(400, 40));
    item->setAnchorPoint(Vec2(0, 0));
    // With its anchor at the lower left corner, the item covers x -60..340 and y 70..110 on
    // screen. The view shows only x 40..240 of it, so the touches at x 20 and 280 hit the item but
    // not its visible part.
    item->setPosition(-100, 30);
    Menu* menu = Menu::createWithItems({item});
    menu->setPosition(0, 0);
    m_view->getContainer()->addChild(menu);
    runFrames(1);
    struct Case {
        bool clipping;
        Vec2 at;
        int presses;
    } cases[] = {{true, {100, 90}, 1}, {true, {20, 90}, 0}, {true, {280, 90}, 0}, {false, {20, 90}, 1}};
    for (const Case& c : cases) {
        m_view->setClippingToBounds(c.clipping);
        // The lambda counts into this variable by reference, so it is reset for each case.
        presses = 0;
        touchDown(c.at);
        touchUp(c.at);
        EXPECT_EQ(presses, c.presses) << c.clipping << " at " << c.at.x;
    }
}

TEST_F(ScrollViewTest, NestedClipsIntersect) {
    auto* rt = RenderTexture::create(480, 320);
    m_scene->addChild(rt);
    // An inner view at (150, 20) of the outer container, 200 × 100: only (190..240, 60..140)
    // lies inside both in screen points.
    ScrollView* inner = ScrollView::create(Size(200, 100));
    inner->setPosition(150, 20);
    inner->getContainer()->addChild(LayerColor::create(Color4B{0, 255, 0, 255}, 200, 100));
    m_view->getContainer()->addChild(inner);
    struct Case {
        int x, y;
        bool green;
    } cases[] = {{220, 100, true}, {260, 100, false}, {220, 50, false}, {180, 100, false}};
    // The first point lies in both views. (260, 100) is only in the inner one, (220, 50) and (180,
    // 100) only in the outer one, so each of these fails if one of the two clips is ignored.
    for (const Case& c : cases) {
        std::vector<int> p = drawnPixel(rt, c.x, c.y);
        EXPECT_EQ(p[1] == 255, c.green) << c.x << "," << c.y;
    }
    // The clip is gone afterwards: a full clear-and-draw of a plain layer fills everything.
    auto* blue = LayerColor::create(Color4B{0, 0, 255, 255}, 480, 320);
    rt->beginWithClear(0, 0, 0, 0);
    blue->visit();
    rt->end();
    // (5, 5) lies outside both views, so a clip left active after the earlier draws would keep
    // this pixel from turning blue.
    EXPECT_EQ(pixelAt(rt, 5, 5)[2], 255);
}

}  // namespace
