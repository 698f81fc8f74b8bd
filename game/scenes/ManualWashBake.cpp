// The manual wash's cover baked again after a stroke: over what the tools opened, the car, both
// dirt layers and the old cover (with the released foam) are composed into it once more. A large
// opening is done a band of rows at a time, the first at the release and one a frame after it.
#include <algorithm>
#include <cmath>

#include "engine/scene/RenderTexture.h"
#include "game/scenes/ManualWashCarScene.h"

using namespace engine;

namespace {
// The scratch picture's height in bands of a quarter of the cover's width: narrower openings
// take more bands, each as cheap.
constexpr float kBakeTextureBands = 4;
}  // namespace

RenderTexture* ManualWashCarScene::bakeTexture() {
    if (m_pBakeTexture || !m_pCoverTexture) return m_pBakeTexture.get();
    const Size cover = m_pCoverTexture->getSprite()->getContentSize();
    const float scale = m_pCoverTexture->getPixelScale();
    const float rows = std::ceil(kBakeTextureBands * m_fBakeBandPixels / (cover.width * scale * scale));
    m_pBakeTexture = RenderTexture::create(int(cover.width), int(std::min(cover.height, rows)), scale);
    return m_pBakeTexture.get();
}

void ManualWashCarScene::rebakeCover() {
    finishBake();
    if (!m_pCoverTexture || !bakeTexture()) return;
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
    RenderTexture* bake = m_pBakeTexture.get();
    // Whole rows of points from the top, as many as the budget and the scratch picture hold.
    const float scale = m_pCoverTexture->getPixelScale();
    const float fit = std::floor(m_fBakeBandPixels / (m_tBakeLeft.size.width * scale * scale));
    const float rows = std::clamp(std::min(fit, bake->getSprite()->getContentSize().height), 1.0f, m_tBakeLeft.size.height);
    const Rect band(m_tBakeLeft.minX(), m_tBakeLeft.maxY() - rows, m_tBakeLeft.size.width, rows);
    m_tBakeLeft.size.height -= rows;
    if (m_tBakeLeft.size.height <= 0) m_tBakeLeft = Rect();
    // A band above the scratch picture's top lands on its top rows: the cover and the foam are
    // drawn moved down by whole points, and the scratch picture is put back over the band.
    const Size bakeSize = bake->getSprite()->getContentSize();
    const Vec2 down(0, std::max(0.0f, band.maxY() - bakeSize.height));
    bake->setPosition(Vec2(bakeSize.width / 2, down.y + bakeSize.height / 2));
    bake->beginWithClear(0, 0, 0, 0, Rect(band.minX(), band.minY() - down.y, band.size.width, rows));
    for (RenderTexture* layer : {m_pFoamTexture, m_pCoverTexture}) {
        if (!layer) continue;  // the foam draws nothing unless released foam waits
        const Vec2 at = layer->getPosition();
        layer->setPosition(at - down);
        layer->visit();
        layer->setPosition(at);
    }
    bake->end();
    composeCover(bake, band);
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
    if (!isBaking()) return;  // every move asks
    while (isBaking()) bakeBand();
    unschedule(&ManualWashCarScene::continueBake);
}
