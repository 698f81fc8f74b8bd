#pragma once
// A chooser's panel drawn from its picture at any size: with the picture's orange title strip
// along the top (a nine-slice whose strip and corners keep their size), or with a thin border
// all round (the picture's lower half, and the same turned upside down above it).
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/Scale9Sprite.h"
#include "game/draw/ChooserLayout.h"

namespace VimbleDraw {

class ChooserPanel : public engine::Node {
public:
    // Anchored at its middle; draws nothing (logged once) when the picture is missing.
    static ChooserPanel* create(const std::string& file) { return engine::makeAutoreleased<ChooserPanel>(file); }
    using engine::Node::init;
    bool init(const std::string& file);

    // The panel's size and look; its children are placed in that size.
    void setLook(engine::Size size, bool strip);
    bool hasStrip() const { return m_bStrip; }
    // Takes the plan's size, look and place, and puts the chooser's close button, title and
    // stars where it says (the title and stars only with a header; any of them may be null).
    void applyPlan(const ChooserPlan& plan, engine::Node* close, engine::Node* title, engine::Node* stars);
    // The picture's own size.
    engine::Size getPictureSize() const { return m_pFull->getOriginalSize(); }

private:
    engine::Scale9Sprite* m_pFull = nullptr;
    engine::Scale9Sprite* m_pLower = nullptr;
    engine::Scale9Sprite* m_pUpper = nullptr;
    bool m_bStrip = true;
};

}  // namespace VimbleDraw
