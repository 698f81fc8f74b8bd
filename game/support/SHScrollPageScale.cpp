/*
 * Turns page requests into slide-and-scale actions on all pages at once. gotoPage clamps the
 * request, updates m_nCurrentPage, and only then starts the moves, because movePage reads that
 * field for both target position and scale. The arrow handlers go through gotoPage too.
 */
#include "game/support/SHScrollPageScale.h"

#include "engine/action/Actions.h"
#include "engine/platform/Audio.h"

using namespace engine;

namespace {
// A second request while pages are still sliding replaces their move instead of racing it.
constexpr int kPageMoveTag = 0x5a6e;
}  // namespace

SHScrollPageScale* SHScrollPageScale::create(Size viewSize, Node* container) {
    return makeAutoreleased<SHScrollPageScale>(viewSize, container);
}

void SHScrollPageScale::addPage(Node* layer, Size size) {
    if (!layer) return;
    layer->setContentSize(size);
    // With a view 960 wide and pages 300 wide, the first page is parked at x = 960 and the second
    // at 1260.
    layer->setPositionX(m_nPagesNumber * size.width + getViewSize().width);
    layer->setScale(m_fSmallScale);
    getContainer()->addChild(layer);
    m_pPagesArray.emplace_back(layer);
    m_nPagesNumber = int(m_pPagesArray.size());
}

void SHScrollPageScale::gotoPage(int page, float) {
    if (page >= m_nPagesNumber) page = m_nPagesNumber - 1;
    // This check comes second because an empty carousel has just turned the page into -1.
    if (page < 0) page = 0;
    if (m_nPagesNumber > 0) {
        // -1 means nothing has been laid out yet, so even a request for page 0 must move the
        // parked pages in.
        if (m_nCurrentPage == -1) {
            m_nCurrentPage = page;
            moveActionFirst();
        } else if (page > m_nCurrentPage) {
            m_nCurrentPage = page;
            moveActionNext();
        } else if (page < m_nCurrentPage) {
            m_nCurrentPage = page;
            moveActionPrev();
        }
    }
    // With no pages the delegate is told -1, since m_nCurrentPage was never set.
    if (m_pIndicatorDelegate) m_pIndicatorDelegate->gotoPage(m_nCurrentPage);
}

void SHScrollPageScale::clickRightWithoutScroll(Ref*) {
    AudioEngine::instance().playEffect("button.mp3");
    gotoPage(m_nCurrentPage + 1, kMoveDuration);
}

void SHScrollPageScale::clickLeftWithoutScroll(Ref*) {
    AudioEngine::instance().playEffect("button.mp3");
    gotoPage(m_nCurrentPage - 1, kMoveDuration);
}

float SHScrollPageScale::pageX(int i, int c) const {
    // With container and view both 960 wide, the current page goes to x = 320 and its neighbours
    // to -80 and 720.
    return getContainer()->getContentSize().width / 3 + float(i - c) * getViewSize().width * 5 / 12;
}

void SHScrollPageScale::movePage(int i) {
    Node* page = m_pPagesArray[i].get();
    const float scale = i == m_nCurrentPage ? m_fBigScale : m_fSmallScale;
    page->stopActionByTag(kPageMoveTag);
    Action* move = Spawn::create(MoveTo::create(kMoveDuration, Vec2(pageX(i, m_nCurrentPage), page->getPositionY())),
                                 ScaleTo::create(kMoveDuration, scale));
    move->setTag(kPageMoveTag);
    page->runAction(move);
}

void SHScrollPageScale::moveActionFirst() {
    for (int i = 0; i < m_nPagesNumber; ++i) movePage(i);
}

void SHScrollPageScale::moveActionNext() {
    for (int i = 0; i < m_nPagesNumber; ++i) movePage(i);
}

void SHScrollPageScale::moveActionPrev() {
    for (int i = m_nPagesNumber - 1; i >= 0; --i) movePage(i);
}
