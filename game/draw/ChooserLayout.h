#pragma once
// Where the pieces of a doodle chooser go in the room a window leaves it, so that every control
// is drawn at least a finger's width (44 points) on its short side on any window shape. One
// planner serves the pen and the stamp chooser: the panel is drawn from the chooser's own
// picture, whose orange strip along the top holds the title and close button (or, when the
// window is short, the pen chooser's kind and width bar beside the close button, or for a
// chooser without a bar a thin border with the close button beside the grid); the cell grid
// fills the cream part, in more columns when the window is short, and in pages with arrows
// when even that does not fit.
#include "engine/core/Geometry.h"

namespace VimbleDraw {

constexpr float kMinControlSide = 44;  // the smallest a control is drawn on its short side
constexpr float kCellGap = 2;          // between neighbouring cells

// The panel picture's parts, in points: the orange strip along the top, the border round the
// cream part, and the centre slice that stretches.
constexpr float kPanelStrip = 60;
constexpr float kPanelBorder = 14;
engine::Rect panelCapInsets(engine::Size picture);

// How a list of cells lies in a box.
struct CellFit {
    int columns = 1, rows = 1;  // of one page
    int pages = 1;
    engine::Size pitch;  // from one cell's centre to the next
    engine::Size cell;   // drawn size of a cell
    int perPage() const { return columns * rows; }
    // Width taken by each page arrow and its gap, on both ends of the grid when paged.
    float arrowSpace() const;
    engine::Size size() const;
};

// `count` cells of a picture `cell` big, which the unfitted layout spaces `pitch` apart in
// `columns` columns, in a box of `room`: those columns when the rows fit, else the first
// column count dividing the list evenly whose rows fit, else pages of the rows that fit.
CellFit fitCells(int count, engine::Size room, engine::Size cell, engine::Size pitch, int columns);

// What a chooser shows besides its grid.
struct ChooserParts {
    engine::Size bar;       // a bar of controls above the grid (its least size); zero for none
    engine::Size close;     // the close button
    int cells = 0;          // the most cells the grid will show
    engine::Size cell, pitch;
    int columns = 1;
    float widest = 0;       // the panel is at most this wide (and never wider than the room)
    float narrowest = 0;    // nor narrower than this
};

struct ChooserPlan {
    bool header = true;     // title row in the strip; else the bar is there, beside the close button
    bool strip = true;      // the panel shows its strip; else a thin border all round
    engine::Size panel;
    engine::Vec2 centre;    // of the panel, in the room's space
    engine::Vec2 close;     // centre of the close button, panel space
    engine::Vec2 title;     // centre of the title, panel space
    engine::Rect bar;       // panel space; empty when there is no bar
    engine::Rect grid;      // panel space
    CellFit fit;
};

// The arrangement closest to the unfitted one whose grid shows every cell at once: the title in
// the strip and the bar (if any) above the grid; then, with a bar, the bar in the strip, or
// without one, no strip and the close button beside the grid. When none does, the last one, paged.
ChooserPlan planChooser(const engine::Rect& room, const ChooserParts& parts);

}  // namespace VimbleDraw
