#pragma once
// Three stars that decorate a chooser's title.
#include "engine/scene/Node.h"

namespace VimbleDraw {

class StarsBar : public engine::Node {
public:
    // 320 × 80 (× DDConstant::s_scale), anchored at its centre.
    static StarsBar* create() { return engine::makeAutoreleased<StarsBar>(); }
    bool init() override;
};

}  // namespace VimbleDraw
