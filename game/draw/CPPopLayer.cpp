#include "game/draw/CPPopLayer.h"

#include "engine/action/Actions.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"

namespace VimbleDraw {
namespace {

constexpr float kDropStep = 2.0f / 15.0f;

}  // namespace

CPPopLayer::~CPPopLayer() {
    // The choosers' pictures are only needed while one is up; drop our children first so
    // their pictures no longer count as used.
    removeAllChildrenWithCleanup(true);
    engine::TextureCache::instance().removeUnusedTextures();
}

bool CPPopLayer::initWithWidthAndHeight(float width, float height) {
    if (!engine::Layer::init()) return false;
    m_touchMode = engine::TouchMode::OneByOne;
    setTouchEnabled(true);
    setContentSize(engine::Size(width, height));
    m_pMaskLayer = engine::LayerColor::create(engine::Color4B{0, 0, 0, 255}, width, height);
    if (!m_pMaskLayer) return false;
    m_pMaskLayer->setPosition(0, 0);
    m_pMaskLayer->setOpacity(0);
    addChild(m_pMaskLayer, -999);
    return true;
}

void CPPopLayer::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

void CPPopLayer::setSubNode(engine::Node* node) {
    if (node == m_pSubNode) return;
    if (m_pSubNode) removeChild(m_pSubNode, true);
    m_pSubNode = node;
    if (!node) return;
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Size size = getContentSize(), content = node->getContentSize();
    node->setPosition((size.width - content.width) / 2, (size.height - content.height) / 2);
    addChild(node, 0);
}

void CPPopLayer::show(bool animated) {
    if (animated) {
        m_pMaskLayer->stopAllActions();
        m_pMaskLayer->runAction(engine::FadeTo::create(kFadeSeconds, kShownMaskOpacity));
    } else {
        m_pMaskLayer->setOpacity(kShownMaskOpacity);
    }
}

void CPPopLayer::removeSelf() {
    if (!getParent()) return;
    // The parent may hold the last reference while an action of ours is still running.
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
}

void CPPopLayer::hide(bool animated, bool removeWhenHidden) {
    if (animated) {
        m_pMaskLayer->stopAllActions();
        engine::FiniteTimeAction* fade = engine::FadeTo::create(kFadeSeconds, 0);
        if (removeWhenHidden)
            m_pMaskLayer->runAction(engine::Sequence::create(fade, engine::CallFunc::create([this] { removeSelf(); })));
        else
            m_pMaskLayer->runAction(fade);
    } else {
        m_pMaskLayer->setOpacity(0);
        if (removeWhenHidden) removeSelf();
    }
}

void CPDropDownPopLayer::setSubNode(engine::Node* node) {
    CPPopLayer::setSubNode(node);
    if (m_pSubNode) m_pSubNode->setPosition(m_pSubNode->getPositionX(), getContentSize().height);
}

void CPDropDownPopLayer::show(bool animated) {
    CPPopLayer::show(animated);
    if (!m_pSubNode) return;
    using namespace engine;
    const Vec2 target(m_pSubNode->getPositionX(), (getContentSize().height - m_pSubNode->getContentSize().height) / 2);
    if (!animated) {
        m_pSubNode->setPosition(target);
        return;
    }
    m_pSubNode->setScaleY(0.8f);
    m_pSubNode->runAction(Sequence::create(EaseIn::create(ScaleTo::create(kDropStep, 1.0f, 1.1f), 1.5f),
                                           ScaleTo::create(kDropStep, 1.0f, 0.9f),
                                           EaseOut::create(ScaleTo::create(kDropStep, 1.0f, 1.0f), 1.5f)));
    m_pSubNode->runAction(Sequence::create(EaseIn::create(MoveTo::create(kDropStep, target - Vec2(0, 60)), 1.5f),
                                           MoveTo::create(kDropStep, target + Vec2(0, 40)),
                                           EaseOut::create(MoveTo::create(kDropStep, target), 1.5f)));
}

void CPDropDownPopLayer::hide(bool animated, bool removeWhenHidden) {
    // Keep ourselves alive: the target may drop its last use of us, and hiding may remove us.
    engine::RefPtr<CPDropDownPopLayer> keep(this);
    notify(m_pWillHideTarget, m_willHideSelector, this);
    CPPopLayer::hide(animated, removeWhenHidden);
    if (!m_pSubNode) return;
    const engine::Vec2 up(m_pSubNode->getPositionX(), getContentSize().height);
    if (animated)
        m_pSubNode->runAction(engine::EaseInOut::create(engine::MoveTo::create(kFadeSeconds, up), 1.8f));
    else
        m_pSubNode->setPosition(up);
}

}  // namespace VimbleDraw
