/*
 * Gives tests a clean start on one GL surface that lives as long as the process. SetUp opens or
 * reuses the surface, collects log lines in the test and configures a 480x320 director; TearDown
 * destroys the director before emptying the caches, so the scene lets go of its pictures first.
 * The helpers step frames and send touches through the current director.
 */
#include "EngineTest.h"

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Surface.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"

namespace testsupport {
using namespace engine;

bool ensureSurface(int width, int height) {
    // Never closed: unloading the GL driver at exit would hide its allocations from the leak
    // checker's suppressions.
    static Surface* surface = new Surface();
    // With the surface already open, the sizes passed in are ignored. After a failed open the next
    // call tries again.
    if (surface->isOpen()) return true;
    if (!surface->open(width, height, true)) return false;
    Renderer::instance().initGL();
    return true;
}

void EngineTest::SetUp() {
    setenv("CARCARE_AUDIO", "silent", 0);
    ASSERT_TRUE(ensureSurface()) << "no offscreen GL context";
    resetLogOnce();
    setLogTap([this](const std::string& line) { m_log.push_back(line); });
    if (const char* assets = std::getenv("CARCARE_ASSETS")) FileUtils::instance().setSearchPaths({assets});
    Director* d = Director::getInstance();
    d->setFrameSize(Size(480, 320));
    d->setDesignResolutionSize(480, 320, ResolutionPolicy::NoBorder);
    // Taken last, so what the set-up itself created is not charged to the test.
    m_liveAtStart = Ref::liveObjectCount();
}

void EngineTest::TearDown() {
    Director::destroyInstance();
    SpriteFrameCache::instance().removeAllSpriteFrames();
    TextureCache::instance().removeAllTextures();
    AutoreleasePool::instance().drain();
    // The tap holds a pointer to this test object, which gtest deletes after TearDown.
    setLogTap(nullptr);
}

Scene* EngineTest::runScene() {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    runFrames(1);
    return scene;
}

void EngineTest::runFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(dt);
}

static void send(TouchPhase phase, Vec2 p, int id) {
    Director* d = Director::getInstance();
    d->getTouchDispatcher()->handleTouches(phase, {{id, d->convertToUI(p)}});
}

void EngineTest::touchDown(Vec2 p, int id) { send(TouchPhase::Began, p, id); }
void EngineTest::touchMove(Vec2 p, int id) { send(TouchPhase::Moved, p, id); }
void EngineTest::touchUp(Vec2 p, int id) { send(TouchPhase::Ended, p, id); }
void EngineTest::touchCancel(Vec2 p, int id) { send(TouchPhase::Cancelled, p, id); }

std::vector<int> EngineTest::pixelAt(const RenderTexture* rt, int x, int y) {
    std::vector<uint8_t> px = rt->readPixels();
    // Four bytes per pixel: (8, 8) in a picture 16 wide starts at byte (8 * 16 + 8) * 4 = 544.
    const uint8_t* p = &px[(std::size_t(y) * rt->getPixelsWide() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

int EngineTest::logCount(const std::string& text) const {
    int n = 0;
    // A line counts once however often it contains the text.
    for (const auto& line : m_log) n += line.find(text) != std::string::npos;
    return n;
}

}  // namespace testsupport
