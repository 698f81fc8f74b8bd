/*
 * Fills the inherited grid with one cell for each colour of a pen kind, taken from the shared
 * ResourcesLoader. A change of kind first lists the icons and colours for each cell, then builds a
 * normal and a selected look from them, and finally hands the cells and row lengths to the base
 * class. The kind is remembered so that asking for the current one costs nothing.
 */
#include "game/draw/DrawPensListLayer.h"

#include "game/draw/DrawUiKit.h"
#include "game/draw/ResourcesLoader.h"

namespace VimbleDraw {
namespace {

using engine::Color3B;
using engine::Scale9Sprite;

// One tinted icon of a colour cell (the same on both looks, lower on the selected one).
struct IconSpec {
    const char* frame;
    float scale;
    Color3B color;
};

}  // namespace

bool DrawPensListLayer::initWithWidthAndHeight(float width, float height) {
    if (!DrawCellGrid::initWithWidthAndHeight(width, height)) return false;
    m_tAllButtons.clear();
    // No kind has this value, so the call below gets past the same-kind test and builds the first
    // cells.
    m_nPenType = -1;
    setPenType(0);
    return true;
}

void DrawPensListLayer::setPenType(PenType kind) {
    if (kind == m_nPenType) return;
    m_nPenType = kind;
    const ResourcesLoader* catalogue = CPSingleton<ResourcesLoader>::instance();

    // One inner list per cell: a single icon for most kinds, two for the two-colour pen.
    std::vector<std::vector<IconSpec>> icons;
    // How far the icon drops on the selected look; the two-colour pen and the chalk override it
    // below.
    float lower = 1;
    switch (kind) {
        case 0:
            for (const auto& f : catalogue->getNormalPenFiles()) icons.push_back({{"draw_qbbc.png", 1, f.m_tColor}});
            break;
        case 1:
            for (const auto& f : catalogue->getLightPenFiles()) icons.push_back({{"draw_scb.png", 0.6f, f.m_tColor}});
            break;
        case 2:
            lower = 2;
            for (const auto& f : catalogue->getDoubleColorPenFiles())
                icons.push_back({{"draw_sscb1.png", 1, f.m_tInsideColor}, {"draw_sscb2.png", 1, f.m_tOutsideColor}});
            break;
        case 3:
            lower = 4;
            for (const auto& f : catalogue->getChalkPenFiles()) icons.push_back({{"draw_fbbc.png", 1, f.m_tColor}});
            break;
        // The random-colour pen and unknown kinds add no icons; the first gets its one cell below,
        // the others an empty grid.
        default:
            break;
    }

    Cells cells;
    std::vector<int> layout;
    if (kind == 4) {
        // No selected look is given, as there is no second cell to tell it from.
        cells.emplace_back(makeCell(0, frameScale9OrEmpty("draw_cbd.png"), nullptr));
        layout = {1};
    } else {
        for (std::size_t i = 0; i < icons.size(); ++i) {
            Scale9Sprite* normal = frameScale9OrEmpty("draw_xzd1.png");
            Scale9Sprite* selected = frameScale9OrEmpty("draw_xzd.png");
            for (const IconSpec& icon : icons[i]) {
                addCentredIcon(normal, icon.frame, icon.scale)->setColor(icon.color);
                addCentredIcon(selected, icon.frame, icon.scale, lower)->setColor(icon.color);
            }
            // The cell number is the colour's place in the catalogue list, and DrawPensMenu stores
            // that number as the kind's colour index.
            cells.emplace_back(makeCell(int(i), normal, selected));
        }
        layout = {6, 6, 6, 6};
    }
    setAllButtons(cells);
    arrange(layout);
}

}  // namespace VimbleDraw
