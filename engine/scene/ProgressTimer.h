#pragma once
// Shows part of a sprite: a bar growing from a midpoint (fuel gauges) or a pie sweeping
// clockwise from 12 o'clock (cool-down rings). The node's content size is the sprite's, so
// anchor and position work as they would for the sprite itself.
#include "engine/scene/Sprite.h"

namespace engine {

enum class ProgressTimerType { Radial, Bar };

class ProgressTimer : public Node {
public:
    // Null when sprite is null. The timer starts radial at 0 %.
    static ProgressTimer* create(Sprite* sprite) { return makeAutoreleased<ProgressTimer>(sprite); }
    using Node::init;
    bool init(Sprite* sprite);

    void setType(ProgressTimerType type) { m_type = type; }
    ProgressTimerType getType() const { return m_type; }
    // 0..100; values outside are clamped.
    void setPercentage(float percentage);
    float getPercentage() const { return m_percentage; }
    // Bar: the point (fractions of the sprite, 0..1) the bar grows from; (0, 0) grows from the
    // lower-left. Radial: the centre of the pie.
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return m_midpoint; }
    // Bar only: how much each axis grows with the percentage, 0..1 per axis. (0, 1) fills
    // bottom-up at full width when the midpoint is (x, 0); (1, 0) fills left to right.
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return m_barChangeRate; }
    // Radial: sweep counter-clockwise. Bar: grow from the opposite end along the changing axes.
    void setReverseDirection(bool reverse) { m_reverse = reverse; }
    bool isReverseDirection() const { return m_reverse; }

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite.get(); }
    void setOpacity(uint8_t opacity) override;
    void setColor(Color3B color) override;

    void draw() override;

private:
    // Draws a convex polygon given as points in sprite fractions (a fan around the first).
    void drawPolygon(const Vec2* fractions, std::size_t count);

    RefPtr<Sprite> m_sprite;
    ProgressTimerType m_type = ProgressTimerType::Radial;
    float m_percentage = 0;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1, 1};
    bool m_reverse = false;
};

}  // namespace engine
