#include "engine/scene/Label.h"

#include <algorithm>

#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"

namespace engine {

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    return makeAutoreleased<Label>(text, fontName, fontSize, Size(), TextAlign::Center, TextVAlign::Top);
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize, Size dimensions,
                     TextAlign hAlign, TextVAlign vAlign) {
    return makeAutoreleased<Label>(text, fontName, fontSize, dimensions, hAlign, vAlign);
}

bool Label::init(const std::string& text, const std::string& fontName, float fontSize, Size dimensions,
                 TextAlign hAlign, TextVAlign vAlign) {
    Sprite::init();
    m_text = text;
    m_fontName = fontName;
    m_fontSize = std::max(1.0f, fontSize);
    m_dimensions = dimensions;
    m_hAlign = hAlign;
    m_vAlign = vAlign;
    rebuild();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    rebuild();
}

void Label::setFontName(const std::string& fontName) {
    if (fontName == m_fontName) return;
    m_fontName = fontName;
    rebuild();
}

void Label::setFontSize(float fontSize) {
    fontSize = std::max(1.0f, fontSize);
    if (fontSize == m_fontSize) return;
    m_fontSize = fontSize;
    rebuild();
}

void Label::setDimensions(Size dimensions) {
    if (dimensions == m_dimensions) return;
    m_dimensions = dimensions;
    rebuild();
}

void Label::setHorizontalAlignment(TextAlign align) {
    if (align == m_hAlign) return;
    m_hAlign = align;
    rebuild();
}

void Label::setVerticalAlignment(TextVAlign align) {
    if (align == m_vAlign) return;
    m_vAlign = align;
    rebuild();
}

// A label's texture is never bigger than the largest texture nor than this many pixels (four
// screens' worth at the densest set): the rest of a longer text is cut off.
constexpr long kMaxLabelPixels = 4096L * 4096L;

void Label::rebuild() {
    const int density = Director::getInstance()->getContentScaleFactor();
    const int maxPoints = std::max(1, Texture2D::maxSize() / density);
    const int boxW = std::clamp(int(std::min(m_dimensions.width + 0.5f, 1e9f)), 0, maxPoints);
    const int boxH = std::clamp(int(std::min(m_dimensions.height + 0.5f, 1e9f)), 0, maxPoints);
    // The size in points comes from the text laid out at one pixel a point, so a label is as
    // big on every screen; its pixels are drawn again at the screen's density.
    const TextExtent extent =
        m_text.empty() ? TextExtent{} : measureText(m_text, m_fontName, m_fontSize, boxW, maxPoints, maxPoints);
    const int pointsW = boxW > 0 ? boxW : extent.width;
    int pointsH = boxH > 0 ? boxH : extent.height;
    if (pointsW > 0) pointsH = int(std::min<long>(pointsH, kMaxLabelPixels / (long(pointsW) * density * density)));
    const bool cut = extent.cut || pointsH < extent.height;
    if (extent.width <= 0 || extent.height <= 0 || pointsW <= 0 || pointsH <= 0) {
        setTexture(nullptr);
        setTextureRect(Rect(0, 0, float(pointsW), float(pointsH)));
        return;
    }
    const int w = pointsW * density, h = pointsH * density;
    // At the density the text may come out a few pixels off its point size, so the bitmap may
    // be a little larger than the texture: twice its size bounds it.
    const int clipW = cut ? w : std::min(2 * w, Texture2D::maxSize());
    const int clipH = cut ? h : std::min(2 * h, Texture2D::maxSize());
    TextBitmap bitmap = renderText(m_text, m_fontName, m_fontSize * float(density), m_hAlign, boxW * density, clipW, clipH);
    int top = 0;
    // Without a fixed height the text at the density may be a pixel off its point size: centre it.
    // Cut text shows its start.
    if (cut) top = 0;
    else if (m_vAlign == TextVAlign::Center || boxH == 0) top = (h - bitmap.height) / 2;
    else if (m_vAlign == TextVAlign::Bottom) top = h - bitmap.height;
    int left = 0;
    if (bitmap.width != w && !cut) {
        if (m_hAlign == TextAlign::Center) left = (w - bitmap.width) / 2;
        else if (m_hAlign == TextAlign::Right) left = w - bitmap.width;
    }
    // White premultiplied texels: each channel is the coverage, so the sprite colour tints it.
    std::vector<uint8_t> rgba(std::size_t(w) * h * 4, 0);
    for (int y = 0; y < bitmap.height; ++y) {
        const int ty = y + top;
        if (ty < 0 || ty >= h) continue;
        for (int x = 0; x < bitmap.width; ++x) {
            const int tx = x + left;
            if (tx < 0 || tx >= w) continue;
            const uint8_t a = bitmap.alpha[std::size_t(y) * bitmap.width + x];
            uint8_t* p = &rgba[(std::size_t(ty) * w + tx) * 4];
            p[0] = p[1] = p[2] = p[3] = a;
        }
    }
    Image image;
    image.initWithRawData(w, h, std::move(rgba), true);
    auto* texture = new Texture2D();
    // No source path: the texture keeps these pixels to come back after a context loss.
    if (texture->initWithImage(&image, "", float(density))) setTexture(texture);
    else setTexture(nullptr);
    texture->release();
}

}  // namespace engine
