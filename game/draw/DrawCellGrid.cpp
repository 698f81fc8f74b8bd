#include "game/draw/DrawCellGrid.h"

#include <algorithm>

namespace VimbleDraw {

bool DrawCellGrid::initWithWidthAndHeight(float width, float height) {
    if (!engine::Node::init()) return false;
    setContentSize(engine::Size(width, height));
    m_pListener = nullptr;
    m_valueChangedSelector = nullptr;
    return true;
}

void DrawCellGrid::setSelectedIndex(int index) {
    m_nSelectedIndex = index;
    if (m_tAllButtons.empty()) return;
    for (auto& cell : m_tAllButtons) cell->setEnabled(true);
    if (index >= 0 && index < int(m_tAllButtons.size())) m_tAllButtons[std::size_t(index)]->setEnabled(false);
}

void DrawCellGrid::setAllButtons(const Cells& cells) {
    // Copy first: cells may be our own list.
    Cells incoming = cells;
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
            m_tAllButtons[next]->setPosition(float(cellWidth * (c + 0.5)), float(cellHeight * (n - double(r) - 0.5)));
        }
    }
}

void DrawCellGrid::penCellSelectedCallback(engine::Ref* sender, engine::ControlEvent) {
    auto* cell = dynamic_cast<engine::Node*>(sender);
    if (!cell) return;
    setSelectedIndex(cell->getTag() - kCellTagBase);
    notify(m_pListener, m_valueChangedSelector, this);
}

CPPlusControlButton* DrawCellGrid::makeCell(int index, engine::Scale9Sprite* normal, engine::Scale9Sprite* disabled) {
    CPPlusControlButton* cell = CPPlusControlButton::create();
    cell->setBackgroundSpriteForState(normal, engine::Control::State::Normal);
    if (disabled) cell->setBackgroundSpriteForState(disabled, engine::Control::State::Disabled);
    cell->setPreferredSize(normal->getOriginalSize());
    cell->setZoomOnTouchDown(false);
    cell->setTag(kCellTagBase + index);
    cell->addTargetWithActionForControlEvents(this, &DrawCellGrid::penCellSelectedCallback,
                                              engine::ControlEvent::TouchDown);
    return cell;
}

}  // namespace VimbleDraw
