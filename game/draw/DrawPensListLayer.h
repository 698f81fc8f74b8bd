#pragma once
// The colour grid of the pen chooser: one cell per colour the current pen kind offers (four
// rows of six), or a single cell for the random-colour pen.
#include "game/draw/DrawCellGrid.h"

namespace VimbleDraw {

class DrawPensListLayer : public DrawCellGrid {
public:
    // Pen kinds as the chooser numbers them: 0 normal, 1 highlighter, 2 two-colour, 3 chalk, 4 random.
    using PenType = int;

    // A width × height grid showing the normal pen's colours; null on failure.
    static DrawPensListLayer* create(float width, float height) {
        return engine::makeAutoreleased<DrawPensListLayer>(width, height);
    }
    using DrawCellGrid::init;
    bool init(float width, float height) { return initWithWidthAndHeight(width, height); }
    bool initWithWidthAndHeight(float width, float height) override;

    virtual PenType getPenType() const { return m_nPenType; }
    // Rebuilds the cells for kind; the current kind keeps its cells. Set the selection after it.
    virtual void setPenType(PenType kind);

private:
    PenType m_nPenType = -1;
};

}  // namespace VimbleDraw
