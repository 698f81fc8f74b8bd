#pragma once
// A horizontal value slider: a track, a progress bar that fills it up to the thumb, and the
// thumb. Dragging the thumb or touching the track sets the value and sends ValueChanged.
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/ui/Control.h"

namespace engine {

class Slider : public Control {
public:
    // The slider is as big as the track; the progress sprite is shown from its left edge to
    // the thumb (any of them may be an empty sprite with a content size). Null if one is null.
    static Slider* create(Sprite* track, Sprite* progress, Sprite* thumb) {
        return makeAutoreleased<Slider>(track, progress, thumb);
    }
    // The same from picture files; null (logged once) if one is missing.
    static Slider* create(const std::string& trackFile, const std::string& progressFile, const std::string& thumbFile);

    bool init() override { return false; }
    virtual bool init(Sprite* track, Sprite* progress, Sprite* thumb);

    // Clamped to [minimum, maximum]. Sends ValueChanged when the value changes.
    void setValue(float value);
    float getValue() const { return m_value; }
    // Raising the minimum above the maximum (or the reverse) moves the other bound with it.
    void setMinimumValue(float minimum);
    float getMinimumValue() const { return m_minimum; }
    void setMaximumValue(float maximum);
    float getMaximumValue() const { return m_maximum; }

    Sprite* getTrackSprite() const { return m_track.get(); }
    Sprite* getProgressSprite() const { return m_progress.get(); }
    Sprite* getThumbSprite() const { return m_thumb.get(); }

    void setEnabled(bool enabled) override;

    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;

protected:
    void needsLayout() override;

private:
    // The touch hits the track box or the thumb (which may stick out of the track).
    bool hitsSlider(const Touch* touch) const;
    float valueForTouch(const Touch* touch) const;

    RefPtr<Sprite> m_track, m_progress, m_thumb;
    Rect m_progressRect;  // the progress sprite's full texture rect
    float m_minimum = 0, m_maximum = 1, m_value = 0;
};

}  // namespace engine
