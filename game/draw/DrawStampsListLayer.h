#pragma once
// The stamp grid of the stamp chooser: the 24 stamps of the catalogue in six rows of four,
// stamp 1 at the top left.
#include "game/draw/DrawCellGrid.h"

namespace VimbleDraw {

class DrawStampsListLayer : public DrawCellGrid {
public:
    // A width × height grid of every stamp; null on failure.
    static DrawStampsListLayer* create(float width, float height) {
        return engine::makeAutoreleased<DrawStampsListLayer>(width, height);
    }
    using DrawCellGrid::init;
    bool init(float width, float height) { return initWithWidthAndHeight(width, height); }
    bool initWithWidthAndHeight(float width, float height) override;
};

}  // namespace VimbleDraw
