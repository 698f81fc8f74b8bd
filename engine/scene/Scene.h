#pragma once
// The root of what is on screen; the director runs one at a time.
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create() { return makeAutoreleased<Scene>(); }
    // Covers the design size; its position is its lower-left corner.
    bool init() override;
    // Covers the new design size before its children are laid out for it.
    void layoutAgain() override;
};

}  // namespace engine
