#include "game/sprites/KXTouchableSprite.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"

using namespace engine;

namespace {
constexpr float kMinHitSide = 100;

bool visibleAlongParents(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}
}  // namespace

KXTouchableSprite* KXTouchableSprite::spriteWithFileName(const char* file) {
    return makeAutoreleased<KXTouchableSprite>(file);
}

bool KXTouchableSprite::init(const char* file) {
    if (!file || !initWithFile(file)) return false;
    return initSprite();
}

KXTouchableSprite::~KXTouchableSprite() = default;

bool KXTouchableSprite::initSprite() {
    m_bTouchEnabled = true;
    m_bMoving = false;
    m_tLastTouchPoint = Vec2(0, 0);
    return true;
}

Rect KXTouchableSprite::getRect() const {
    const Size s = getContentSize();
    const float w = s.width <= kMinHitSide ? kMinHitSide : s.width;
    const float h = s.height <= kMinHitSide ? kMinHitSide : s.height;
    return Rect(-(w - s.width) / 2, -(h - s.height) / 2, w, h);
}

Vec2 KXTouchableSprite::getPointInParentNode(Touch* touch, Node* node) const {
    const Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
    return node ? node->convertToNodeSpace(gl) : gl;
}

bool KXTouchableSprite::touchBegan(Touch* touch, Event*) {
    if (!m_bTouchEnabled) return false;
    if (!visibleAlongParents(this)) return false;
    const Vec2 p = getPointInParentNode(touch, this);
    const Vec2 q = getPointInParentNode(touch, getParent());
    m_bMoving = getRect().containsPoint(p);
    if (!m_bMoving) return false;
    if (m_pDelegate) m_pDelegate->didStartMovingSprite(this);
    m_tLastTouchPoint = q;
    return true;
}

void KXTouchableSprite::touchMoved(Touch* touch, Event*) {
    if (!m_bTouchEnabled) return;
    const Vec2 q = getPointInParentNode(touch, getParent());
    if (!m_bMoving) return;
    setPosition(getPosition() + (q - m_tLastTouchPoint));
    m_tLastTouchPoint = q;
    if (m_pDelegate) m_pDelegate->didMoveSprite(this);
}

void KXTouchableSprite::touchEnded(Touch*, Event*) {
    if (!m_bTouchEnabled || !m_bMoving) return;
    m_bMoving = false;
    if (m_pDelegate) m_pDelegate->didEndMovingSprite(this);
}

void KXTouchableSprite::touchCancelled(Touch* touch, Event* event) { touchEnded(touch, event); }

void KXTouchableSprite::onEnter() {
    Sprite::onEnter();
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    if (!dispatcher->hasDelegate(this)) dispatcher->addTargetedDelegate(this, kTouchPriority, true);
}

void KXTouchableSprite::onExit() {
    Sprite::onExit();
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    m_pDelegate = nullptr;
}
