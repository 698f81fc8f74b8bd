/*
 * Places a list of cells in one of two ways: setLayout spreads given rows over the grid's size,
 * while a grid that has been given a CellFit places its cells page by page in placeCells.
 * Selection, page turns and a new fit all end in placeCells, which works out every position afresh
 * from the cell's index, so no placement depends on an earlier one. A touched cell is turned back
 * into an index through its tag, selected, and then reported to the listener.
 */
#include "game/draw/DrawCellGrid.h"

#include <algorithm>

#include "game/draw/DrawUiKit.h"

namespace VimbleDraw {

bool DrawCellGrid::initWithWidthAndHeight(float width, float height) {
    if (!engine::Node::init()) return false;
    setContentSize(engine::Size(width, height));
    m_pListener = nullptr;
    m_valueChangedSelector = nullptr;
    return true;
}

void DrawCellGrid::setSelectedIndex(int index) {
    // The index is kept even while there are no cells, so getSelectedIndex returns it either way.
    m_nSelectedIndex = index;
    if (m_tAllButtons.empty()) return;
    for (auto& cell : m_tAllButtons) cell->setEnabled(true);
    if (index >= 0 && index < int(m_tAllButtons.size())) {
        m_tAllButtons[std::size_t(index)]->setEnabled(false);
        // The child sees what is chosen now when the chooser opens.
        if (m_bFitted) showPage(index / std::max(1, m_tFit.perPage()));
    }
}

void DrawCellGrid::setAllButtons(const Cells& cells) {
    // Copy first: cells may be our own list.
    Cells incoming = cells;
    // The old cells leave before the new ones are added, so a cell found in both lists is detached
    // and added again; the copy above keeps it alive meanwhile.
    for (auto& cell : m_tAllButtons)
        if (cell->getParent() == this) removeChild(cell.get(), true);
    m_tAllButtons = std::move(incoming);
    for (auto& cell : m_tAllButtons) addChild(cell.get());
}

void DrawCellGrid::setLayout(const std::vector<int>& rows) {
    m_tLayout = rows;
    if (rows.empty()) return;
    const int columns = std::max(1, *std::max_element(rows.begin(), rows.end()));
    const double cellWidth = double(getContentSize().width) / columns;
    const double cellHeight = double(getContentSize().height) / double(rows.size());
    const double n = double(rows.size());
    std::size_t next = 0;
    for (std::size_t r = 0; r < rows.size() && next < m_tAllButtons.size(); ++r) {
        for (int c = 0; c < rows[r] && next < m_tAllButtons.size(); ++c, ++next) {
            // Row 0 is the top one and y grows upwards: with two rows in a height of 100, row 0 is
            // centred at 50 * (2 - 0 - 0.5) = 75 and row 1 at 25.
            m_tAllButtons[next]->setPosition(float(cellWidth * (c + 0.5)), float(cellHeight * (n - double(r) - 0.5)));
        }
    }
}

void DrawCellGrid::penCellSelectedCallback(engine::Ref* sender, engine::ControlEvent) {
    auto* cell = dynamic_cast<engine::Node*>(sender);
    if (!cell) return;
    // The selection changes before the listener is told, so a listener that asks for the selected
    // index gets the new one.
    setSelectedIndex(cell->getTag() - kCellTagBase);
    notify(m_pListener, m_valueChangedSelector, this);
}

void DrawCellGrid::arrange(const std::vector<int>& rows) {
    if (m_bFitted) {
        // The page number belonged to the old cells and may not exist for the new ones.
        m_nPage = 0;
        placeCells();
    } else {
        setLayout(rows);
    }
}

void DrawCellGrid::setFit(const CellFit& fit) {
    m_tFit = fit;
    m_bFitted = true;
    // placeCells reads the content size, so it has to be set first. The arrows are made once and
    // reused by later fits.
    setContentSize(fit.size());
    if (!m_pPreviousPage) m_pPreviousPage = makePageButton(false);
    if (!m_pNextPage) m_pNextPage = makePageButton(true);
    placeCells();
}

engine::Size DrawCellGrid::cellLookSize() const {
    if (m_tAllButtons.empty()) return engine::Size(kMinControlSide, kMinControlSide);
    auto* look = dynamic_cast<engine::Scale9Sprite*>(
        m_tAllButtons.front()->getBackgroundSpriteForState(engine::Control::State::Normal));
    return look ? look->getOriginalSize() : m_tAllButtons.front()->getContentSize();
}

int DrawCellGrid::getPageCount() const {
    if (!m_bFitted || m_tAllButtons.empty()) return 1;
    const int perPage = std::max(1, m_tFit.perPage());
    // Rounds up, so a part-filled page counts: 13 cells at 6 per page give (13 + 5) / 6 = 3.
    return (int(m_tAllButtons.size()) + perPage - 1) / perPage;
}

void DrawCellGrid::showPage(int page) {
    // The page count is at least 1, so the upper bound does not fall below 0.
    m_nPage = std::clamp(page, 0, getPageCount() - 1);
    placeCells();
}

void DrawCellGrid::pageButtonPressedCallback(engine::Ref* sender, engine::ControlEvent) {
    const int pages = getPageCount();
    const int step = sender == m_pNextPage ? 1 : -1;
    // Round and round: the last page's next is the first.
    showPage((m_nPage + step + pages) % pages);
}

void DrawCellGrid::placeCells() {
    if (!m_bFitted) return;
    const CellFit& f = m_tFit;
    const int count = int(m_tAllButtons.size());
    const int perPage = std::max(1, f.perPage()), pages = getPageCount();
    const engine::Size box = getContentSize();
    const double left = f.arrowSpace();
    // Rebuilt below to hold the row lengths of the shown page only.
    m_tLayout.clear();
    for (int i = 0; i < count; ++i) {
        CPPlusControlButton* cell = m_tAllButtons[std::size_t(i)].get();
        const int page = i / perPage, j = i % perPage;
        const int onPage = std::min(perPage, count - page * perPage);
        const int rowsUsed = (onPage + f.columns - 1) / f.columns;
        const int r = j / f.columns, c = j % f.columns;
        const int inRow = r == rowsUsed - 1 ? onPage - r * f.columns : f.columns;
        // Short rows and pages sit in the middle.
        const double x = left + f.pitch.width * (c + 0.5 + (f.columns - inRow) / 2.0);
        const double y = box.height - f.pitch.height * (r + 0.5 + (f.rows - rowsUsed) / 2.0);
        cell->setPosition(float(x), float(y));
        auto* look = dynamic_cast<engine::Scale9Sprite*>(cell->getBackgroundSpriteForState(engine::Control::State::Normal));
        const engine::Size own = look ? look->getOriginalSize() : f.cell;
        resizeButton(cell, count == 1 ? own : f.cell);
        cell->setVisible(page == m_nPage);
        // The row number equals the list's length only at a row's first cell, so each row is
        // entered once.
        if (page == m_nPage && r == int(m_tLayout.size())) m_tLayout.push_back(inRow);
    }
    const bool paged = pages > 1;
    const engine::Size arrow(kMinControlSide, std::max(kMinControlSide, box.height - kCellGap));
    for (CPMenuControlButton* button : {m_pPreviousPage, m_pNextPage}) {
        if (!button) continue;
        // With a single page the arrows are disabled as well as hidden.
        button->setVisible(paged);
        button->setEnabled(paged);
        resizeButton(button, arrow);
        const float x = button == m_pNextPage ? box.width - kMinControlSide / 2 : kMinControlSide / 2;
        button->setPosition(x, box.height / 2);
    }
}

CPMenuControlButton* DrawCellGrid::makePageButton(bool next) {
    engine::Scale9Sprite* look = frameScale9OrEmpty("draw_uiz.png");
    engine::Sprite* arrow = addCentredIcon(look, "draw_jtz.png", 1);
    // One arrow picture serves both directions, mirrored for the next page.
    arrow->setFlipX(next);
    CPMenuControlButton* button = CPMenuControlButton::create(look);
    if (!button) return nullptr;
    button->setPreferredSize(look->getOriginalSize());
    button->setZoomOnTouchDown(false);
    button->addTargetWithActionForControlEvents(this, &DrawCellGrid::pageButtonPressedCallback,
                                                engine::ControlEvent::TouchUpInside);
    addChild(button, 1);
    return button;
}

// The normal look must not be null, since the cell takes its size; the disabled one may be. The
// cell is not added to the grid here: setAllButtons does that.
CPPlusControlButton* DrawCellGrid::makeCell(int index, engine::Scale9Sprite* normal, engine::Scale9Sprite* disabled) {
    CPPlusControlButton* cell = CPPlusControlButton::create();
    cell->setBackgroundSpriteForState(normal, engine::Control::State::Normal);
    if (disabled) cell->setBackgroundSpriteForState(disabled, engine::Control::State::Disabled);
    cell->setPreferredSize(normal->getOriginalSize());
    cell->setZoomOnTouchDown(false);
    // penCellSelectedCallback subtracts the same base to get the index back, so the tag must match
    // the cell's place in the list.
    cell->setTag(kCellTagBase + index);
    cell->addTargetWithActionForControlEvents(this, &DrawCellGrid::penCellSelectedCallback,
                                              engine::ControlEvent::TouchDown);
    return cell;
}

}  // namespace VimbleDraw
