#pragma once
// Building blocks of the doodle screens' buttons: pictures from the loaded sprite sheets that
// degrade to empty nodes when a frame is missing, so a button keeps its place and its logic.
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Scale9Sprite.h"

namespace VimbleDraw {

// The frame as a sprite, or an empty sprite when no loaded sheet has it (logged once).
engine::Sprite* frameSpriteOrEmpty(const std::string& frameName);
// The frame as a nine-slice background, or an empty one when it is missing (logged once).
engine::Scale9Sprite* frameScale9OrEmpty(const std::string& frameName);
// Adds the frame's sprite at the centre of the background, `lower` points down, at `scale`.
engine::Sprite* addCentredIcon(engine::Scale9Sprite* background, const std::string& frameName, float scale,
                               float lower = 0);
// The size grown to a finger's width on each side that is shorter.
engine::Size atLeastAFinger(engine::Size size);
// Gives the button another size, its backgrounds' icons staying centred on them.
void resizeButton(engine::ControlButton* button, engine::Size size);

}  // namespace VimbleDraw
