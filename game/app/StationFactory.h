#pragma once
// The one way every station builds its scene, so the stations' scene() functions read alike:
//
//   Scene* FooScene::scene() {
//       Scene* scene = beginStationScene("bg.png");
//       if (FooScene* layer = FooScene::create()) layer->addToScene(scene);  // with its held layers
//       return scene;
//   }
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/BakedBackdrop.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/support/SHBgLayer.h"

// Station T's create(): null when its init() fails (the half-built layer is deleted).
template <class T>
T* createStation() {
    return engine::makeAutoreleased<T>();
}

// Purges unused textures and makes the scene; with a file, adds its full-screen background at z 0.
inline engine::Scene* beginStationScene(const char* backgroundFile = nullptr) {
    engine::TextureCache::instance().removeUnusedTextures();
    engine::Scene* scene = engine::Scene::create();
    if (backgroundFile) scene->addChild(SHBgLayer::layerWithFile(backgroundFile), 0);
    return scene;
}

// The station's fixed backdrop drawn from one picture: the full-screen background that
// beginStationScene added (the scene's first child), then `more` in the order they are drawn.
inline engine::BakedBackdrop* bakeBackdrop(engine::Scene* scene, std::vector<engine::Node*> more = {}) {
    if (!scene || scene->getChildren().empty()) return nullptr;
    more.insert(more.begin(), scene->getChildren().front());
    engine::BakedBackdrop* backdrop = engine::BakedBackdrop::create();
    scene->addChild(backdrop, -1);
    backdrop->standIn(more);
    return backdrop;
}

// Before the next station is made: the backdrop's picture (a window of pixels) goes now, and
// its layers draw themselves through the fade, so the two stations' pictures never add up.
inline void letBackdropGo(engine::Node* inScene) {
    engine::Node* scene = inScene;
    while (scene && scene->getParent()) scene = scene->getParent();
    if (!scene) return;
    for (engine::Node* child : scene->getChildren())
        if (auto* backdrop = dynamic_cast<engine::BakedBackdrop*>(child)) backdrop->setBaking(false);
}

// For a layer that keeps its corner layers itself rather than holding them (SHStageScene::
// holdLayer): adds the station layer, then its corner layers above it in the given order, giving
// up the station's extra reference on each once the scene holds it. A null station adds nothing.
template <class... Corners>
void addStationLayers(engine::Scene* scene, engine::Layer* station, Corners*... corners) {
    if (!scene || !station) return;
    scene->addChild(station, 0);
    [[maybe_unused]] auto addCorner = [scene](auto* held) {
        if (!held || !*held) return;
        scene->addChild(held->get(), 0);
        held->reset();
    };
    (addCorner(corners), ...);
}
