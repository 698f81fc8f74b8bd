/*
 * Fills the grid with one cell per catalogue stamp, each with a normal and a selected look that
 * carry the same icon.
 */
#include "game/draw/DrawStampsListLayer.h"

#include "game/draw/DrawUiKit.h"
#include "game/draw/ResourcesLoader.h"

namespace VimbleDraw {

bool DrawStampsListLayer::initWithWidthAndHeight(float width, float height) {
    if (!DrawCellGrid::initWithWidthAndHeight(width, height)) return false;
    Cells cells;
    const auto& stamps = CPSingleton<ResourcesLoader>::instance()->getStampFiles();
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        engine::Scale9Sprite* normal = frameScale9OrEmpty("draw_xkd.png");
        engine::Scale9Sprite* selected = frameScale9OrEmpty("draw_xjd.png");
        addCentredIcon(normal, stamps[i].m_sFileName, 0.45f);
        addCentredIcon(selected, stamps[i].m_sFileName, 0.45f, 1);
        cells.emplace_back(makeCell(int(i), normal, selected));
    }
    setAllButtons(cells);
    // Six rows of four make 24 cells. A cell's number is its catalogue index, so a selection can
    // be used directly to look up a stamp.
    arrange({4, 4, 4, 4, 4, 4});
    return true;
}

}  // namespace VimbleDraw
