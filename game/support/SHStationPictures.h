#pragma once
// Pictures every station puts down the same way: one that may be missing from the pack, the
// floor, and the bleed that continues a picture past the design box on wide and tall windows.
#include <string>

#include "engine/core/Geometry.h"

namespace engine {
class Node;
class Sprite;
}

namespace SHStationPictures {

// The picture, or an empty sprite when the file is missing (the engine has logged it), so a
// station keeps its layout and its logic without the picture.
engine::Sprite* spriteOrEmpty(const std::string& file);
// The floor of the stations, "down.png" with its shading "down_zd.png", hanging from 0.38 of the
// design height, added to `layer` at z 5. Its middle lies under the window's middle (call it once
// the layer is scaled and placed); the rest bleeds past both sides.
engine::Sprite* addFloor(engine::Node* layer, float designHeight);
// Puts a floor made by addFloor where addFloor puts it, for the layer as it is scaled and placed
// now: a station's layout runs it again when the window changes.
void placeFloor(engine::Sprite* floor, const engine::Node* layer, float designHeight);
// The larger picture that continues a station picture past the 480 × 320 box, centred on the box
// in `layer` at z, shown as showBleed() says.
engine::Sprite* addBleed(engine::Node* layer, const std::string& file, const engine::Size& designSize, int z);
// Shows a bleed only where the window reaches past the fitted box: a station's layout runs it
// again when the window changes. Null does nothing.
void showBleed(engine::Sprite* bleed, const engine::Size& designSize);

}  // namespace SHStationPictures
