/*
 * Turns a horizontal drag that starts inside an optional area into one callback, judged at release
 * by comparing the end point with the start touchBegan stored.
 */
#include "game/support/SHSwipeWatcher.h"

#include <cmath>

#include "engine/runtime/Director.h"
#include "engine/runtime/TouchPriority.h"

using namespace engine;

SHSwipeWatcher* SHSwipeWatcher::create(std::function<void(int)> onSwipe, const Node* area) {
    return makeAutoreleased<SHSwipeWatcher>(std::move(onSwipe), area);
}

bool SHSwipeWatcher::init(std::function<void(int)> onSwipe, const Node* area) {
    if (!Layer::init()) return false;
    m_fOnSwipe = std::move(onSwipe);
    m_pArea = area;
    m_touchMode = TouchMode::OneByOne;
    setTouchEnabled(true);
    return true;
}

void SHSwipeWatcher::registerWithTouchDispatcher() {
    // Claimed but not swallowed: the menus and the carousel still get the same touch.
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, TouchPriority::kBeforeMenus, false);
}

bool SHSwipeWatcher::touchBegan(Touch* touch, Event*) {
    // Cleared before the checks below, so even a refused touch wipes the previous result.
    m_bSwiped = false;
    m_tStart = touch->getLocation();
    // A hidden ancestor leaves this node's own flag set, so the whole parent chain is checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    if (!m_pArea) return true;
    const Vec2 local = m_pArea->convertToNodeSpace(m_tStart);
    return Rect(Vec2(), m_pArea->getContentSize()).containsPoint(local);
}

void SHSwipeWatcher::touchEnded(Touch* touch, Event*) {
    const Vec2 d = touch->getLocation() - m_tStart;
    // Sideways travel must be at least twice the vertical: 60 across with 30 up passes this second
    // test, with 31 it fails.
    if (std::fabs(d.x) < kMinSwipe || std::fabs(d.x) < 2 * std::fabs(d.y)) return;
    m_bSwiped = true;
    if (m_fOnSwipe) m_fOnSwipe(d.x < 0 ? -1 : 1);
}
