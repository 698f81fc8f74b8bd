// How many dialogs are open right now: the monkey allows one at a time.
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/NativeEntry.h"
#include "game/support/SHPopLayer.h"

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
