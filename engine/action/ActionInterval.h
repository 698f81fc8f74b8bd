#pragma once
// Actions that change one property of their node over a duration. Each one reads the property
// when it starts and lands exactly on its end value when its time is up; stopping one early
// leaves the node where it was.
#include <functional>

#include "engine/action/Action.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

namespace engine {

// Moves the node's position to a point.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, Vec2 position);
    bool init(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;

private:
    Vec2 m_start, m_end;
};

// Moves the node by an offset from where it stands when the action starts. Relative moves add
// up: two MoveBy in one Spawn move the node by the sum of their offsets.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    bool init(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;

private:
    Vec2 m_start, m_last, m_delta;
};

// Hops along a line: `jumps` arcs of `height` points while moving by `delta` (adds up with
// other relative moves, like MoveBy). A zero delta hops in place.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, Vec2 delta, float height, unsigned jumps);
    bool init(float duration, Vec2 delta, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;

protected:
    Vec2 m_start, m_last, m_delta;
    float m_height = 0;
    unsigned m_jumps = 1;
};

// Hops to a point; the offset is measured when the action starts.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, Vec2 position, float height, unsigned jumps);
    bool init(float duration, Vec2 position, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpTo* clone() const override;

private:
    Vec2 m_end, m_origin;
};

// Scales to a uniform factor, or to separate x and y factors.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

protected:
    float m_startX = 1, m_startY = 1, m_endX = 1, m_endY = 1;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    bool init(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;

private:
    float m_factorX = 1, m_factorY = 1;
};

// Turns from the current rotation straight to `degrees`, with no wrapping modulo 360: from 270
// to 450 it sweeps 180 degrees clockwise, from 350 to 10 it sweeps 340 degrees back. Gauges
// rely on this; pass the angle you want the sweep to end at.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

private:
    float m_start = 0, m_end = 0;
};

// Turns by `degrees` (clockwise positive) from the rotation at start.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;

private:
    float m_start = 0, m_delta = 0;
};

// Fades the node's own opacity (Node::setOpacity) to a value.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    uint8_t m_start = 255, m_end = 255;
};

// Fades to fully opaque (255) from whatever the opacity is at start.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 255); }
    FadeIn* clone() const override;
};

// Fades to fully transparent (0).
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 0); }
    FadeOut* clone() const override;
};

// Tints the node's colour (Node::setColor) to a colour.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, Color3B color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, Color3B{r, g, b}); }
    bool init(float duration, Color3B color);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;

private:
    Color3B m_start, m_end;
};

// Adds signed offsets to each colour channel; channels stop at 0 and 255.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int dr, int dg, int db);
    bool init(float duration, int dr, int dg, int db);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override;

private:
    Color3B m_start;
    int m_dr = 0, m_dg = 0, m_db = 0;
};

// Does nothing for a while; the pause in a Sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    DelayTime* clone() const override;
};

// Hides and shows the node `times` times; the visibility it had at start comes back when the
// blink ends or is stopped.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned times);
    bool init(float duration, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Blink* clone() const override;

private:
    unsigned m_times = 1;
    bool m_originalVisible = true;
};

// Calls `apply` with a value going from `from` to `to`; ends with exactly `to`. For widgets that
// animate something that is not a node property (a scroll offset, a percentage).
class ActionFloat : public ActionInterval {
public:
    static ActionFloat* create(float duration, float from, float to, std::function<void(float)> apply);
    bool init(float duration, float from, float to, std::function<void(float)> apply);
    void update(float t) override;
    ActionFloat* clone() const override;

private:
    float m_from = 0, m_to = 0;
    std::function<void(float)> m_apply;
};

}  // namespace engine
