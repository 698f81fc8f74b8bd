#include "game/net/SHThread.h"

#include "engine/core/Log.h"
#include "engine/runtime/Director.h"

namespace SHSupports {

void releaseOnGLThread(engine::Ref* object) {
    if (!object) return;
    engine::Director* director = engine::Director::peekInstance();
    if (!director) {
        // Leaking one object at shutdown beats deleting it under a running frame.
        engine::logOnce("net.release", "net: no director to release a finished request on");
        return;
    }
    director->runOnGLThread([object] { object->release(); });
}

}  // namespace SHSupports
