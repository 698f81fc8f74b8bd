#pragma once
// A line (or a box) of text drawn with a TrueType font. The text is rasterised white, so
// setColor() tints it and setOpacity() fades it like any sprite.
#include <string>

#include "engine/render/Font.h"
#include "engine/scene/Sprite.h"

namespace engine {

enum class TextVAlign { Top, Center, Bottom };

class Label : public Sprite {
public:
    // fontName is a name from the pack's font table or a font file; unknown names use the
    // default font (logged once). fontSize is in points.
    static Label* create(const std::string& text, const std::string& fontName, float fontSize);
    // With dimensions the label is that big: width > 0 wraps lines at it, height > 0 fixes the
    // height (text placed by vAlign, overflow cut off). A zero component follows the text.
    // Text bigger than the largest texture GL holds is cut to it, its start shown.
    static Label* create(const std::string& text, const std::string& fontName, float fontSize, Size dimensions,
                         TextAlign hAlign = TextAlign::Center, TextVAlign vAlign = TextVAlign::Top);

    using Sprite::init;
    bool init(const std::string& text, const std::string& fontName, float fontSize, Size dimensions,
              TextAlign hAlign, TextVAlign vAlign);

    // Re-rasterises only when the text changes. An empty string gives a 0 × 0 label.
    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return m_fontName; }
    void setFontSize(float fontSize);
    float getFontSize() const { return m_fontSize; }
    void setDimensions(Size dimensions);
    Size getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextAlign align);
    void setVerticalAlignment(TextVAlign align);

private:
    void rebuild();

    std::string m_text;
    std::string m_fontName;
    float m_fontSize = 12;
    Size m_dimensions;
    TextAlign m_hAlign = TextAlign::Center;
    TextVAlign m_vAlign = TextVAlign::Top;
};

}  // namespace engine
