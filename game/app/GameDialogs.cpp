// What the desktop driver's monkey asks of the game: how many dialogs are open right now.
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/support/SHPopLayer.h"
#include "hosts/desktop/driver/GameHook.h"

namespace carcare {
namespace {

int countDialogs(engine::Node* node) {
    if (!node->isVisible()) return 0;
    int n = 0;
    // A pop layer that does not close itself on a touch waits for an answer: a dialog.
    if (auto* pop = dynamic_cast<SHUI::SHPopLayer*>(node); pop && !pop->getIsSelfDismiss()) ++n;
    for (engine::Node* child : node->getChildren()) n += countDialogs(child);
    return n;
}

}  // namespace

int gameOpenDialogs() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene ? countDialogs(scene) : 0;
}

}  // namespace carcare
