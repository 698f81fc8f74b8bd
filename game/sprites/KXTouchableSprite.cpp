/*
 * Lets a finger pick up a sprite and drag it, settles which of several overlapping sprites gets
 * the touch, and keeps part of the picture on screen. touchBegan() and grab() both lead to
 * startDrag(), which records the owning touch and the finger's place; touchMoved() adds the
 * finger's movement since then, and touchEnded() gives up ownership. Sprites on stage share one
 * static list, which touchBegan() searches for a better-placed neighbour.
 */
#include "game/sprites/KXTouchableSprite.h"

#include <algorithm>
#include <vector>

#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"

using namespace engine;

namespace {
// Measured in the sprite's own space, so a sprite scaled to 0.5 gets 50 points on screen.
constexpr float kMinHitSide = 100;

// A node's own flag can be true under a hidden parent, so the walk goes up to the root.
bool visibleAlongParents(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Every touchable sprite on stage, so one that is hit can see whether a neighbour is hit better.
std::vector<KXTouchableSprite*>& onStage() {
    // Plain pointers that own nothing: a sprite must be taken out before it dies.
    static std::vector<KXTouchableSprite*> sprites;
    return sprites;
}
}  // namespace

KXTouchableSprite* KXTouchableSprite::spriteWithFileName(const char* file) {
    return makeAutoreleased<KXTouchableSprite>(file);
}

bool KXTouchableSprite::init(const char* file) {
    if (!file || !initWithFile(file)) return false;
    return initSprite();
}

KXTouchableSprite::~KXTouchableSprite() {
    onStage().erase(std::remove(onStage().begin(), onStage().end(), this), onStage().end());
}

bool KXTouchableSprite::initSprite() {
    m_bTouchEnabled = true;
    m_bMoving = false;
    m_nOwnerTouchId = -1;
    m_tLastTouchPoint = Vec2(0, 0);
    return true;
}

Rect KXTouchableSprite::getRect() const {
    const Size s = getContentSize();
    const float w = s.width <= kMinHitSide ? kMinHitSide : s.width;
    const float h = s.height <= kMinHitSide ? kMinHitSide : s.height;
    // A 60 × 140 picture gets the box (-20, 0, 100, 140): 20 extra on the left and right, none in
    // height.
    return Rect(-(w - s.width) / 2, -(h - s.height) / 2, w, h);
}

Vec2 KXTouchableSprite::getPointInParentNode(Touch* touch, Node* node) const {
    const Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
    return node ? node->convertToNodeSpace(gl) : gl;
}

// Also asked of neighbours, so a disabled, hidden or already held one cannot draw a touch away
// from this sprite.
bool KXTouchableSprite::canGrab(Vec2 world) const {
    if (!m_bTouchEnabled || m_bMoving || !isRunning() || !visibleAlongParents(this)) return false;
    return getRect().containsPoint(convertToNodeSpace(world));
}

// Pairs compare their first part first: a finger on the picture 80 points from its centre, (0,
// 80), beats one in another's margin 10 points away, (1, 10).
std::pair<int, float> KXTouchableSprite::grabScore(Vec2 world) const {
    const Vec2 p = convertToNodeSpace(world);
    const Size s = getContentSize();
    const bool onPicture = Rect(0, 0, s.width, s.height).containsPoint(p);
    const Vec2 centre = convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    return {onPicture ? 0 : 1, centre.distance(world)};
}

bool KXTouchableSprite::touchBegan(Touch* touch, Event*) {
    const Vec2 world = Director::getInstance()->convertToGL(touch->getLocationInView());
    if (!canGrab(world)) return false;
    // A neighbour that is hit better takes the touch when its turn comes.
    const auto mine = grabScore(world);
    // The comparison is strict, so on a tie the sprite asked first takes the touch instead of both
    // declining.
    for (const KXTouchableSprite* other : onStage())
        if (other != this && other->canGrab(world) && other->grabScore(world) < mine) return false;
    startDrag(touch, m_bHeldAtAnchor);
    return true;
}

// Makes no hit or visibility test, as the finger is still elsewhere. A parent is required because
// the sprite is placed in its space.
bool KXTouchableSprite::grab(Touch* touch) {
    if (!touch || !m_bTouchEnabled || m_bMoving || !isRunning() || !getParent()) return false;
    startDrag(touch, true);
    return true;
}

void KXTouchableSprite::startDrag(Touch* touch, bool atAnchor) {
    m_bMoving = true;
    m_nOwnerTouchId = touch->getID();
    m_tLastTouchPoint = getPointInParentNode(touch, getParent());
    if (atAnchor) {
        setPosition(m_tLastTouchPoint);
        keepOnScreen();
    }
    if (m_pDelegate) m_pDelegate->didStartMovingSprite(this);
}

void KXTouchableSprite::touchMoved(Touch* touch, Event*) {
    if (!m_bTouchEnabled || !m_bMoving || touch->getID() != m_nOwnerTouchId) return;
    const Vec2 q = getPointInParentNode(touch, getParent());
    setPosition(getPosition() + (q - m_tLastTouchPoint));
    // Remembers the finger's place, not the sprite's, so the next move adds just the finger's own
    // movement even if the sprite was held back at the screen edge or repositioned by the
    // delegate.
    m_tLastTouchPoint = q;
    keepOnScreen();
    if (m_pDelegate) m_pDelegate->didMoveSprite(this);
}

Rect KXTouchableSprite::worldBox() const {
    const Size s = getContentSize();
    // All four corners are needed because a rotated sprite's extremes can fall on any of them.
    const Vec2 corners[4] = {convertToWorldSpace(Vec2(0, 0)), convertToWorldSpace(Vec2(s.width, 0)),
                             convertToWorldSpace(Vec2(0, s.height)), convertToWorldSpace(Vec2(s.width, s.height))};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void KXTouchableSprite::keepOnScreen() {
    Node* parent = getParent();
    if (!parent) return;
    Director* d = Director::getInstance();
    const Rect screen(d->getVisibleOrigin(), d->getVisibleSize());
    const Rect box = worldBox();
    // How far one axis must move so that at least `keep` of [lo, hi] lies inside [min, max].
    auto shift = [](float lo, float hi, float min, float max) {
        // For a box from -70 to 30 on a screen starting at 0, keep is min(44, 50) = 44, and 30 <
        // 44 gives a shift of 14. A box 60 wide would need only 30 inside.
        const float keep = std::min(kMinOnScreen, (hi - lo) / 2);
        if (hi < min + keep) return min + keep - hi;
        if (lo > max - keep) return max - keep - lo;
        return 0.0f;
    };
    const Vec2 by(shift(box.minX(), box.maxX(), screen.minX(), screen.maxX()),
                  shift(box.minY(), box.maxY(), screen.minY(), screen.maxY()));
    if (by == Vec2(0, 0)) return;
    // The shift is in world points but the position is in the parent's space. Converting two
    // points and subtracting cancels the parent's offset and keeps its scale: under a parent
    // scaled by 2, 14 becomes 7.
    const Vec2 here = convertToWorldSpace(getAnchorPointInPoints());
    setPosition(getPosition() + (parent->convertToNodeSpace(here + by) - parent->convertToNodeSpace(here)));
}

void KXTouchableSprite::touchEnded(Touch* touch, Event*) {
    if (!m_bMoving || touch->getID() != m_nOwnerTouchId) return;
    // Cleared even if the sprite was disabled during the drag, so it can be grabbed again once
    // enabled.
    m_bMoving = false;
    m_nOwnerTouchId = -1;
    if (m_bTouchEnabled && m_pDelegate) m_pDelegate->didEndMovingSprite(this);
}

void KXTouchableSprite::touchCancelled(Touch* touch, Event* event) { touchEnded(touch, event); }

void KXTouchableSprite::onEnter() {
    Sprite::onEnter();
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    if (!dispatcher->hasDelegate(this)) dispatcher->addTargetedDelegate(this, kTouchPriority, true);
    if (std::find(onStage().begin(), onStage().end(), this) == onStage().end()) onStage().push_back(this);
}

void KXTouchableSprite::onExit() {
    Sprite::onExit();
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    onStage().erase(std::remove(onStage().begin(), onStage().end(), this), onStage().end());
    m_pDelegate = nullptr;
    // A sprite still marked as moving would refuse every grab after being added again.
    m_bMoving = false;
    m_nOwnerTouchId = -1;
}
