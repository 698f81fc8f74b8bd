#pragma once
// The item picker: a vertically scrolling grid of menu items that pops up over the running
// scene above a darkened backdrop, with a close button in its top row. A listener supplies the
// items; while the grid is dragged, item taps are suppressed so a scroll never picks an item.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/runtime/TouchPriority.h"
#include "engine/ui/ScrollView.h"

namespace engine {
class LayerColor;
class MenuItem;
}  // namespace engine
namespace SHUI {
class SHPopLayer;
}
class SHMenu;
class SHScrollView;

// The picker's source of items. Tags of the items are the listener's business (the decoration
// station uses category × 10000 + item number).
class SHScrollViewDelegate {
public:
    virtual ~SHScrollViewDelegate() = default;
    virtual int numberOfCellInScrollView(SHScrollView* view) = 0;
    // Items per row; values below 1 are read as 1.
    virtual int numberOfCellInARow(SHScrollView* view) = 0;
    // One cell in points; items hang from the middle of their cell's top edge.
    virtual engine::Size sizeOfCellInScrollView(SHScrollView* view) = 0;
    // A new item for index 0 … count − 1, with its callback already set.
    virtual engine::MenuItem* itemInScrollViewAtIndex(SHScrollView* view, int index) = 0;
};

class SHScrollView : public engine::ScrollView, public engine::ScrollViewDelegate {
public:
    // A view of viewSize onto container (null: the widget makes one); null when it cannot be built.
    static SHScrollView* createWithSize(engine::Size viewSize, engine::Node* container);
    using engine::ScrollView::init;
    bool init(engine::Size viewSize, engine::Node* container) override;
    // No listener, nothing loaded, scrolling on.
    bool initScrollView();

    // Rebuilds the grid from the listener, showing its top row.
    void reloadData();

    // Opens a picker for the listener over the running scene (backdrop at z 9, pop-up at z 10)
    // and returns the pop-up layer that holds it; null without a running scene. The view runs
    // from the window's top down to the top of its bottom tenth (a phone's gesture bar), and
    // follows the window when it changes.
    static SHUI::SHPopLayer* showPopupScrollViewWithDelegate(SHScrollViewDelegate* delegate);
    // The close button: a click sound, then removePopScrollView().
    void removeScrollView(engine::Ref* sender);
    // Closes the picker open on top of the running scene; listeners call it after a pick.
    // Does nothing when no picker is on top or it is already closing.
    static void removePopScrollView();
    // End of the closing animation: removes the backdrop and the pop-up layer.
    virtual void removeCallFunc(engine::Node* backdrop);

    // The open picker on top of the running scene, or null.
    static SHScrollView* openPicker();

    void setDelegate(SHScrollViewDelegate* delegate) { m_pDelegate = delegate; }
    SHScrollViewDelegate* getDelegate() const { return m_pDelegate; }
    int getCellCount() const { return m_nCellCount; }
    engine::Size getCellSize() const { return m_tCellSize; }
    SHMenu* getItemMenu() const { return m_pItemMenu; }
    engine::LayerColor* getColorLayer() const { return m_pColorLayer; }
    bool isScrollEnabled() const { return m_bScrollEnabled; }
    bool isClosing() const { return m_bClosing; }
    // The arrows under the view, in the window's bottom band, that show while more items lie
    // below (null when the grid fits); they lie over no item.
    engine::Node* getMoreSign() const { return m_pMoreSign.get(); }
    // The height of a row of the grid in the view: the listener's cell, or a little less where
    // the view is not a whole number of cells tall, so that the view shows whole rows.
    float getRowHeight() const { return m_fRowHeight; }
    // The scale the items grow to when the picker opens: 1 unless their rows closed up.
    float getItemScale() const { return m_fItemScale; }

    // Before the menus, not swallowing: the view sees a touch before the menus inside it.
    void registerWithTouchDispatcher() override;
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    // End the drag and make the items tappable again.
    void touchEnded(engine::Touch* touch, engine::Event* event) override;
    void touchCancelled(engine::Touch* touch, engine::Event* event) override;
    // The glide and spring-back, then an ease onto whole rows once the list stands still.
    void update(float dt) override;

    // A drag that moves the grid more than 5 points between notifications disables the items.
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override {}

    static constexpr int kTouchPriority = engine::TouchPriority::kBeforeMenus;
    // Vertical movement between two notifications above which taps are suppressed.
    static constexpr float kTapSuppressDistance = 5;

private:
    void setItemsEnabled(bool enabled);
    // Scales the pop-up for the window and sizes the view to the design box's height above the
    // window's bottom band.
    void fitToWindow();
    int rowsWithClose() const;
    // Places the close row and the item rows for the view's height; keepScroll keeps the row
    // the view showed at its top.
    void placeGrid(bool keepScroll);
    void settleOnRow();
    void addMoreSign();
    void placeMoreSign();
    void updateMoreSign();

    // The least space kept under an item whose row closed up.
    static constexpr float kItemGap = 4;

    engine::LayerColor* m_pColorLayer = nullptr;  // a child of the running scene, not of the view
    engine::Node* m_pStationPicture = nullptr;    // the same: the station held as one picture
    SHScrollViewDelegate* m_pDelegate = nullptr;
    int m_nCellCount = 0;
    engine::Size m_tCellSize;
    int m_nPerRow = 1;
    float m_fRowHeight = 0;
    float m_fPlacedView = 0;  // the view's height the grid was last placed for
    float m_fItemScale = 1;
    float m_fWindowBottom = 0;  // in the pop-up's points
    SHMenu* m_pItemMenu = nullptr;
    engine::MenuItem* m_pCloseItem = nullptr;  // in the container
    // Beside the view in the pop-up, held so that a view outliving its pop-up can still let go.
    engine::RefPtr<engine::Node> m_pMoreSign;
    float m_fLastOffsetY = 0;
    bool m_bScrollEnabled = true;
    // Set once the closing animation has started: a second close or a late touch end must not
    // run the close again or wake the items.
    bool m_bClosing = false;
};
