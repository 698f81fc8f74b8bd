#pragma once
// Base of objects that run work on a thread of their own. Engine reference counts are not
// atomic, so a worker never retains or releases: it hands its last reference to the GL thread.
#include "engine/core/Ref.h"

namespace SHSupports {

class SHThread : public engine::Ref {
public:
    SHThread() = default;
};

// Releases one reference of object on the GL thread at the start of the next frame. Call it
// from a worker instead of release(); with no director alive the reference is kept (logged).
void releaseOnGLThread(engine::Ref* object);

}  // namespace SHSupports
