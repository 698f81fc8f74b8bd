#include "game/draw/ChooserLayout.h"

#include <algorithm>
#include <cmath>

namespace VimbleDraw {
namespace {

using engine::Rect;
using engine::Size;

constexpr float kMinPitch = kMinControlSide + kCellGap;
// Float slack when comparing sums of pitches with the room.
constexpr float kSlack = 0.01f;

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

// The pitch the fit ends with: the unfitted one where the room allows, never under the floor.
CellFit finish(CellFit f, float width, float height, Size cell, Size pitch) {
    f.pitch = Size(std::max(kMinPitch, std::min(std::max(pitch.width, kMinPitch), width / float(f.columns))),
                   std::max(kMinPitch, std::min(std::max(pitch.height, kMinPitch), height / float(f.rows))));
    f.cell = Size(std::max(kMinControlSide, std::min(cell.width, f.pitch.width - kCellGap)),
                  std::max(kMinControlSide, std::min(cell.height, f.pitch.height - kCellGap)));
    return f;
}

}  // namespace

Rect panelCapInsets(Size picture) {
    // The rounded corners are 30 points; the strip keeps its height above the stretching part.
    const float side = std::min(30.0f, picture.width / 3);
    const float top = std::min(kPanelStrip + 4, picture.height / 2);
    const float bottom = std::min(30.0f, picture.height / 3);
    return Rect(side, top, std::max(1.0f, picture.width - 2 * side), std::max(1.0f, picture.height - top - bottom));
}

float CellFit::arrowSpace() const { return pages > 1 ? kMinControlSide + kCellGap : 0; }

Size CellFit::size() const {
    return Size(float(columns) * pitch.width + 2 * arrowSpace(), float(rows) * pitch.height);
}

CellFit fitCells(int count, Size room, Size cell, Size pitch, int columns) {
    count = std::max(1, count);
    columns = std::clamp(columns, 1, count);
    for (int c = columns; c <= count; ++c) {
        if (c != columns && count % c != 0) continue;
        const int rows = ceilDiv(count, c);
        if (float(c) * kMinPitch <= room.width + kSlack && float(rows) * kMinPitch <= room.height + kSlack)
            return finish(CellFit{c, rows, 1, {}, {}}, room.width, room.height, cell, pitch);
    }
    // Pages of the rows that fit, as even as the list allows, between the two arrows.
    const float width = room.width - 2 * (kMinControlSide + kCellGap);
    const int rowsFit = std::max(1, int(std::floor(room.height / kMinPitch + kSlack)));
    const int columnsFit = std::max(1, int(std::floor(width / kMinPitch + kSlack)));
    const int pages = ceilDiv(count, rowsFit * columnsFit);
    const int perPage = ceilDiv(count, pages);
    const int c = std::min(columnsFit, ceilDiv(perPage, rowsFit));
    const int rows = ceilDiv(perPage, c);
    return finish(CellFit{c, rows, std::max(1, pages), {}, {}}, width, room.height, cell, pitch);
}

ChooserPlan planChooser(const Rect& room, const ChooserParts& parts) {
    const bool hasBar = parts.bar.width > 0 && parts.bar.height > 0;
    const float widest = std::min(room.size.width, parts.widest > 0 ? parts.widest : room.size.width);
    const float inner = widest - 2 * kPanelBorder;
    ChooserPlan plan;
    for (const bool header : {true, false}) {
        plan = ChooserPlan{};
        plan.header = header;
        // Without a title and a bar the strip has nothing to hold: the close button goes beside the grid.
        plan.strip = header || hasBar;
        const float barRow = header && hasBar ? parts.bar.height + kCellGap : 0;
        const float top = plan.strip ? kPanelStrip : kPanelBorder;
        const float beside = plan.strip ? 0 : parts.close.width + kCellGap;
        const float body = room.size.height - top - kPanelBorder - barRow;
        plan.fit = fitCells(parts.cells, Size(inner - beside, body), parts.cell, parts.pitch, parts.columns);
        const Size grid = plan.fit.size();
        // The bar takes what the row has; beside the close button it shares the strip.
        const float besideClose = header ? 0 : parts.close.width + kCellGap;
        const float content =
            std::min(inner, std::max(grid.width + beside, hasBar ? parts.bar.width + besideClose : 0));
        const float width = std::clamp(content + 2 * kPanelBorder, std::min(parts.narrowest, widest), widest);
        const float height = top + barRow + grid.height + kPanelBorder;
        plan.panel = Size(width, height);
        plan.centre = engine::Vec2(room.midX(), room.midY());
        // The picture's strip runs from 4 to kPanelStrip points below its top edge.
        const float closeY = plan.strip ? height - (kPanelStrip + 4) / 2 : height - kPanelBorder - parts.close.height / 2;
        plan.close = engine::Vec2(width - kPanelBorder - parts.close.width / 2, closeY);
        plan.title = engine::Vec2(width / 2, closeY);
        if (hasBar) {
            const float barWidth = std::min(parts.bar.width, width - 2 * kPanelBorder - besideClose);
            const float barMid = header ? height - kPanelStrip - barRow / 2 : closeY;
            plan.bar = Rect(kPanelBorder, barMid - parts.bar.height / 2, barWidth, parts.bar.height);
        }
        plan.grid = Rect((width - beside - grid.width) / 2, kPanelBorder, grid.width, grid.height);
        if (plan.fit.pages == 1) break;
    }
    return plan;
}

}  // namespace VimbleDraw
