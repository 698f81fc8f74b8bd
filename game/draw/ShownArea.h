#pragma once
// A holder that shows its children only in a part of the window (the doodle canvas below the top
// bar): what lies outside that part is neither drawn nor seen nor touched.
#include "engine/scene/Node.h"

namespace VimbleDraw {

class ShownArea : public engine::Node {
public:
    static ShownArea* create() { return engine::makeAutoreleased<ShownArea>(); }

    // The part of the window, world points, where the children show. Set it again after the
    // holder or one of its parents moved.
    void setShownArea(const engine::Rect& world) {
        m_tShown = world;
        setVisitClip(worldToNodeTransform().apply(world));
    }
    const engine::Rect& getShownArea() const { return m_tShown; }

    bool getChildClipRect(engine::Rect* world) const override {
        *world = m_tShown;
        return true;
    }

private:
    engine::Rect m_tShown;
};

}  // namespace VimbleDraw
