#include "game/draw/CPPopLayer.h"

#include <algorithm>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/render/TextureCache.h"
#include "game/draw/DrawnBounds.h"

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
    // Transparent itself: the mask dims.
    if (!initModal(engine::Color4B{0, 0, 0, 0}, width, height)) return false;
    m_pMaskLayer = engine::LayerColor::create(engine::Color4B{0, 0, 0, 255}, width, height);
    if (!m_pMaskLayer) return false;
    m_pMaskLayer->setPosition(0, 0);
    m_pMaskLayer->setOpacity(0);
    m_pMaskLayer->setDimsBeneath(true);
    addChild(m_pMaskLayer, -999);
    return true;
}

void CPPopLayer::setSubNode(engine::Node* node) {
    if (node == m_pSubNode) return;
    if (m_pSubNode) removeChild(m_pSubNode, true);
    m_pSubNode = node;
    m_pHolder = nullptr;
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
    if (!isClosing()) {
        // It swallows its content's touches while it slides away; its keys go too.
        beginClosing();
        if (auto* content = dynamic_cast<engine::Layer*>(m_pSubNode)) content->setKeypadEnabled(false);
    }
    if (animated) {
        m_pMaskLayer->stopAllActions();
        engine::FiniteTimeAction* fade = engine::FadeTo::create(kFadeSeconds, 0);
        if (removeWhenHidden)
            m_pMaskLayer->runAction(engine::Sequence::create(fade, engine::CallFunc::create([this] { removeSelf(); })));
        else
            m_pMaskLayer->runAction(fade);
    } else {
        m_pMaskLayer->setOpacity(0);
    m_pMaskLayer->setDimsBeneath(true);
        if (removeWhenHidden) removeSelf();
    }
}


void CPPopLayer::fitSubNodeInto(const engine::Rect& area) {
    if (!m_pSubNode || area.size.width <= 0 || area.size.height <= 0) return;
    // The pieces move into one holder, so the drop-down's own moves and bounce still apply to
    // the content node as a whole. Fitted again (a new window), the holder is used again.
    engine::Node* holder = m_pHolder;
    if (!holder) {
        holder = engine::Node::create();
        std::vector<engine::RefPtr<engine::Node>> pieces(m_pSubNode->getChildren().begin(),
                                                        m_pSubNode->getChildren().end());
        for (const auto& piece : pieces) {
            const int z = piece->getZOrder(), tag = piece->getTag();
            m_pSubNode->removeChild(piece.get(), false);
            holder->addChild(piece.get(), z, tag);
        }
        m_pSubNode->addChild(holder);
        m_pHolder = holder;
    }
    holder->setScale(1);
    holder->setPosition(0, 0);
    engine::Rect box;
    if (!drawnBounds(holder, &box) || box.size.width <= 0 || box.size.height <= 0) return;
    const float scale = std::min({1.0f, area.size.width / box.size.width, area.size.height / box.size.height});
    holder->setScale(scale);
    // Where the content node rests once shown: its lower-left corner at this layer's origin.
    const engine::Vec2 centre(box.midX(), box.midY()), target(area.midX(), area.midY());
    holder->setPosition(target - centre * scale);
}

void CPPopLayer::resizeTo(engine::Size size) {
    setContentSize(size);
    m_pMaskLayer->setContentSize(size);
    if (!m_pSubNode) return;
    m_pSubNode->setContentSize(size);
    m_pSubNode->setPosition(0, 0);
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

void CPDropDownPopLayer::resizeTo(engine::Size size) {
    CPPopLayer::resizeTo(size);
    if (!m_pSubNode) return;
    // Shown at once where it rests, or sliding away above the new top edge.
    m_pSubNode->stopAllActions();
    m_pSubNode->setScale(1);
    m_pSubNode->setPosition(0, isHiding() ? size.height : 0);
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
