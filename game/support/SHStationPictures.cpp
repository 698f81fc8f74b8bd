#include "game/support/SHStationPictures.h"

#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "game/support/Constants.h"
#include "game/support/SHScreenFit.h"

using namespace engine;

namespace SHStationPictures {

Sprite* spriteOrEmpty(const std::string& file) {
    Sprite* sprite = Sprite::create(file);
    return sprite ? sprite : Sprite::create();
}

Sprite* addBleed(Node* layer, const std::string& file, const Size& designSize, int z) {
    Sprite* bleed = spriteOrEmpty(file);
    bleed->setPosition(designSize.width / 2, designSize.height / 2);
    layer->addChild(bleed, z);
    showBleed(bleed, designSize);
    return bleed;
}

void showBleed(Sprite* bleed, const Size& designSize) {
    if (!bleed) return;
    // Where the fitted box covers the window (3:2) the bleed would only be drawn over.
    const Size win = Director::getInstance()->getWinSize();
    const float s = SHScreenFit::fitScale(designSize);
    bleed->setVisible(s * designSize.width < win.width - 0.5f || s * designSize.height < win.height - 0.5f);
}

void placeFloor(Sprite* floor, const Node* layer, float designHeight) {
    if (!floor) return;
    // The layer may pin the design box to a window edge (a left-top layer on a 20:9 phone):
    // the floor's middle goes under the window's middle so its bleed reaches both sides.
    const float scale = layer && layer->getScaleX() > 0 ? layer->getScaleX() : 1;
    const float windowWidth = Director::getInstance()->getWinSize().width;
    const float middle = layer ? (windowWidth / 2 - layer->getPositionX()) / scale : kSizeDevice.width / 2;
    floor->setAnchorPoint(Vec2(0.5f, 1));
    floor->setPosition(middle, 0.38f * designHeight);
}

Sprite* addFloor(Node* layer, float designHeight) {
    Sprite* floor = spriteOrEmpty("down.png");
    placeFloor(floor, layer, designHeight);
    layer->addChild(floor, 5);
    Sprite* shade = spriteOrEmpty("down_zd.png");
    // On the design's part of the floor: its top, whatever the floor bleeds below.
    shade->setPosition(floor->getContentSize().width / 2,
                       floor->getContentSize().height - shade->getContentSize().height / 2);
    floor->addChild(shade);
    return floor;
}

}  // namespace SHStationPictures
