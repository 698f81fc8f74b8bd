#include "engine/scene/StillScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

// What a node draws, folded into one number (FNV-1a over its fields); `moving` when it runs an
// action or shows particles, which change it from frame to frame by themselves.
struct Look {
    uint64_t hash = 1469598103934665603ull;
    bool moving = false;
    void add(uint64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8) hash = (hash ^ (v & 0xff)) * 1099511628211ull;
    }
    void add(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        add(uint64_t(bits));
    }
    void add(const void* p) { add(uint64_t(reinterpret_cast<uintptr_t>(p))); }
};

// `mine` is the still screen's own stand-in flag, which is no part of how a node looks.
void lookAt(const Node* n, Look& look, ActionManager& actions, const bool* mine, bool ownOnly) {
    look.add(n);
    look.add(uint64_t(n->isVisible()));
    if (!n->isVisible()) return;
    if (actions.numberOfRunningActionsInTarget(const_cast<Node*>(n)) > 0) look.moving = true;
    const AffineTransform& t = n->nodeToParentTransform();
    for (float f : {t.a, t.b, t.c, t.d, t.tx, t.ty}) look.add(f);
    look.add(uint64_t(int64_t(n->getZOrder())));
    const Color3B c = n->getColor(), tint = n->getTint();
    look.add(uint64_t(n->getOpacity()) | uint64_t(c.r) << 8 | uint64_t(c.g) << 16 | uint64_t(c.b) << 24 |
             uint64_t(tint.r) << 32 | uint64_t(tint.g) << 40 | uint64_t(tint.b) << 48);
    look.add(n->getContentSize().width);
    look.add(n->getContentSize().height);
    if (const auto& standIn = n->getStandIn(); standIn && standIn.get() != mine) look.add(uint64_t(1 + *standIn));
    if (auto* s = dynamic_cast<const Sprite*>(n)) {
        const Texture2D* texture = s->getTexture();
        look.add(texture);
        look.add(uint64_t(texture ? texture->getName() : 0));
        const Rect r = s->getTextureRect();
        for (float f : {r.origin.x, r.origin.y, r.size.width, r.size.height}) look.add(f);
        const BlendFunc b = s->getBlendFunc();
        look.add(uint64_t(b.src) << 32 | b.dst);
        look.add(uint64_t(s->isFlipX()) << 1 | uint64_t(s->isFlipY()));
    } else if (auto* rt = dynamic_cast<const RenderTexture*>(n)) {
        look.add(uint64_t(rt->drawingCount()));
    } else if (auto* p = dynamic_cast<const ParticleSystem*>(n)) {
        if (p->isActive() || p->getParticleCount() > 0) look.moving = true;
    } else if (auto* timer = dynamic_cast<const ProgressTimer*>(n)) {
        look.add(timer->getPercentage());
    }
    if (ownOnly) return;
    look.add(uint64_t(n->getChildrenCount()));
    for (const Node* child : n->getChildren()) lookAt(child, look, actions, mine, false);
}

}  // namespace

StillScreen::~StillScreen() {
    if (m_hook) Director::getInstance()->removeFrameHook(m_hook);
    standIn(false);
}

void StillScreen::onEnter() {
    Node::onEnter();
    if (!m_hook) m_hook = Director::getInstance()->addFrameHook([this](float) { beforeFrame(); });
}

void StillScreen::onExit() {
    if (m_hook) Director::getInstance()->removeFrameHook(m_hook);
    m_hook = 0;
    release();
    Node::onExit();
}

void StillScreen::cleanup() {
    letGo();
    Node::cleanup();
}

void StillScreen::release() {
    *m_showing = false;
    m_copied = false;
    m_copyNow = false;
    m_lastLook = 0;
}

void StillScreen::letGo() {
    release();
    standIn(false);
    m_picture = nullptr;
    m_sprite = nullptr;
}

void StillScreen::collectHeld(std::vector<Held>& out) const {
    out.clear();
    const Node* below = this;
    for (Node* parent = getParent(); parent; below = parent, parent = parent->getParent()) {
        // Children of negative z draw before their parent's own picture, the rest after it.
        for (Node* child : parent->getChildren()) {
            if (child == below) break;
            out.push_back({child, false});
        }
        if (below->getZOrder() >= 0) out.push_back({parent, true});
    }
}

bool StillScreen::isFollowed() const {
    const Node* below = this;
    for (const Node* parent = getParent(); parent; below = parent, parent = parent->getParent()) {
        bool after = false;
        for (const Node* child : parent->getChildren()) {
            if (after && child->isVisible()) return true;
            after = after || child == below;
        }
    }
    return false;
}

void StillScreen::standIn(bool on) {
    for (const RefPtr<Node>& node : m_stoodIn)
        if (node->getStandIn() == m_showing) node->setStandIn(nullptr);
    m_stoodIn.clear();
    if (!on) return;
    // A node another picture already stands in for draws nothing while that one shows.
    for (const Held& held : m_held)
        if (!held.node->getStandIn()) {
            held.node->setStandIn(m_showing, held.ownOnly);
            m_stoodIn.emplace_back(held.node);
        }
}

void StillScreen::beforeFrame() {
    collectHeld(m_scratch);
    const bool sameNodes = m_scratch.size() == m_held.size() &&
                           std::equal(m_scratch.begin(), m_scratch.end(), m_held.begin(), [](const Held& a, const Held& b) {
                               return a.node == b.node && a.ownOnly == b.ownOnly;
                           });
    if (!sameNodes) {
        release();
        standIn(false);
        m_held.swap(m_scratch);
        standIn(true);
    }
    Look look;
    ActionManager& actions = *Director::getInstance()->getActionManager();
    for (const Held& held : m_held) lookAt(held.node, look, actions, m_showing.get(), held.ownOnly);
    const Size frame = Director::getInstance()->getFrameSize();
    const int wide = int(std::lround(frame.width)), high = int(std::lround(frame.height));
    // A new screen copies at once what it finds still (a pop-up's first frame); later, what
    // changed waits a frame, so nothing is copied frame after frame while it moves.
    const bool changed = m_looked && (look.hash != m_lastLook || wide != m_wide || high != m_high);
    m_looked = true;
    m_wide = wide, m_high = high;
    const bool lost = m_picture && m_picture->wasLost();
    if (look.moving || changed || lost || !m_visible) {
        release();
        if (!look.moving) m_lastLook = look.hash;
        return;
    }
    m_lastLook = look.hash;
    // As last frame: copied at this frame's place when not yet.
    m_copyNow = !m_copied && !(m_onTopOnly && isFollowed());
    *m_showing = m_copied;
}

void StillScreen::copyWindow() {
    m_copyNow = false;
    if (!m_picture || m_picture->getPixelsWide() != m_wide || m_picture->getPixelsHigh() != m_high) {
        m_picture = RenderTexture::create(m_wide, m_high, 1);
        if (!m_picture) {
            logOnce("still-screen", "still screen: no %d x %d picture; the screen draws itself", m_wide, m_high);
            return;
        }
        // Copied again by this node, never kept for a lost context.
        m_picture->setRedrawnByOwner(true);
        m_picture->getTexture()->setAliasTexParameters();
        m_sprite = Sprite::createWithTexture(m_picture->getTexture());
        m_sprite->setFlipY(true);
        m_sprite->setAnchorPoint(Vec2(0, 0));
        m_sprite->setPosition(0, 0);
        m_sprite->setBlendFunc(BlendFunc::disabled());
    }
    m_copied = Renderer::instance().copyTargetTo(m_picture->getTexture()->getName(), m_wide, m_high);
    if (!m_copied) logOnce("still-screen-copy", "still screen: the window cannot be copied; it draws itself");
    m_picture->setRedrawn();
    ++m_copies;
}

void StillScreen::visit() {
    Renderer& renderer = Renderer::instance();
    // Drawn into a picture, the held nodes draw themselves; a larger copy may hold this one.
    if (!m_visible || renderer.targetDepth() != 1 || isStoodIn()) return;
    // Copied only where nothing darkens it: a dimmer over it darkens its picture as it draws.
    if (m_copyNow && getDimmedTo() == 255 && getTint() == colors::white && renderer.currentTint() == colors::white) {
        copyWindow();
        return;
    }
    m_copyNow = false;
    if (!*m_showing || !m_sprite) return;
    // The copy's pixels on the window's, whatever the ancestors' transforms.
    const Rect unit = renderer.targetPixelRect(Rect(0, 0, 1, 1));
    const AffineTransform pointsToPixels{unit.size.width, 0, 0, unit.size.height, unit.origin.x, unit.origin.y};
    renderer.pushTransform(pointsToPixels.inverse());
    const bool tinted = beginTint();
    m_sprite->visit();
    endTint(tinted);
    renderer.popTransform();
}

}  // namespace engine
