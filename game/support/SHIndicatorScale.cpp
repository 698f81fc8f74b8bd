/*
 * Lays out one sprite per page in a row and marks the current page by swapping textures. Each
 * dot's tag is its page number, which is how init and gotoPage() find it again.
 */
#include "game/support/SHIndicatorScale.h"

#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

using namespace engine;

SHIndicatorScale* SHIndicatorScale::create(const char* normalImage, const char* selectedImage, int totalPages,
                                           int currentPage, float spacing) {
    return makeAutoreleased<SHIndicatorScale>(normalImage, selectedImage, totalPages, currentPage, spacing);
}

bool SHIndicatorScale::init(const char* normalImage, const char* selectedImage, int totalPages, int currentPage,
                            float spacing) {
    if (!normalImage || !selectedImage || totalPages < 0) return false;
    m_sNormalImage = normalImage;
    m_sSelectedImage = selectedImage;
    m_nTotalPages = totalPages;
    m_nCurrentPage = currentPage;
    setVisible(totalPages > 1);

    Size dot;
    for (int i = 0; i < totalPages; ++i) {
        // A missing dot picture leaves an empty, zero-sized dot: the row still works.
        Sprite* sprite = Sprite::create(m_sNormalImage);
        if (!sprite) sprite = Sprite::create();
        dot = sprite->getContentSize();
        // Dots 10 wide with a spacing of 6 have their middles at x = 5, 21 and 37.
        sprite->setPosition(i * (spacing + dot.width) + dot.width / 2, dot.height / 2);
        addChild(sprite, 0, i);
    }
    if (Texture2D* selected = TextureCache::instance().addImage(m_sSelectedImage))
        if (auto* current = dynamic_cast<Sprite*>(getChildByTag(currentPage))) current->setTexture(selected);

    setAnchorPoint(Vec2(0.5f, 0.5f));
    // dot holds the last sprite's size, which stands for all since they share one picture. Three
    // dots of 10 with spacing 6 give 30 + 12 = 42.
    const float width = totalPages > 0 ? totalPages * dot.width + (totalPages - 1) * spacing : 0;
    setContentSize(Size(width, dot.height));
    return true;
}

void SHIndicatorScale::gotoPage(int page) {
    m_nCurrentPage = page;
    TextureCache& cache = TextureCache::instance();
    Texture2D* normal = cache.addImage(m_sNormalImage);
    Texture2D* selected = cache.addImage(m_sSelectedImage);
    // Every dot is set back first, so the result does not depend on which one was marked. A page
    // outside the row is still stored but leaves no dot marked.
    for (int i = 0; i < m_nTotalPages; ++i) {
        auto* sprite = dynamic_cast<Sprite*>(getChildByTag(i));
        if (sprite && normal) sprite->setTexture(normal);
    }
    if (auto* current = dynamic_cast<Sprite*>(getChildByTag(page)); current && selected) current->setTexture(selected);
}

void SHIndicatorScale::setCurrentPage(int page) {
    if (page != m_nCurrentPage) gotoPage(page);
}
