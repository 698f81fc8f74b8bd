#pragma once
// What the colour grid and the stamp grid share: a list of cells laid out in rows spread
// evenly over the grid, one of them shown selected by disabling it, and a listener told when
// the child touches another cell. Each cell carries the tag kCellTagBase + its index.
// A chooser fitted to the window gives the grid a CellFit instead: its size, rows, columns and
// cell size, and on short windows pages that two arrows turn; only the page shown takes touches.
#include <vector>

#include "engine/scene/Node.h"
#include "game/draw/ChooserLayout.h"
#include "game/draw/CPMenuControlButton.h"
#include "game/draw/DrawSelector.h"

namespace VimbleDraw {

class DrawCellGrid : public engine::Node {
public:
    using Cells = std::vector<engine::RefPtr<CPPlusControlButton>>;
    static constexpr int kCellTagBase = 10086;

    // Content size only; the subclass builds its cells.
    virtual bool initWithWidthAndHeight(float width, float height);
    virtual engine::Ref* getListener() const { return m_pListener; }
    virtual void setListener(engine::Ref* listener) { m_pListener = listener; }
    virtual SenderSelector getValueChangedSelector() const { return m_valueChangedSelector; }
    // Called with the grid when the child touches a cell that is not selected.
    virtual void setValueChangedSelector(SenderSelector selector) { m_valueChangedSelector = selector; }
    virtual int getSelectedIndex() const { return m_nSelectedIndex; }
    // Enables every cell and disables (selects) cell index; an index outside the list selects none.
    virtual void setSelectedIndex(int index);
    virtual const Cells& getAllButtons() const { return m_tAllButtons; }
    // Replaces the cells: the old ones leave the grid with clean-up, the new ones are added.
    virtual void setAllButtons(const Cells& cells);
    virtual const std::vector<int>& getLayout() const { return m_tLayout; }
    // Cells per row, top row first; places the cells (a row of 0 keeps its height, empty).
    virtual void setLayout(const std::vector<int>& rows);

    // Touch-down target of every cell.
    void penCellSelectedCallback(engine::Ref* sender, engine::ControlEvent event);

    // Lays the cells out as `fit` says from now on (the grid takes the fit's size); cells
    // added later follow it too. A lone cell keeps its own size.
    void setFit(const CellFit& fit);
    bool isFitted() const { return m_bFitted; }
    // The first cell's own picture size (what an unfitted grid draws).
    engine::Size cellLookSize() const;
    const CellFit& getFit() const { return m_tFit; }
    // Pages of the current cells (1 unless fitted and paged); the shown page holds the
    // selected cell whenever the selection is set.
    int getPageCount() const;
    int getPage() const { return m_nPage; }
    void showPage(int page);
    // The arrows that turn to the previous / next page (shown only when there are pages).
    CPMenuControlButton* getPageButton(bool next) const { return next ? m_pNextPage : m_pPreviousPage; }
    void pageButtonPressedCallback(engine::Ref* sender, engine::ControlEvent event);

protected:
    // After the cells changed: the fit's places when fitted, else `rows` as setLayout spreads them.
    void arrange(const std::vector<int>& rows);
    // A cell with the two looks, sized to the normal one, wired to penCellSelectedCallback.
    CPPlusControlButton* makeCell(int index, engine::Scale9Sprite* normal, engine::Scale9Sprite* disabled);

    void placeCells();
    CPMenuControlButton* makePageButton(bool next);

    int m_nSelectedIndex = 0;
    CellFit m_tFit;
    bool m_bFitted = false;
    int m_nPage = 0;
    CPMenuControlButton* m_pPreviousPage = nullptr;
    CPMenuControlButton* m_pNextPage = nullptr;
    Cells m_tAllButtons;
    std::vector<int> m_tLayout;
    engine::Ref* m_pListener = nullptr;
    SenderSelector m_valueChangedSelector = nullptr;
};

}  // namespace VimbleDraw
