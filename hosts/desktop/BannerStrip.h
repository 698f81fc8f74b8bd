#pragma once
// The yellow strip a host without an advertising network draws where a phone's banner would be:
// shown, hidden and moved as the game asks, so every screen is seen with the banner it will have.
#include "engine/core/Geometry.h"

class BannerStrip {
public:
    // enabled false (the desktop's default): nothing is ever drawn.
    explicit BannerStrip(bool enabled = true) : m_enabled(enabled) {}

    void show(bool show) { m_shown = show; }
    void moveDown() { m_atBottom = true; }
    void moveUp() { m_atBottom = false; }

    bool isShown() const { return m_enabled && m_shown; }
    bool isAtBottom() const { return m_atBottom; }
    // Where the banner sits, in frame pixels with the origin bottom-left: a 320 × 50 phone banner
    // on the 480-point-wide world, centred at the top (or bottom after moveDown).
    engine::Rect rect(int frameWidth, int frameHeight) const;
    // Draws the strip over the frame just drawn; call after the frame, before presenting it.
    void draw(int frameWidth, int frameHeight) const;

private:
    bool m_enabled;
    bool m_shown = false;
    bool m_atBottom = false;
};
