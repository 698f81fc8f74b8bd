#pragma once
// How the doodle widgets tell their owner something happened: a listener object and a
// member-function selector that takes the sender, called only when both are set.
#include "engine/core/Ref.h"

namespace VimbleDraw {

using SenderSelector = void (engine::Ref::*)(engine::Ref* sender);

// Turns a member function of any engine object class into a selector: selector(&Scene::onPick).
template <class T>
SenderSelector selector(void (T::*method)(engine::Ref*)) {
    return static_cast<SenderSelector>(method);
}

// Calls listener's selector with sender; does nothing when either is unset.
inline void notify(engine::Ref* listener, SenderSelector selector, engine::Ref* sender) {
    if (listener && selector) (listener->*selector)(sender);
}

}  // namespace VimbleDraw
