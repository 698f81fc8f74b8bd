// The manual wash's cover baked again after a stroke: over what the tools opened, the car, both
// dirt layers and the old cover (with the released foam) are composed into it once more. A large
// opening is done a band of rows at a time, the first at the release and one a frame after it.
#include <algorithm>
#include <cmath>

#include "engine/scene/RenderTexture.h"
#include "game/scenes/ManualWashCarScene.h"

using namespace engine;

void ManualWashCarScene::rebakeCover() {
    finishBake();
    if (!m_pBakeTexture || !m_pCoverTexture) return;
    // What the tools opened: elsewhere the old cover lies over the foam too, so baking the
    // released foam changes nothing there.
    const Rect region = m_pCoverTexture->getChangedRect();
    if (region.size.width <= 0 || region.size.height <= 0) return;  // nothing changed
    // Whole points, so the clear and the drawing cover the same pixels.
    const float x0 = std::floor(region.minX()), y0 = std::floor(region.minY());
    m_tBakeLeft = Rect(x0, y0, std::ceil(region.maxX()) - x0, std::ceil(region.maxY()) - y0);
    bakeBand();
    if (isBaking()) schedule(&ManualWashCarScene::continueBake);
}

void ManualWashCarScene::bakeBand() {
    if (!isBaking()) return;
    // Whole rows of points from the top, as many as the budget holds (at least one).
    const float scale = m_pCoverTexture->getPixelScale();
    const float rows = std::clamp(std::floor(m_fBakeBandPixels / (m_tBakeLeft.size.width * scale * scale)), 1.0f,
                                  m_tBakeLeft.size.height);
    const Rect band(m_tBakeLeft.minX(), m_tBakeLeft.maxY() - rows, m_tBakeLeft.size.width, rows);
    m_tBakeLeft.size.height -= rows;
    if (m_tBakeLeft.size.height <= 0) m_tBakeLeft = Rect();
    m_pBakeTexture->beginWithClear(0, 0, 0, 0, band);
    if (m_pFoamTexture) m_pFoamTexture->visit();  // draws nothing unless released foam waits
    m_pCoverTexture->visit();
    m_pBakeTexture->end();
    composeCover(m_pBakeTexture, band);
    if (isBaking()) {
        // The rows still to do go on showing the layers under the cover.
        m_pCoverTexture->markChanged(m_tBakeLeft);
        limitUnderCover(m_pCarNode);
    } else if (m_bHideFoamAfterBake) {
        m_bHideFoamAfterBake = false;
        if (m_pFoamTexture) m_pFoamTexture->setVisible(false);
    }
}

void ManualWashCarScene::continueBake(float) {
    bakeBand();
    if (!isBaking()) unschedule(&ManualWashCarScene::continueBake);
}

void ManualWashCarScene::finishBake() {
    while (isBaking()) bakeBand();
    unschedule(&ManualWashCarScene::continueBake);
}
