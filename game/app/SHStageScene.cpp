#include "game/app/SHStageScene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/bridge/DDAD.h"
#include "game/support/Constants.h"

using namespace engine;

bool SHStageScene::init() {
    if (!SHKeyPadScence::init()) return false;
    engine::TextureCache::instance().removeUnusedTextures();
    m_tDesignSize = kSizeDevice;
    // A new window shape reaches every scene through the nodes' layout handlers: the station's
    // is its layout(), so there is one placement for a fresh start and for a change.
    setLayoutHandler([this] { layout(); });
    return true;
}

bool SHStageScene::layoutRunningStation() {
    Scene* running = Director::getInstance()->getRunningScene();
    if (!running) return false;
    // The way a new window shape takes: the station first, then what lies over it (a step tip).
    running->layoutAgain();
    return true;
}

void SHStageScene::addToScene(Scene* scene) {
    if (!scene) return;
    std::stable_sort(m_held.begin(), m_held.end(), [](const Held& a, const Held& b) { return a.order < b.order; });
    bool stationIn = false;
    for (Held& held : m_held) {
        if (held.order >= 0 && !stationIn) {
            scene->addChild(this, 0);
            stationIn = true;
        }
        scene->addChild(held.layer.get(), 0);
    }
    if (!stationIn) scene->addChild(this, 0);
    m_held.clear();
}

void SHStageScene::setStationName(const std::string& key, const std::string& words) {
    m_strLogKey = key;
    m_strLogWords = words;
}

Sprite* SHStageScene::loadSprite(const std::string& file) const {
    Sprite* sprite = Sprite::create(file);
    if (!sprite) logOnce(m_strLogKey + ":" + file, "%s: missing picture %s", m_strLogWords.c_str(), file.c_str());
    return sprite;
}

Layer* SHStageScene::holdLayer(int order) {
    Layer* layer = Layer::create();
    m_held.push_back(Held{layer, order});
    return layer;
}

void SHStageScene::showBanner(BannerEdge edge) {
    m_eBanner = edge;
    DDAD::showAD(edge != BannerEdge::kNone);
    if (edge == BannerEdge::kBottom) DDAD::setADPostionDown();
    else if (edge == BannerEdge::kTop) DDAD::setADPositionUp();
}

Size SHStageScene::placeTopCorner(MenuItem* item, bool right, float y) const {
    if (!item) return Size();
    // Grown afresh from its own size, so a new window gives the size that window needs.
    item->setScale(1);
    const Size size = SHScreenFit::growToFinger(item, frame().fitScale);
    const float x = right ? m_tDesignSize.width - size.width / 2 : size.width / 2;
    item->setPosition(x, y >= 0 ? y : m_tDesignSize.height - size.height / 2);
    return size;
}
