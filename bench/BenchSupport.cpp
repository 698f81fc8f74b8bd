/*
 * Starts a headless driver on a scene built by the caller, and makes pictures and pseudo-random
 * numbers that repeat from run to run. The scene is built inside the surface hook, since textures
 * and sprites need the graphics surface first. Pixels come from one generator, so the engine's
 * texture and a raw buffer of the same size match.
 */
#include "BenchSupport.h"

#include <cmath>

#include "engine/platform/Application.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"

namespace bench {
using namespace engine;

std::unique_ptr<carcare::Driver> startScene(int width, int height, std::function<void(Scene*)> build) {
    carcare::DriverOptions o;
    o.width = width;
    o.height = height;
    o.headless = true;
    o.surfaceCreated = [build, width, height](int, int) {
        Director* d = Director::getInstance();
        // A director that already has a view only reloads its GL resources, so build does not run
        // twice.
        if (d->hasView()) {
            reloadGLResources();
            return;
        }
        d->setFrameSize(Size(float(width), float(height)));
        d->setDesignResolutionSize(float(width), float(height), ResolutionPolicy::NoBorder);
        Scene* scene = Scene::create();
        build(scene);
        d->runWithScene(scene);
    };
    auto driver = std::make_unique<carcare::Driver>(o);
    // Callers must check for null, which means the driver did not start.
    if (!driver->start()) return nullptr;
    driver->step(2);
    return driver;
}

std::vector<uint8_t> texturePixels(int size, bool disc) {
    std::vector<uint8_t> rgba(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &rgba[(std::size_t(y) * size + x) * 4];
            // Distance from the centre to the pixel's middle, scaled so 1 is the edge. At size 2
            // each pixel has d = 0.707 and alpha 74; corners of larger discs pass 1 and are cut to
            // 0 below.
            float d = std::hypot((x + 0.5f) / size - 0.5f, (y + 0.5f) / size - 0.5f) * 2;
            p[0] = uint8_t(40 + 200 * x / size);
            p[1] = uint8_t(60 + 180 * y / size);
            p[2] = 200;
            p[3] = disc ? uint8_t(d >= 1 ? 0 : 255 * (1 - d)) : 255;
        }
    return rgba;
}

Texture2D* makeTexture(int size, bool disc) {
    const std::string key = "bench:" + std::to_string(size) + (disc ? "disc" : "square");
    if (Texture2D* t = TextureCache::instance().textureForKey(key)) return t;
    Image image;
    image.initWithRawData(size, size, texturePixels(size, disc));
    return TextureCache::instance().addImage(&image, key);
}

// Unsigned arithmetic wraps by definition, so equal arguments give equal results from 0 to
// 0.99999.
float noise(unsigned i, unsigned salt) {
    unsigned h = i * 2654435761u ^ (salt * 40503u + 0x9e3779b9u);
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return float(h % 100000) / 100000.0f;
}

}  // namespace bench
