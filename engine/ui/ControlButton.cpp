/*
 * Shows a touch button whose look is worked out anew from per-state tables of backgrounds, titles
 * and colours. The setters store a value and then call needsLayout, which picks the entry for the
 * current state, falls back to Normal, and derives the size and the child positions. Touch
 * handlers keep m_pushed and the highlight in step with the finger and report through
 * sendActionsForControlEvents. Layout does nothing until init has set m_ready, so the init
 * functions run init before they add children.
 */
#include "engine/ui/ControlButton.h"

#include <algorithm>

#include "engine/scene/Label.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine {
namespace {

constexpr int kBackgroundZ = -1;
constexpr int kTitleZ = 1;

// A new object starts with one reference, owned here. Failure gives it up at once; success hands
// it to the autorelease pool, so a caller that wants to keep the button must retain it or add it
// to a parent.
template <class Init>
ControlButton* build(Init init) {
    auto* b = new ControlButton();
    if (!init(b)) {
        b->release();
        return nullptr;
    }
    b->autorelease();
    return b;
}

}  // namespace

ControlButton* ControlButton::create(Node* background) {
    return build([&](ControlButton* b) { return b->initWithBackgroundSprite(background); });
}

ControlButton* ControlButton::create(Node* label, Node* background) {
    return build([&](ControlButton* b) { return b->initWithLabelAndBackgroundSprite(label, background); });
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    return build([&](ControlButton* b) { return b->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize); });
}

bool ControlButton::init() {
    if (!Control::init()) return false;
    // Set after the base is initialised: a needsLayout call arriving earlier returns at once, and
    // the call below does the first real layout.
    m_ready = true;
    needsLayout();
    return true;
}

bool ControlButton::initWithBackgroundSprite(Node* background) {
    if (!ControlButton::init()) return false;
    setBackgroundSpriteForState(background, State::Normal);
    return true;
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* label, Node* background) {
    if (!ControlButton::init()) return false;
    setTitleLabel(label);
    setBackgroundSpriteForState(background, State::Normal);
    return true;
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                        float fontSize) {
    if (!ControlButton::init()) return false;
    Label* label = Label::create(title, fontName, fontSize);
    if (!label) return false;
    // Stored before setTitleLabel, which then finds a Normal title and does not take one from the
    // label.
    m_titles[State::Normal] = title;
    setTitleLabel(label);
    return true;
}

// One node may serve several states, so it can leave the children only when no other state still
// refers to it.
bool ControlButton::isUsedByOtherState(Node* node, State state) const {
    for (const auto& [s, bg] : m_backgrounds)
        if (s != state && bg.get() == node) return true;
    return false;
}

void ControlButton::setBackgroundSpriteForState(Node* background, State state) {
    auto it = m_backgrounds.find(state);
    if (it != m_backgrounds.end()) {
        Node* old = it->second.get();
        if (old == background) return;
        // Erasing the entry drops the map's reference, yet old is still compared and removed
        // below; keep holds it until the block ends.
        RefPtr<Node> keep(old);
        m_backgrounds.erase(it);
        if (old && old->getParent() == this && !isUsedByOtherState(old, state)) removeChild(old, true);
        // m_currentBackground owns nothing, so it must not go on pointing at a node that may now
        // be freed.
        if (m_currentBackground == old) m_currentBackground = nullptr;
    }
    // Null is never stored, which is why needsLayout can use the map's nodes without a check. The
    // entry is made before the node leaves another parent, so its reference keeps the node alive
    // in between.
    if (background) {
        m_backgrounds[state] = background;
        if (background->getParent() != this) {
            if (background->getParent()) background->removeFromParentAndCleanup(false);
            addChild(background, kBackgroundZ);
        }
        // needsLayout places the node at the button's centre, which centres it only if its
        // position refers to a middle anchor.
        background->ignoreAnchorPointForPosition(false);
        background->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    needsLayout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* frame, State state) {
    // When no sprite can be made from the frame, the state keeps the background it had.
    if (Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame)) setBackgroundSpriteForState(s, state);
}

Node* ControlButton::getBackgroundSpriteForState(State state) const {
    auto it = m_backgrounds.find(state);
    return it == m_backgrounds.end() ? nullptr : it->second.get();
}

void ControlButton::setTitleLabel(Node* label) {
    if (m_titleLabel.get() == label) return;
    if (m_titleLabel && m_titleLabel->getParent() == this) removeChild(m_titleLabel.get(), true);
    m_titleLabel = label;
    if (label) {
        if (label->getParent()) label->removeFromParentAndCleanup(false);
        label->ignoreAnchorPointForPosition(false);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(label, kTitleZ);
        // A Normal title set earlier wins over the label's own text: with "Play" stored, a label
        // reading "OK" is changed to "Play" by the layout below. Without one, the label's text is
        // adopted so that layout does not blank it.
        if (auto* l = dynamic_cast<Label*>(label); l && !m_titles.count(State::Normal))
            m_titles[State::Normal] = l->getString();
    }
    needsLayout();
}

void ControlButton::setTitleForState(const std::string& title, State state) {
    m_titles[state] = title;
    needsLayout();
}

std::string ControlButton::getTitleForState(State state) const {
    auto it = m_titles.find(state);
    if (it == m_titles.end()) it = m_titles.find(State::Normal);
    return it == m_titles.end() ? std::string() : it->second;
}

void ControlButton::setTitleColorForState(Color3B color, State state) {
    m_titleColors[state] = color;
    needsLayout();
}

void ControlButton::setPreferredSize(Size size) {
    m_preferredSize = size;
    needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
    m_marginH = horizontal;
    m_marginV = vertical;
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    // m_zoomed stops a repeated highlight from scaling twice, 1.1 * 1.1 = 1.21. The old scale is
    // stored rather than divided back, so 0.8 goes to 0.88 and returns to exactly 0.8.
    if (highlighted && m_zoomOnTouchDown && !m_zoomed) {
        m_scaleBeforeZoomX = getScaleX();
        m_scaleBeforeZoomY = getScaleY();
        setScaleX(m_scaleBeforeZoomX * kZoomFactor);
        setScaleY(m_scaleBeforeZoomY * kZoomFactor);
        m_zoomed = true;
    } else if (!highlighted && m_zoomed) {
        // Restore even if zooming was switched off meanwhile, or the button would stay big.
        setScaleX(m_scaleBeforeZoomX);
        setScaleY(m_scaleBeforeZoomY);
        m_zoomed = false;
    }
}

// The order matters: the text is set before the title is measured, and the size is known before
// the children are centred in it.
void ControlButton::needsLayout() {
    if (!m_ready) return;
    Node* shown = getBackgroundSpriteForState(m_state);
    if (!shown) shown = getBackgroundSpriteForState(State::Normal);
    m_currentBackground = shown;
    // Compared by node, not by state, so a background shared by two states stays visible in both.
    for (auto& [state, bg] : m_backgrounds) bg->setVisible(bg.get() == shown);

    Label* label = dynamic_cast<Label*>(m_titleLabel.get());
    if (label) {
        const std::string title = getTitleForState(m_state);
        if (label->getString() != title) label->setString(title);
        auto c = m_titleColors.find(m_state);
        if (c == m_titleColors.end()) c = m_titleColors.find(State::Normal);
        if (c != m_titleColors.end()) label->setColor(c->second);
    }

    Size size = m_preferredSize;
    // One missing dimension discards the whole preferred size; 200 x 0 counts as none. A title of
    // 60 x 20 with margins 12 and 2 then gives 84 x 24.
    if (size.width <= 0 || size.height <= 0) {
        if (m_titleLabel) {
            const Size t = m_titleLabel->boundingBox().size;
            size = Size(t.width + 2 * m_marginH, t.height + 2 * m_marginV);
        } else if (Node* normal = getBackgroundSpriteForState(State::Normal)) {
            size = normal->getContentSize();
        } else if (shown) {
            size = shown->getContentSize();
        }
    }
    setContentSize(size);
    const Vec2 centre(size.width / 2, size.height / 2);
    for (auto& [state, bg] : m_backgrounds) {
        if (auto* s9 = dynamic_cast<Scale9Sprite*>(bg.get())) s9->setPreferredSize(size);
        bg->setPosition(centre);
    }
    if (m_titleLabel) m_titleLabel->setPosition(centre);
}

bool ControlButton::touchBegan(Touch* touch, Event*) {
    // m_pushed turns away a second finger while the first holds the button. It is set before the
    // event goes out, so a callback already sees the button as pushed.
    if (m_pushed || !canClaimTouch(touch)) return false;
    m_pushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    return true;
}

void ControlButton::touchMoved(Touch* touch, Event*) {
    if (!m_pushed || !m_enabled) return;
    const bool inside = isTouchInside(touch);
    // The highlight doubles as the memory of whether the last move was inside. Leaving and
    // returning gives DragExit, DragOutside, DragEnter, DragInside. Each branch sends its event
    // last, because a callback may remove the button.
    if (inside && !m_highlighted) {
        setHighlighted(true);
        sendActionsForControlEvents(ControlEvent::TouchDragEnter);
    } else if (inside) {
        sendActionsForControlEvents(ControlEvent::TouchDragInside);
    } else if (m_highlighted) {
        setHighlighted(false);
        sendActionsForControlEvents(ControlEvent::TouchDragExit);
    } else {
        sendActionsForControlEvents(ControlEvent::TouchDragOutside);
    }
}

void ControlButton::touchEnded(Touch* touch, Event*) {
    if (!m_pushed) return;
    m_pushed = false;
    // Measured before the highlight goes, while the zoom still applies: a button 100 wide covers
    // 110 then, and a release on that outer rim counts as inside.
    const bool inside = isTouchInside(touch);
    setHighlighted(false);
    // A button disabled while pressed (a list marking its choice) keeps its disabled look and
    // sends nothing more: sendActionsForControlEvents ignores disabled controls.
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void ControlButton::touchCancelled(Touch*, Event*) {
    if (!m_pushed) return;
    m_pushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}  // namespace engine
