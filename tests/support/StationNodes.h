#pragma once
// The pieces of the running station that the shape and resize tables look at: the whole screen,
// the car as each station shows it (the doodle screen: the showcase's car it draws over), and the
// tool bars (the menu holding a station's tool buttons). Each is null when its station is not on
// stage.
#include "NodeFinders.h"
#include "engine/runtime/Director.h"
#include "engine/scene/MenuItem.h"
#include "game/draw/DrawScene.h"
#include "game/scenes/AutoWashCarScene.h"
#include "game/scenes/DisplayScene.h"
#include "game/scenes/ManualWashCarScene.h"
#include "game/scenes/OrnamentCarScene.h"

namespace probe {

inline engine::Node* wholeScreen() { return engine::Director::getInstance()->getRunningScene(); }

inline engine::Node* washCar() {
    auto* wash = onStage<ManualWashCarScene>();
    return wash ? wash->getCarNode() : nullptr;
}
inline engine::Node* autoWashCar() {
    auto* wash = onStage<AutoWashCarScene>();
    return wash ? wash->getCarNode() : nullptr;
}
inline engine::Node* decorationCar() {
    auto* decoration = onStage<OrnamentCarScene>();
    return decoration ? decoration->getCarNode() : nullptr;
}
// The showcase's car on the stage it lends the doodle screen.
inline engine::Node* doodleCar() {
    auto* draw = onStage<VimbleDraw::DrawScene>();
    engine::Node* stage = draw ? draw->getBackgroundNode() : nullptr;
    engine::Node* layer = stage ? stage->getChildByTag(DisplayScene::kCarLayerTag) : nullptr;
    return layer ? layer->getChildByTag(DisplayScene::kCarNodeTag) : nullptr;
}
inline engine::Node* showcaseCar() {
    auto* showcase = onStage<DisplayScene>();
    engine::Node* layer = showcase ? showcase->getCarLayer() : nullptr;
    return layer ? layer->getChildByTag(DisplayScene::kCarNodeTag) : nullptr;
}

inline engine::Node* washToolBar() {
    auto* wash = onStage<ManualWashCarScene>();
    return wash ? wash->getToolItem(ManualWashCarScene::kWaterGun)->getParent() : nullptr;
}
inline engine::Node* decorationToolBar() {
    auto* decoration = onStage<OrnamentCarScene>();
    return decoration ? decoration->getToolItem(1)->getParent() : nullptr;
}

}  // namespace probe
