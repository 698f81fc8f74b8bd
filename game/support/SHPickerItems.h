#pragma once
// A picker's items as its owner hands them over: how many, how many a row, the cell, and how to
// make item i. The picker asks this object, so it never calls back into the station that opened it.
#include <functional>

#include "engine/core/Geometry.h"
#include "game/support/SHScrollView.h"

class SHPickerItems : public SHScrollViewDelegate {
public:
    using MakeItem = std::function<engine::MenuItem*(int index)>;

    void set(int count, int perRow, engine::Size cell, MakeItem make) {
        m_nCount = count;
        m_nPerRow = perRow;
        m_tCell = cell;
        m_fMake = std::move(make);
    }

    int numberOfCellInScrollView(SHScrollView*) override { return m_nCount; }
    int numberOfCellInARow(SHScrollView*) override { return m_nPerRow; }
    engine::Size sizeOfCellInScrollView(SHScrollView*) override { return m_tCell; }
    engine::MenuItem* itemInScrollViewAtIndex(SHScrollView*, int index) override {
        return m_fMake ? m_fMake(index) : nullptr;
    }

private:
    int m_nCount = 0, m_nPerRow = 1;
    engine::Size m_tCell;
    MakeItem m_fMake;
};
