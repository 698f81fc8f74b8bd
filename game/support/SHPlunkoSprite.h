#pragma once
// The games-portal button: nine letters that pop one after another along an arc, over and
// over, on a nine-slice button face. The start screen and the showcase each show one.
#include <array>
#include <functional>

#include "engine/scene/Node.h"

namespace engine {
class ControlButton;
class Sprite;
}  // namespace engine

class SHPlunkoSprite : public engine::Node {
public:
    // radius 0 lays the letters in a straight row; animStartDelay is the first pop's delay and
    // sets the cycle (animStartDelay + 1.1 s). Missing letter pictures leave gaps, never null.
    static SHPlunkoSprite* create(float offsetAlpha, float radius, float animStartDelay);

    bool init() override { return true; }
    // Builds the nine letters and starts their pops; create() calls it once.
    virtual void initSprite();

    virtual float getRadius() const { return m_fRadius; }
    virtual void setRadius(float radius) { m_fRadius = radius; }
    // Stored for the callers; the animation does not read it.
    virtual float getOffsetAlpha() const { return m_fOffsetAlpha; }
    virtual void setOffsetAlpha(float offsetAlpha) { m_fOffsetAlpha = offsetAlpha; }
    virtual float getAnimStartDelay() const { return m_fAnimStartDelay; }
    virtual void setAnimStartDelay(float delay) { m_fAnimStartDelay = delay; }

    // Letter j (0 to 8): a child of this node, null if its picture was missing.
    engine::Sprite* getLetter(int j) const { return m_pLetters[j]; }

    static constexpr int kLetterCount = 9;

    // The whole button as the scenes show it: "ui_start.png" face ("ui_start1.png" pressed),
    // these letters on it, starting at scale 0 and popping up once to rest at 0.8. onTap runs
    // on touch-up inside. Position it and add it at z-order 1.
    static engine::ControlButton* createPortalButton(std::function<void()> onTap);

protected:
    std::array<engine::Sprite*, kLetterCount> m_pLetters{};  // children; not owned
    float m_fRadius = 0;
    float m_fOffsetAlpha = 0;
    float m_fAnimStartDelay = 0;
};
