#pragma once
// Control buttons for the doodle pop-ups: they take touches at the pop-up's own priority
// (TouchPriority::kMenu) so they work inside a modal layer, and the plus variant keeps a "selected" look that
// is drawn as its disabled state.
#include <string>

#include "engine/runtime/TouchPriority.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Scale9Sprite.h"

class CPMenuControlButton : public engine::ControlButton {
public:
    // A button with background as its normal look, at the pop-up's priority; null only if the
    // engine cannot make a layer.
    static CPMenuControlButton* create(engine::Scale9Sprite* background);

    bool init() override;
    bool initWithBackgroundSprite(engine::Node* background) override;
    bool initWithLabelAndBackgroundSprite(engine::Node* label, engine::Node* background) override;
    bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                             float fontSize) override;

    static constexpr int kPopUpTouchPriority = engine::TouchPriority::kMenu;
};

namespace VimbleDraw {

class CPPlusControlButton : public CPMenuControlButton {
public:
    // An empty button (add backgrounds per state); null if it cannot be made.
    static CPPlusControlButton* create();

    // A button disabled while pressed (a list marking its choice) stays disabled and sends
    // nothing when the touch ends.
    void touchEnded(engine::Touch* touch, engine::Event* event) override;
};

}  // namespace VimbleDraw
