// How many dialogs are open right now: the monkey allows one at a time.
#include "engine/runtime/Director.h"
#include "engine/scene/ModalLayer.h"
#include "engine/scene/Scene.h"
#include "game/app/NativeEntry.h"

namespace carcare {

int gameOpenDialogs() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // Every dialog, picker and chooser is a modal layer; those that wait for an answer count.
    return engine::ModalLayer::countOpen(scene);
}

}  // namespace carcare
