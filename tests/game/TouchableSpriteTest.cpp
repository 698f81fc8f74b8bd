// The dragged tool sprite: what a finger catches, how it moves, and what the station hears.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ScreenProbe.h"
#include "engine/render/Image.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Layer.h"
#include "game/sprites/KXTouchableSprite.h"
#include "game/sprites/ToeSprite.h"

using namespace engine;

namespace {

// Writes a plain picture of w × h pixels and returns its path.
std::string picture(int w, int h) {
    const std::string path = testing::TempDir() + "touchable_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    // The size is part of the name, so a picture left by an earlier test is reused. A change to
    // the pixels needs a new name, or old files would go on being loaded.
    if (!std::filesystem::exists(path)) {
        Image* image = Image::create();
        image->initWithRawData(w, h, std::vector<uint8_t>(std::size_t(w) * h * 4, 200));
        image->saveToPng(path, true);
    }
    return path;
}

// Writes down the callbacks in order, so a test can compare the whole sequence. With disableOnMove
// set it switches the sprite's touches off from inside the callback, while the drag is still being
// handled.
struct Listener : KXTouchableSpriteDelegate {
    void didStartMovingSprite(KXTouchableSprite* s) override { events.push_back("start"); }
    void didMoveSprite(KXTouchableSprite* s) override {
        events.push_back("move");
        if (disableOnMove) s->setTouchEnabled(false);
    }
    void didEndMovingSprite(KXTouchableSprite* s) override { events.push_back("end"); }
    int count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
    std::vector<std::string> events;
    bool disableOnMove = false;
};

// A handler behind the sprites that records whether a touch reached it.
struct Behind : TouchDelegate {
    bool touchBegan(Touch*, Event*) override { ++began; return true; }
    int began = 0;
};

// Gives each test a sprite on its own layer and a listener that outlives both. place() overwrites
// m_layer, so a test that calls it in a loop removes the old layer first; otherwise the earlier
// sprite would stay at the same spot and compete for the touches.
class TouchableSpriteTest : public probe::StageFixture {
protected:
    // A w × h sprite centred at (240, 160) on a full-screen layer, listened to by m_listener.
    KXTouchableSprite* place(int w, int h, float scale = 1) {
        m_layer = Layer::create();
        m_scene->addChild(m_layer);
        KXTouchableSprite* s = KXTouchableSprite::spriteWithFileName(picture(w, h).c_str());
        s->setPosition(240, 160);
        s->setScale(scale);
        s->setDelegate(&m_listener);
        s->setTouchEnabled(true);
        m_layer->addChild(s);
        m_driver->step(1);
        return s;
    }
    Listener m_listener;
    Layer* m_layer = nullptr;
};

// The rectangle is in the sprite's own space, before its scale, which is why scale 0.5 expects the
// same numbers as scale 1.
struct HitCase {
    int w, h;
    float scale;
    Rect rect;  // expected, node space
};

TEST_F(TouchableSpriteTest, HitBoxIsThePictureGrownAboutItsCentreToAtLeast100) {
    // Each side grows to 100 about the picture's centre, and a longer side is kept. For 40 x 30
    // the centre is (20, 15), so the origin is (20 - 50, 15 - 50) = (-30, -35). For 150 x 60 only
    // the height grows: 30 - 50 = -20.
    const HitCase cases[] = {
        {40, 30, 1, Rect(-30, -35, 100, 100)},
        {150, 60, 1, Rect(0, -20, 150, 100)},
        {40, 30, 0.5f, Rect(-30, -35, 100, 100)},  // the scale shrinks it on screen to 50 × 50
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " scale " + std::to_string(c.scale));
        m_listener.events.clear();
        KXTouchableSprite* s = place(c.w, c.h, c.scale);
        const Rect r = s->getRect();
        EXPECT_FLOAT_EQ(r.origin.x, c.rect.origin.x);
        EXPECT_FLOAT_EQ(r.origin.y, c.rect.origin.y);
        EXPECT_FLOAT_EQ(r.size.width, c.rect.size.width);
        EXPECT_FLOAT_EQ(r.size.height, c.rect.size.height);

        // Just inside each corner is caught, just outside is not.
        const float in = 0.5f, out = 1.5f;
        const Vec2 lo = c.rect.origin, hi(c.rect.maxX(), c.rect.maxY());
        // The outside distance is divided by the scale to stay 1.5 points on screen: at 0.5 it is
        // 3 units in node space. The outside probes leave through the left edge and the top edge.
        const struct { Vec2 local; bool caught; } probes[] = {
            {Vec2(lo.x + in, lo.y + in), true},   {Vec2(hi.x - in, hi.y - in), true},
            {Vec2(lo.x + in, hi.y - in), true},   {Vec2(hi.x - in, lo.y + in), true},
            {Vec2(lo.x - out / c.scale, lo.y), false}, {Vec2(hi.x, hi.y + out / c.scale), false},
        };
        for (const auto& p : probes) {
            // Events pile up over the probes of one case, so each probe is judged by the
            // difference it makes.
            const int before = m_listener.count("start");
            m_driver->tap(s->convertToWorldSpace(p.local));
            EXPECT_EQ(m_listener.count("start") - before, p.caught ? 1 : 0) << p.local.x << ", " << p.local.y;
        }
        m_layer->removeFromParentAndCleanup(true);
    }
}

TEST_F(TouchableSpriteTest, HiddenParentMeansNoClaimAndTheTouchGoesOnBehind) {
    Behind behind;
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(&behind, 10, true);
    KXTouchableSprite* s = place(40, 30);
    // Hides the layer, not the sprite, whose own flag stays true as checked below. The sprite
    // therefore has to look at its ancestors before it claims a touch.
    m_layer->setVisible(false);
    m_driver->tap(Vec2(240, 160));
    EXPECT_TRUE(m_listener.events.empty());
    EXPECT_EQ(behind.began, 1);

    m_layer->setVisible(true);
    m_driver->tap(Vec2(240, 160));
    EXPECT_EQ(m_listener.count("start"), 1);
    EXPECT_EQ(behind.began, 1) << "a claimed touch is swallowed";

    m_driver->tap(Vec2(240 + 60, 160));  // outside the 100 × 100 box
    EXPECT_EQ(m_listener.count("start"), 1);
    EXPECT_EQ(behind.began, 2);
    EXPECT_TRUE(s->isVisible());
    // The handler lives on this test's stack, so the dispatcher must drop its address before the
    // test returns.
    Director::getInstance()->getTouchDispatcher()->removeDelegate(&behind);
}

TEST_F(TouchableSpriteTest, DragMovesByTheFingersDeltaInTheParentsSpaceWhereverGrabbed) {
    for (float parentScale : {1.0f, 2.0f}) {
        SCOPED_TRACE(parentScale);
        m_listener.events.clear();
        KXTouchableSprite* s = place(40, 30);
        m_layer->setScale(parentScale);
        m_driver->step(1);
        const Vec2 start = s->getPosition();
        // Grab off centre, near a corner of the hit box, then move by (10, -4) parent points.
        const Vec2 grab = s->convertToWorldSpace(Vec2(-20, 50));
        // Subtracting the converted origin removes the layer's offset and leaves only its scale:
        // at scale 2, (10, -4) becomes (20, -8) in the world. The sprite must still move by (10,
        // -4), because its position is in the layer's space.
        const Vec2 worldDelta = m_layer->convertToWorldSpace(Vec2(10, -4)) - m_layer->convertToWorldSpace(Vec2(0, 0));
        m_driver->down(grab);
        m_driver->move(grab + worldDelta * 0.5f);
        m_driver->move(grab + worldDelta);
        EXPECT_NEAR(s->getPositionX() - start.x, 10, 1e-3);
        EXPECT_NEAR(s->getPositionY() - start.y, -4, 1e-3);
        m_driver->up(grab + worldDelta);
        EXPECT_EQ(m_listener.events, (std::vector<std::string>{"start", "move", "move", "end"}));
        EXPECT_FALSE(s->isMoving());
        m_layer->removeFromParentAndCleanup(true);
    }
}

TEST_F(TouchableSpriteTest, ACancelledDragEndsLikeALiftedFinger) {
    KXTouchableSprite* s = place(40, 30);
    m_driver->down(Vec2(240, 160));
    m_driver->move(Vec2(250, 150));
    m_driver->background();  // a call comes in: the system cancels the finger
    m_driver->foreground();
    // No up() was sent, so the "end" can only come from the cancelled touch.
    EXPECT_EQ(m_listener.events, (std::vector<std::string>{"start", "move", "end"}));
    EXPECT_FALSE(s->isMoving());
}

TEST_F(TouchableSpriteTest, DisablingInsideDidMoveSilencesTheRestOfTheDrag) {
    KXTouchableSprite* s = place(40, 30);
    m_listener.disableOnMove = true;
    m_driver->down(Vec2(240, 160));
    m_driver->move(Vec2(250, 160));
    // Read after the first move, so the test leaves open whether that step still counts; only
    // later ones must not shift the sprite.
    const Vec2 parked = s->getPosition();
    m_driver->move(Vec2(300, 100));
    m_driver->up(Vec2(300, 100));
    EXPECT_EQ(m_listener.events, (std::vector<std::string>{"start", "move"}));
    EXPECT_EQ(s->getPosition(), parked);

    // Disabled, it catches nothing; enabled again, the next touch starts afresh.
    m_driver->tap(parked);
    EXPECT_EQ(m_listener.count("start"), 1);
    m_listener.disableOnMove = false;
    s->setTouchEnabled(true);
    m_driver->tap(parked);
    EXPECT_EQ(m_listener.count("start"), 2);
    // The one "end" belongs to the last tap. The drag that was cut off never gets its own, so a
    // listener that disables the sprite while it moves must finish its work there.
    EXPECT_EQ(m_listener.count("end"), 1);
}

TEST_F(TouchableSpriteTest, LeavingTheStageForgetsTheListenerAndTheTouches) {
    KXTouchableSprite* s = place(40, 30);
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    EXPECT_TRUE(dispatcher->hasDelegate(s));
    // Holds the sprite while it has no parent; without this, removal could free it before the
    // checks and the second addChild().
    RefPtr<KXTouchableSprite> keep(s);
    // Cleanup is false, so forgetting the listener must come from leaving the stage and not from
    // the cleanup.
    s->removeFromParentAndCleanup(false);
    EXPECT_EQ(s->getDelegate(), nullptr);
    EXPECT_FALSE(dispatcher->hasDelegate(s));
    m_driver->tap(Vec2(240, 160));
    EXPECT_TRUE(m_listener.events.empty());

    // Back on stage it registers again (once) but stays silent until given a listener.
    m_layer->addChild(s);
    m_driver->step(1);
    EXPECT_TRUE(dispatcher->hasDelegate(s));
    m_driver->drag(Vec2(240, 160), Vec2(260, 170), 0.1);
    EXPECT_TRUE(m_listener.events.empty());
    // 240 + 20: the sprite follows the finger without a listener. Had it been registered twice,
    // the same drag could have moved it twice as far.
    EXPECT_FLOAT_EQ(s->getPositionX(), 260);
    s->setDelegate(&m_listener);
    m_driver->tap(s->getPosition());
    EXPECT_EQ(m_listener.events, (std::vector<std::string>{"start", "end"}));
}

TEST_F(TouchableSpriteTest, AMissingPictureGivesNullAndNamesTheFile) {
    EXPECT_EQ(KXTouchableSprite::spriteWithFileName("no_such_tool.png"), nullptr);
    EXPECT_EQ(ToeSprite::spriteWithFileName("no_such_body.png"), nullptr);
    // A lower bound, as the number of log lines that name the file is left open.
    EXPECT_GE(probe::countContaining(m_log, "no_such_tool.png"), 1);
    EXPECT_GE(probe::countContaining(m_log, "no_such_body.png"), 1);
}

TEST_F(TouchableSpriteTest, TheCarBodyKeepsItsObjectsAliveExactlyAsLongAsItLives) {
    RefPtr<Node> sticker(Node::create());
    m_driver->step(1);  // only `sticker` holds it now
    // The baseline is read only after the frame above, once the pool's own reference is gone; read
    // earlier, it would be one too high for the last comparison.
    const unsigned alone = sticker->referenceCount();
    {
        RefPtr<ToeSprite> body(ToeSprite::spriteWithFileName(picture(40, 30).c_str()));
        ASSERT_TRUE(body);
        EXPECT_TRUE(body->getSprites().empty());
        // The list's element is built from the raw pointer and takes a reference of its own, hence
        // alone + 1.
        body->getSprites().emplace_back(sticker.get());
        EXPECT_EQ(sticker->referenceCount(), alone + 1);
        m_driver->step(1);  // the pool drains; the body lives on through `body`
    }
    m_driver->step(1);
    // Back at the baseline: the body gave up its reference when it was destroyed, with nobody
    // emptying the list by hand.
    EXPECT_EQ(sticker->referenceCount(), alone);
}

}  // namespace
