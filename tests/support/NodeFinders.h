#pragma once
// Finds nodes in the running screen for the tests: the first of a class, the first a test picks,
// every node in turn.
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace probe {

// The first node of class T in the tree under root (root included), depth first; null if none.
template <class T>
T* find(engine::Node* root) {
    if (!root) return nullptr;
    if (auto* hit = dynamic_cast<T*>(root)) return hit;
    for (engine::Node* child : root->getChildren())
        if (T* hit = find<T>(child)) return hit;
    return nullptr;
}

// The first node of class T under root for which pred is true; null if none.
template <class T, class Pred>
T* findIf(engine::Node* root, Pred pred) {
    if (!root) return nullptr;
    if (auto* hit = dynamic_cast<T*>(root); hit && pred(hit)) return hit;
    for (engine::Node* child : root->getChildren())
        if (T* hit = findIf<T>(child, pred)) return hit;
    return nullptr;
}

// Calls fn with every node under root (root included), depth first.
template <class Fn>
void forEach(engine::Node* root, Fn fn) {
    if (!root) return;
    fn(root);
    for (engine::Node* child : root->getChildren()) forEach(child, fn);
}

// T in the running scene.
template <class T>
T* onStage() {
    engine::Director* d = engine::Director::getInstance();
    return find<T>(d->getRunningScene());
}

}  // namespace probe
