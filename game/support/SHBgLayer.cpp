#include "game/support/SHBgLayer.h"

#include <algorithm>

#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/support/Constants.h"
#include "game/support/SHUtilities.h"

using namespace engine;

SHBgLayer* SHBgLayer::layerWithFile(const char* file) {
    // The cache has already logged a missing or broken file once.
    Texture2D* texture = file ? TextureCache::instance().addImage(file) : nullptr;
    return layerWithTexture(texture);
}

SHBgLayer* SHBgLayer::layerWithTexture(Texture2D* texture) { return makeAutoreleased<SHBgLayer>(texture); }

bool SHBgLayer::initWithFile(const char* file) {
    return initWithTexture(file ? TextureCache::instance().addImage(file) : nullptr);
}

bool SHBgLayer::initWithTexture(Texture2D* texture) {
    if (!Layer::init()) return false;
    if (!texture) return true;
    m_pBackgroundSprite = Sprite::createWithTexture(texture);
    if (!m_pBackgroundSprite) return true;
    addChild(m_pBackgroundSprite);
    fill();
    setLayoutHandler([this] { fill(); });
    return true;
}

void SHBgLayer::fill() {
    const Size win = Director::getInstance()->getWinSize();
    // Background pictures are drawn for the design box, whatever their pixel size; where the
    // window is shaped past 4:3 or 20:9 the box is centred and the picture covers the rest.
    const Rect frame = Director::getInstance()->getFrameRectInPoints();
    const float around = std::max(frame.size.width / kSizeDevice.width, frame.size.height / kSizeDevice.height);
    const float cover = std::max(SHUtilities::calculateFillScaleTimes(kSizeDevice), around);
    // Lent into a picture that another screen scales and moves (the doodle screen's), the layer
    // still covers its scene's window: its centre and size as this layer's points see them.
    const Node* scene = this;
    while (scene->getParent() && !dynamic_cast<const Scene*>(scene)) scene = scene->getParent();
    const Vec2 centre = convertToNodeSpace(scene->convertToWorldSpace(Vec2(win.width * 0.5f, win.height * 0.5f)));
    const Vec2 unit = convertToNodeSpace(scene->convertToWorldSpace(Vec2(win.width * 0.5f + 1, win.height * 0.5f))) - centre;
    const float inScene = unit.length() > 0 ? unit.length() : 1;
    m_pBackgroundSprite->setPosition(centre);
    m_pBackgroundSprite->setScale(cover * inScene);
}
