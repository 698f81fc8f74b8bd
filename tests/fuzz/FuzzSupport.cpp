/*
 * Gives fuzz targets their surroundings: a silenced log, input bytes turned into a file path, and
 * a running engine without a visible window. The directory and the engine are function-local
 * statics, so they are set up by the first call and reused by later inputs in the process.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "EngineTest.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/platform/RasteriserThreads.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace fuzzsupport {

void quietLog() {
    engine::setLogQuiet(true);
    engine::resetLogOnce();
}

const std::string& scratchDir() {
    static const std::string dir = [] {
        // The process id keeps fuzzers running side by side out of each other's files.
        auto p = std::filesystem::temp_directory_path() / ("carcare-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        return p.string() + "/";
    }();
    return dir;
}

std::string writeScratch(const std::string& name, const uint8_t* data, std::size_t size) {
    const std::string path = scratchDir() + name;
    // The name may contain folders, so its parent is created too.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        // Empty input still creates or truncates the file, but a possibly null data pointer never
        // reaches fwrite.
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

void ensureEngine() {
    static bool ready = [] {
        // The final 0 keeps a value already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("CARCARE_AUDIO", "silent", 0);
        engine::settleRasteriserThreads();
        if (!testsupport::ensureSurface(64, 64)) std::abort();
        engine::Director* d = engine::Director::getInstance();
        d->setFrameSize(engine::Size(480, 320));
        d->setDesignResolutionSize(480, 320, engine::ResolutionPolicy::NoBorder);
        d->runWithScene(engine::Scene::create());
        d->mainLoop(1.0f / 60);
        // Leave as a program does: caches emptied while GL is still there. The caches are made
        // first, so their destructors run after this.
        engine::SpriteFrameCache::instance();
        engine::TextureCache::instance();
        std::atexit([] {
            engine::Director::destroyInstance();
            engine::SpriteFrameCache::instance().removeAllSpriteFrames();
            engine::TextureCache::instance().removeAllTextures();
            engine::AutoreleasePool::instance().drain();
        });
        return true;
    }();
    (void)ready;
}

}  // namespace fuzzsupport
