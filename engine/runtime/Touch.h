#pragma once
// One finger. Locations are in design points (y up) unless the name says "InView"
// (pixels of the frame, origin top-left, as the platform delivers them).
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    Touch() = default;
    int getID() const { return m_id; }
    Vec2 getLocationInView() const { return m_point; }
    Vec2 getPreviousLocationInView() const { return m_previous; }
    Vec2 getStartLocationInView() const { return m_start; }
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // Movement since the previous event, in design points.
    Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }

    void setTouchInfo(int id, Vec2 viewPoint) {
        m_id = id;
        m_previous = m_started ? m_point : viewPoint;
        if (!m_started) m_start = viewPoint;
        m_point = viewPoint;
        m_started = true;
    }

private:
    int m_id = 0;
    bool m_started = false;
    Vec2 m_point, m_previous, m_start;
};

class Event {};

// Receives touches. Targeted delegates get one touch at a time and claim it by returning true
// from touchBegan; standard delegates get every unclaimed touch of an event.
class TouchDelegate {
public:
    virtual ~TouchDelegate();
    virtual bool touchBegan(Touch* touch, Event* event) { return false; }
    virtual void touchMoved(Touch* touch, Event* event) {}
    virtual void touchEnded(Touch* touch, Event* event) {}
    virtual void touchCancelled(Touch* touch, Event* event) {}
    virtual void touchesBegan(const std::vector<Touch*>& touches, Event* event) {}
    virtual void touchesMoved(const std::vector<Touch*>& touches, Event* event) {}
    virtual void touchesEnded(const std::vector<Touch*>& touches, Event* event) {}
    virtual void touchesCancelled(const std::vector<Touch*>& touches, Event* event) {}
};

}  // namespace engine
