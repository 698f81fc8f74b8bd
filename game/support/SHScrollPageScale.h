#pragma once
// A horizontal carousel of equal pages: the current page sits in the middle at a big scale,
// its neighbours at a small scale either side; a page request slides and rescales them all.
#include <vector>

#include "engine/ui/ScrollView.h"
#include "game/support/SHScaleIndicatorDelegate.h"

class SHScrollPageScale : public engine::ScrollView {
public:
    // Then set content size, position, horizontal direction, the two scales and the delegate.
    static SHScrollPageScale* create(engine::Size viewSize, engine::Node* container);

    virtual SHScaleIndicatorDelegate* getIndicatorDelegate() const { return m_pIndicatorDelegate; }
    // Not owned; told the current page after every request.
    virtual void setIndicatorDelegate(SHScaleIndicatorDelegate* delegate) { m_pIndicatorDelegate = delegate; }
    // Pages change only through requests, never by dragging.
    virtual bool getIsMoved() const { return false; }
    virtual int getPagesNumber() const { return m_nPagesNumber; }
    virtual const std::vector<engine::RefPtr<engine::Node>>& getPagesArray() const { return m_pPagesArray; }
    virtual float getBigScale() const { return m_fBigScale; }
    virtual void setBigScale(float scale) { m_fBigScale = scale; }
    virtual float getSmallScale() const { return m_fSmallScale; }
    virtual void setSmallScale(float scale) { m_fSmallScale = scale; }

    // Appends a page of the given size, parked right of the view so the first request slides
    // it in. Set the scales before adding pages: a new page takes the small scale.
    void addPage(engine::Node* layer, engine::Size size);
    // Clamps to the pages there are; every move takes 0.3 s whatever duration says.
    void gotoPage(int page, float duration = kMoveDuration);
    int getCurrentPage() const { return m_nCurrentPage; }
    // Arrow handlers: play "button.mp3" and step one page.
    void clickRightWithoutScroll(engine::Ref* sender);
    void clickLeftWithoutScroll(engine::Ref* sender);

    // Lay every page out for the current one; they differ only in the order pages are visited.
    void moveActionFirst();
    void moveActionNext();
    void moveActionPrev();

    // Where page i's lower-left corner goes when page c is current.
    float pageX(int i, int c) const;

    static constexpr float kMoveDuration = 0.3f;

private:
    void movePage(int i);

    SHScaleIndicatorDelegate* m_pIndicatorDelegate = nullptr;
    int m_nPagesNumber = 0;
    std::vector<engine::RefPtr<engine::Node>> m_pPagesArray;
    int m_nCurrentPage = -1;
    float m_fBigScale = 0.8f;
    float m_fSmallScale = 0.6f;
};
