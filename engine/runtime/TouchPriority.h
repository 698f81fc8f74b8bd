#pragma once
// Named levels for targeted touch handlers. The dispatcher asks the lowest number first and,
// among equal numbers, the handler registered last; one that claims and swallows a touch hides
// it from every later handler.
namespace engine::TouchPriority {

// Menus, and modal layers with the controls inside them: a modal layer registers before its
// children enter the stage, so they are asked before it and everything registered earlier
// (the scene beneath) only after it.
inline constexpr int kMenu = -128;
// Asked before every menu: a scroll view sees a drag before the items inside it, and a modal
// layer that is closing takes its own content's touches.
inline constexpr int kBeforeMenus = kMenu - 1;
// Watchers that see every touch before anything can claim it (they claim none).
inline constexpr int kWatch = kMenu - 1000;
// Controls and layers that set nothing else.
inline constexpr int kControl = 0;
// Things dragged about a scene: asked after every control.
inline constexpr int kDragged = 1;

}  // namespace engine::TouchPriority
