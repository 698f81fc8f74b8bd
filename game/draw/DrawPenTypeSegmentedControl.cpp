/*
 * Builds five buttons side by side, each with a normal and a disabled look carrying pen pictures,
 * and keeps exactly the pictures that take a colour in members so they can be tinted later. A
 * touch runs through segButtonPressedCallback, which finds the sender's index, moves the selection
 * and then tells the listener. Setting the selection from code takes the same path without telling
 * anyone. The tint setters and setSegmentPitch use the buttons and sprites unchecked, so init must
 * have succeeded first.
 */
#include "game/draw/DrawPenTypeSegmentedControl.h"

#include <algorithm>

#include "game/draw/ChooserLayout.h"
#include "game/draw/DrawUiKit.h"
#include "game/support/Constants.h"

namespace VimbleDraw {
namespace {

using engine::Control;
using engine::Scale9Sprite;
using engine::Sprite;

// Icon scale on the normal look.
constexpr float kIconScaleN = 0.58f;
constexpr float kWidth = 264;
// Segment centres in unscaled units within kWidth, mirrored about the middle at 132 (27 + 237 =
// 264, 80 + 184 = 264). They are used only while the row is unfitted.
constexpr float kSegmentX[5] = {27, 80, 132, 184, 237};
// Larger than kIconScaleN, so the pen picture grows when its segment is chosen.
constexpr float kIconScaleD = 0.82f;

// One segment: the two looks, sized to the normal one, centred at (x, 27) × s.
CPPlusControlButton* makeSegment(engine::Node* parent, float x, Scale9Sprite* normal, Scale9Sprite* disabled) {
    CPPlusControlButton* button = CPPlusControlButton::create();
    button->setBackgroundSpriteForState(normal, Control::State::Normal);
    button->setBackgroundSpriteForState(disabled, Control::State::Disabled);
    button->setPreferredSize(normal->getOriginalSize());
    button->setZoomOnTouchDown(false);
    button->setPosition(x * DDConstant::s_scale, 27 * DDConstant::s_scale);
    parent->addChild(button);
    return button;
}

}  // namespace

// Each segment needs fresh looks because its icons are added to them; n and d are just reused
// names. Pictures that never change colour are added without being kept, so the tint setters leave
// them alone.
bool DrawPenTypeSegmentedControl::init() {
    if (!engine::Node::init()) return false;
    const float s = DDConstant::s_scale;
    setContentSize(engine::Size(kWidth * s, 54 * s));

    Scale9Sprite* n = frameScale9OrEmpty("draw_uiz.png");
    Scale9Sprite* d = frameScale9OrEmpty("draw_uizd.png");
    m_pNormalPenColorSprN = addCentredIcon(n, "draw_qbicd.png", kIconScaleN);
    addCentredIcon(n, "draw_qbic.png", kIconScaleN);
    m_pNormalPenColorSprD = addCentredIcon(d, "draw_qbicd.png", kIconScaleD);
    addCentredIcon(d, "draw_qbic.png", kIconScaleD);
    m_pNormalPenButton = makeSegment(this, kSegmentX[0], n, d);

    // The highlighter has two tinted pictures on each look, so four sprites are kept for it.
    n = frameScale9OrEmpty("draw_uizj.png");
    d = frameScale9OrEmpty("draw_uizjd.png");
    m_pLightPenColorSprN = addCentredIcon(n, "draw_ygbicd.png", kIconScaleN);
    addCentredIcon(n, "draw_ygbic.png", kIconScaleN);
    m_pLightPenLightSprN = addCentredIcon(n, "draw_ygbicg.png", kIconScaleN);
    m_pLightPenColorSprD = addCentredIcon(d, "draw_ygbicd.png", kIconScaleD);
    addCentredIcon(d, "draw_ygbic.png", kIconScaleD);
    m_pLightPenLightSprD = addCentredIcon(d, "draw_ygbicg.png", kIconScaleN);
    m_pLightPenButton = makeSegment(this, kSegmentX[1], n, d);

    n = frameScale9OrEmpty("draw_uizj.png");
    d = frameScale9OrEmpty("draw_uizjd.png");
    m_pDoubleColorPenColor1SprN = addCentredIcon(n, "draw_ssicd1.png", kIconScaleN);
    m_pDoubleColorPenColor2SprN = addCentredIcon(n, "draw_ssicd2.png", kIconScaleN);
    addCentredIcon(n, "draw_ssic.png", kIconScaleN);
    m_pDoubleColorPenColor1SprD = addCentredIcon(d, "draw_ssicd1.png", kIconScaleD);
    m_pDoubleColorPenColor2SprD = addCentredIcon(d, "draw_ssicd2.png", kIconScaleD);
    addCentredIcon(d, "draw_ssic.png", kIconScaleD);
    m_pDoubleColorPenButton = makeSegment(this, kSegmentX[2], n, d);

    n = frameScale9OrEmpty("draw_uizj.png");
    d = frameScale9OrEmpty("draw_uizjd.png");
    m_pChalkPenColorSprN = addCentredIcon(n, "draw_fbicd.png", kIconScaleN);
    addCentredIcon(n, "draw_fbic.png", kIconScaleN);
    m_pChalkPenColorSprD = addCentredIcon(d, "draw_fbicd.png", kIconScaleD);
    addCentredIcon(d, "draw_fbic.png", kIconScaleD);
    m_pChalkPenButton = makeSegment(this, kSegmentX[3], n, d);

    // The random-colour pen has no colour of its own, so no sprite is kept and there is no tint
    // setter for it.
    n = frameScale9OrEmpty("draw_uiy.png");
    d = frameScale9OrEmpty("draw_uiyd.png");
    addCentredIcon(n, "draw_sbic.png", kIconScaleN);
    addCentredIcon(d, "draw_sbic.png", kIconScaleD);
    m_pRandomColorPenButton = makeSegment(this, kSegmentX[4], n, d);

    // Runs after all five segments exist, since button(i) is used here without a null check.
    for (int i = 0; i < 5; ++i)
        button(i)->addTargetWithActionForControlEvents(this, &DrawPenTypeSegmentedControl::segButtonPressedCallback,
                                                       engine::ControlEvent::TouchDown);
    // Matches no segment, so a first setSelectedIndex(0) is not dropped as a repeat.
    m_nSelectedIndex = -1;
    return true;
}

// At scale 1, a pitch of 50 that clears the minimum puts the centres at 25, 75, 125, 175 and 225
// in a control 250 wide; 53 would need 265, more than 264, so the unfitted row returns.
void DrawPenTypeSegmentedControl::setSegmentPitch(float pitch) {
    const float s = DDConstant::s_scale;
    const bool unfitted = pitch <= 0 || 5 * pitch >= kWidth * s;
    // The fitted choice is already made, so a pitch raised here makes the control wider than the
    // caller asked; callers must read the content size back.
    pitch = std::max(pitch, kMinControlSide + kCellGap);
    for (int i = 0; i < 5; ++i) {
        CPPlusControlButton* b = button(i);
        // Measures the look, not the button: an earlier fit may have narrowed the button, and its
        // full width could not be recovered from that.
        auto* look = dynamic_cast<Scale9Sprite*>(b->getBackgroundSpriteForState(Control::State::Normal));
        const engine::Size own = look ? look->getOriginalSize() : b->getPreferredSize();
        // Only the width is cut, leaving kCellGap between neighbours; a look already narrower than
        // that keeps its own width.
        resizeButton(b, unfitted ? own : engine::Size(std::min(own.width, pitch - kCellGap), own.height));
        b->setPosition(unfitted ? kSegmentX[i] * s : pitch * (float(i) + 0.5f), b->getPositionY());
    }
    setContentSize(engine::Size(unfitted ? kWidth * s : 5 * pitch, getContentSize().height));
}

// Null for any index outside 0 to 4, including the -1 that means nothing is selected;
// setSelectedIndex relies on this.
CPPlusControlButton* DrawPenTypeSegmentedControl::button(int index) const {
    switch (index) {
        case 0: return m_pNormalPenButton;
        case 1: return m_pLightPenButton;
        case 2: return m_pDoubleColorPenButton;
        case 3: return m_pChalkPenButton;
        case 4: return m_pRandomColorPenButton;
        default: return nullptr;
    }
}

// An index outside 0 to 4 leaves every segment enabled, which clears the selection. The listener
// is not told.
void DrawPenTypeSegmentedControl::setSelectedIndex(int index) {
    if (index == m_nSelectedIndex) return;
    const int previous = m_nSelectedIndex;
    m_nSelectedIndex = index;
    if (CPPlusControlButton* old = button(previous)) old->setEnabled(true);
    if (CPPlusControlButton* now = button(index)) now->setEnabled(false);
}

// Both looks are tinted, so the colour stays the same when selection swaps one look for the other.
void DrawPenTypeSegmentedControl::setNormalPenColor(engine::Color3B color) {
    m_pNormalPenColorSprN->setColor(color);
    m_pNormalPenColorSprD->setColor(color);
}

void DrawPenTypeSegmentedControl::setLightPenColor(engine::Color3B color) {
    for (Sprite* s : {m_pLightPenColorSprN, m_pLightPenLightSprN, m_pLightPenColorSprD, m_pLightPenLightSprD})
        s->setColor(color);
}

void DrawPenTypeSegmentedControl::setDoubleColorPenColor(engine::Color3B outside, engine::Color3B inside) {
    m_pDoubleColorPenColor1SprN->setColor(outside);
    m_pDoubleColorPenColor1SprD->setColor(outside);
    m_pDoubleColorPenColor2SprN->setColor(inside);
    m_pDoubleColorPenColor2SprD->setColor(inside);
}

void DrawPenTypeSegmentedControl::setChalkPenColor(engine::Color3B color) {
    m_pChalkPenColorSprN->setColor(color);
    m_pChalkPenColorSprD->setColor(color);
}

// The selection moves before the listener is called, so getSelectedIndex already gives the new
// kind inside that call.
void DrawPenTypeSegmentedControl::segButtonPressedCallback(engine::Ref* sender, engine::ControlEvent) {
    for (int i = 0; i < 5; ++i) {
        if (button(i) != sender) continue;
        setSelectedIndex(i);
        notify(m_pListener, m_valueChangedSelector, this);
        return;
    }
}

}  // namespace VimbleDraw
