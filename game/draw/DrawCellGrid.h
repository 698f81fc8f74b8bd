#pragma once
// What the colour grid and the stamp grid share: a list of cells laid out in rows spread
// evenly over the grid, one of them shown selected by disabling it, and a listener told when
// the child touches another cell. Each cell carries the tag kCellTagBase + its index.
#include <vector>

#include "engine/scene/Node.h"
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

protected:
    // A cell with the two looks, sized to the normal one, wired to penCellSelectedCallback.
    CPPlusControlButton* makeCell(int index, engine::Scale9Sprite* normal, engine::Scale9Sprite* disabled);

    int m_nSelectedIndex = 0;
    Cells m_tAllButtons;
    std::vector<int> m_tLayout;
    engine::Ref* m_pListener = nullptr;
    SenderSelector m_valueChangedSelector = nullptr;
};

}  // namespace VimbleDraw
