// Particle descriptions as the engine loads them: from a file, built and run for a while.
#include "FuzzSupport.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    fuzzsupport::ensureEngine();
    engine::ParticleSystem* ps = engine::ParticleSystem::create(fuzzsupport::writeScratch("fuzz.plist", data, size));
    if (ps) {
        engine::Director* d = engine::Director::getInstance();
        d->getRunningScene()->addChild(ps);
        for (int i = 0; i < 6; ++i) d->mainLoop(0.25f);
        ps->removeFromParent();
    }
    engine::AutoreleasePool::instance().drain();
    return 0;
}
