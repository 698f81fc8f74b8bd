/*
 * Every change of value, from code or from a finger, goes through setValue, which clamps it, lays
 * the sprites out and sends ValueChanged only if the number differs. A touch becomes a value
 * through its x in the slider's own space, and the layout maps that value back to the thumb's x.
 * One finger is tracked at a time: m_pushed is set when a touch is claimed and cleared when it
 * ends or is cancelled.
 */
#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

Slider* Slider::create(const std::string& trackFile, const std::string& progressFile, const std::string& thumbFile) {
    Sprite* track = Sprite::create(trackFile);
    Sprite* progress = Sprite::create(progressFile);
    Sprite* thumb = Sprite::create(thumbFile);
    return create(track, progress, thumb);
}

bool Slider::init(Sprite* track, Sprite* progress, Sprite* thumb) {
    if (!track || !progress || !thumb) {
        logOnce("slider-missing-sprite", "slider: track, progress and thumb sprites are all needed");
        return false;
    }
    if (!Control::init()) return false;
    m_track = track;
    m_progress = progress;
    m_thumb = thumb;
    // Taken before the first layout narrows the progress sprite, since later widths are computed
    // from this full rect.
    m_progressRect = progress->getTexture() ? progress->getTextureRect() : Rect(Vec2(), progress->getContentSize());
    setContentSize(track->getContentSize());
    track->ignoreAnchorPointForPosition(false);
    track->setAnchorPoint(Vec2(0.5f, 0.5f));
    progress->ignoreAnchorPointForPosition(false);
    progress->setAnchorPoint(Vec2(0, 0.5f));
    thumb->ignoreAnchorPointForPosition(false);
    thumb->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(track, 0);
    addChild(progress, 1);
    addChild(thumb, 2);
    needsLayout();
    return true;
}

void Slider::setValue(float value) {
    value = std::clamp(value, m_minimum, m_maximum);
    if (value == m_value) {
        // The bounds may have moved though the value did not: with value 1, raising the maximum
        // from 1 to 4 takes the thumb from the right end to a quarter, without an event.
        needsLayout();
        return;
    }
    m_value = value;
    needsLayout();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Slider::setMinimumValue(float minimum) {
    m_minimum = minimum;
    // The bounds must be in order before setValue, as std::clamp requires it. A minimum of 3 on 0
    // to 1 gives 3 to 3, and the value becomes 3.
    m_maximum = std::max(m_maximum, minimum);
    setValue(m_value);
}

void Slider::setMaximumValue(float maximum) {
    m_maximum = maximum;
    m_minimum = std::min(m_minimum, maximum);
    setValue(m_value);
}

void Slider::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    if (m_thumb) m_thumb->setOpacity(enabled ? 255 : 128);
}

void Slider::needsLayout() {
    if (!m_track) return;
    const Size size = m_contentSize;
    const float range = m_maximum - m_minimum;
    // Equal bounds would divide by zero, so the thumb then rests at the left end.
    const float fraction = range > 0 ? (m_value - m_minimum) / range : 0;
    const float x = fraction * size.width;
    m_track->setPosition(Vec2(size.width / 2, size.height / 2));
    m_progress->setPosition(Vec2(0, size.height / 2));
    if (m_progress->getTexture()) {
        // Show the left part of the picture, unstretched, up to the thumb.
        const float full = m_progressRect.size.width;
        const float shown = size.width > 0 ? full * x / size.width : 0;
        m_progress->setTextureRect(Rect(m_progressRect.origin, Size(shown, m_progressRect.size.height)));
    } else {
        m_progress->setContentSize(Size(x, m_progressRect.size.height));
    }
    m_thumb->setPosition(Vec2(x, size.height / 2));
    m_thumb->setColor(m_highlighted ? Color3B{180, 180, 180} : Color3B{255, 255, 255});
}

bool Slider::hitsSlider(const Touch* touch) const {
    if (isTouchInside(touch)) return true;
    // The thumb's bounding box is in the slider's space, so the touch is converted to that space
    // first.
    const Vec2 p = convertTouchToNodeSpace(touch);
    return m_thumb->boundingBox().containsPoint(p);
}

float Slider::valueForTouch(const Touch* touch) const {
    const float w = m_contentSize.width;
    if (w <= 0) return m_minimum;
    // A finger dragged past an end holds that end's value. With width 200 and bounds 1 to 5, x =
    // 50 gives 2 and x = 260 gives 5.
    const float x = std::clamp(convertTouchToNodeSpace(touch).x, 0.0f, w);
    return m_minimum + (m_maximum - m_minimum) * x / w;
}

bool Slider::touchBegan(Touch* touch, Event*) {
    if (m_pushed || !m_enabled || !m_running || !hasVisibleParents() || !hitsSlider(touch)) return false;
    m_pushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    // The value jumps to the finger at once, so listeners get TouchDown before any ValueChanged.
    setValue(valueForTouch(touch));
    return true;
}

void Slider::touchMoved(Touch* touch, Event*) {
    if (!m_pushed) return;
    setValue(valueForTouch(touch));
}

void Slider::touchEnded(Touch* touch, Event*) {
    if (!m_pushed) return;
    setValue(valueForTouch(touch));
    m_pushed = false;
    setHighlighted(false);
    // Tested after setValue has moved the thumb, so a release on the thumb's new place counts as
    // inside.
    sendActionsForControlEvents(hitsSlider(touch) ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Slider::touchCancelled(Touch*, Event*) {
    // The last dragged value stays; a cancel does not restore the earlier one.
    if (!m_pushed) return;
    m_pushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}  // namespace engine
