/*
 * Computes how a design box is scaled and placed in the window, and adds pictures that must reach
 * past that box. The scaleLayerTo functions work out an origin from the window size and the fit
 * scale, and the shared anchor helper applies it. addFloor and addBleed then place sprites in the
 * layer's own unscaled coordinates, so addFloor needs a layer that already has its final scale and
 * position.
 */
#include "game/support/SHUtilities.h"

#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cstring>

#include "engine/render/GL.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "game/support/Constants.h"

using namespace engine;

namespace {
Size windowSize() { return Director::getInstance()->getWinSize(); }

// Shared by every anchoring operation: only the origin differs between corners.
void anchor(Node* layer, const Size& size, float originX, float originY) {
    if (!layer) return;
    const float s = SHUtilities::calculateFitScaleTimes(size);
    layer->setAnchorPoint(Vec2(0, 0));
    layer->setScale(s);
    layer->setPosition(originX, originY);
}
}  // namespace

float SHUtilities::calculateFitScaleTimes(const Size& size) {
    const Size w = windowSize();
    // The tighter side decides: a 480 × 320 box in a 480 × 270 window gives min(1, 0.84375), so
    // the height fits exactly and the width leaves a gap.
    return std::min(w.width / size.width, w.height / size.height);
}

Size SHUtilities::growToFinger(Node* control, float layerScale) {
    if (!control) return Size();
    const Size size = control->getContentSize();
    const float drawn = std::min(size.width, size.height) * control->getScale() * layerScale;
    // A 60 × 40 picture at scale 1 in a layer at 0.84375 is drawn 33.75 high; its scale becomes 44
    // / 33.75, about 1.30, and it is drawn 44 high. The check for more than 0 keeps an empty
    // picture from dividing by zero.
    if (drawn > 0 && drawn < kFingerSide) control->setScale(control->getScale() * kFingerSide / drawn);
    return Size(size.width * control->getScale(), size.height * control->getScale());
}

float SHUtilities::calculateFillScaleTimes(const Size& size) {
    const Size w = windowSize();
    return std::max(w.width / size.width, w.height / size.height);
}

void SHUtilities::scaleLayerToLeftbottom(Node* layer, const Size& size) { anchor(layer, size, 0, 0); }

void SHUtilities::scaleLayerToLeftTop(Node* layer, const Size& size) {
    const Size w = windowSize();
    // With the origin at the bottom left, the box's scaled height is taken off the window's: 360
    // high with a 320 box at scale 1 puts it at y 40.
    anchor(layer, size, 0, w.height - calculateFitScaleTimes(size) * size.height);
}

void SHUtilities::scaleLayerToRightTop(Node* layer, const Size& size) {
    const Size w = windowSize();
    const float s = calculateFitScaleTimes(size);
    anchor(layer, size, w.width - s * size.width, w.height - s * size.height);
}

void SHUtilities::scaleLayerToMiddleTop(Node* layer, const Size& size) {
    const Size w = windowSize();
    const float s = calculateFitScaleTimes(size);
    // Half the scaled width is taken off the window's middle: 480 wide at scale 0.84375 gives 240
    // - 202.5 = 37.5.
    anchor(layer, size, w.width * 0.5f - s * size.width * 0.5f, w.height - s * size.height);
}

void SHUtilities::scaleLayerToMiddleBottom(Node* layer, const Size& size) {
    const Size w = windowSize();
    const float s = calculateFitScaleTimes(size);
    anchor(layer, size, w.width * 0.5f - s * size.width * 0.5f, 0);
}

bool SHUtilities::isIpadShow() { return false; }
bool SHUtilities::isShowHighRetinaImages() { return false; }
bool SHUtilities::shouldShowHighRetinaImages() { return false; }

bool SHUtilities::isGlVersionCorrect() {
    // Without a context glGetString gives null; treat that as "no PVRTC".
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_IMG_texture_compression_pvrtc") != nullptr;
}

std::string SHUtilities::convertIntToString(int value) { return std::to_string(value); }

void SHUtilities::addAdvert(Node*) {}

engine::Sprite* SHUtilities::spriteOrEmpty(const std::string& file) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    return sprite ? sprite : engine::Sprite::create();
}

engine::Sprite* SHUtilities::addBleed(engine::Node* layer, const std::string& file, const engine::Size& designSize,
                                      int z) {
    // Where the fitted box already covers the window (3:2) the bleed would only be drawn over.
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float s = calculateFitScaleTimes(designSize);
    // The half point of slack keeps rounding in the scale from adding a bleed where the box really
    // fills the window.
    if (s * designSize.width >= win.width - 0.5f && s * designSize.height >= win.height - 0.5f) return nullptr;
    engine::Sprite* bleed = spriteOrEmpty(file);
    bleed->setPosition(designSize.width / 2, designSize.height / 2);
    layer->addChild(bleed, z);
    return bleed;
}

engine::Sprite* SHUtilities::addFloor(engine::Node* layer, float designHeight) {
    engine::Sprite* floor = spriteOrEmpty("down.png");
    // The layer may pin the design box to a window edge (a left-top layer on a 20:9 phone):
    // the floor's middle goes under the window's middle so its bleed reaches both sides.
    const float scale = layer && layer->getScaleX() > 0 ? layer->getScaleX() : 1;
    // Turns the window's middle into layer coordinates by undoing the layer's position and scale:
    // a layer at x 0 and scale 0.84375 in a 480 window gives about 284, not 240.
    const float middle = layer ? (windowSize().width / 2 - layer->getPositionX()) / scale : kSizeDevice.width / 2;
    floor->setAnchorPoint(engine::Vec2(0.5f, 1));
    // The anchor is the top middle, so this is the height of the floor's upper edge: 121.6 for a
    // design 320 high.
    floor->setPosition(middle, 0.38f * designHeight);
    layer->addChild(floor, 5);
    engine::Sprite* shade = spriteOrEmpty("down_zd.png");
    // On the design's part of the floor: its top, whatever the floor bleeds below.
    shade->setPosition(floor->getContentSize().width / 2,
                       floor->getContentSize().height - shade->getContentSize().height / 2);
    floor->addChild(shade);
    return floor;
}
