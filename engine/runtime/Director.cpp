#include "engine/runtime/Director.h"

#include <algorithm>
#include <cmath>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Audio.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Dimming.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"

namespace engine {
namespace {
Director* g_director = nullptr;
}

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

Director* Director::peekInstance() { return g_director; }

void Director::destroyInstance() {
    if (!g_director) return;
    Director* d = g_director;
    if (d->m_runningScene) {
        d->m_runningScene->onExitTransitionDidStart();
        d->m_runningScene->onExit();
        d->m_runningScene->cleanup();
    }
    // Scenes waiting in the stack are not on stage, so they get cleanup() without the exit calls.
    // The running one is skipped because it was cleaned up above.
    for (auto& s : d->m_sceneStack)
        if (s.get() != d->m_runningScene) s->cleanup();
    d->m_nextRef.reset();
    d->m_nextScene = nullptr;
    d->m_runningRef.reset();
    d->m_runningScene = nullptr;
    d->m_sceneStack.clear();
    // g_director is still set during the drain and the delete, so destructors that ask for the
    // director find this one instead of creating another.
    AutoreleasePool::instance().drain();
    delete d;
    g_director = nullptr;
}

Director::Director() = default;
Director::~Director() = default;

void Director::setFrameSize(Size pixels) {
    m_frameSize = pixels;
    m_hasView = true;
    if (m_designSize.width <= 0 || m_designSize.height <= 0) m_designSize = pixels;
    updateViewport();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) return;
    m_designSize = Size(width, height);
    m_policy = policy;
    updateViewport();
}

void Director::updateViewport() {
    // A 1920 by 1080 frame over a 960 by 640 design has ratios 2 and 1.6875. NoBorder uses 2,
    // giving a viewport of 1920 by 1280 at y = -100; ShowAll uses 1.6875, giving 1620 by 1080 at x
    // = 150. Both end up with density 2.
    float sx = m_frameSize.width / m_designSize.width, sy = m_frameSize.height / m_designSize.height;
    if (m_policy == ResolutionPolicy::NoBorder) sx = sy = std::max(sx, sy);
    else if (m_policy == ResolutionPolicy::ShowAll) sx = sy = std::min(sx, sy);
    m_scaleX = sx;
    m_scaleY = sy;
    float w = m_designSize.width * sx, h = m_designSize.height * sy;
    m_viewport = Rect((m_frameSize.width - w) / 2, (m_frameSize.height - h) / 2, w, h);
    // A hair of slack so 1440 pixels over 480 points is 3, not 4, after float rounding.
    m_density = std::clamp(int(std::ceil(std::max(sx, sy) - 1e-3f)), 1, TextureCache::kMaxDensity);
    TextureCache::instance().setDensity(m_density);
}

Size Director::getVisibleSize() const {
    if (m_policy != ResolutionPolicy::NoBorder) return m_designSize;
    // In that NoBorder case 960 by 540 points are visible, and getVisibleOrigin() returns (0, 50).
    return Size(m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY);
}

Vec2 Director::getVisibleOrigin() const {
    if (m_policy != ResolutionPolicy::NoBorder) return {};
    Size v = getVisibleSize();
    return Vec2((m_designSize.width - v.width) / 2, (m_designSize.height - v.height) / 2);
}

Rect Director::getFrameRectInPoints() const {
    return Rect(-m_viewport.origin.x / m_scaleX, -m_viewport.origin.y / m_scaleY, m_frameSize.width / m_scaleX,
                m_frameSize.height / m_scaleY);
}

void Director::layoutScenesAgain() {
    // Copies: a handler may start a scene change.
    std::vector<RefPtr<Scene>> scenes = m_sceneStack;
    if (m_runningScene) scenes.emplace_back(m_runningScene);
    if (m_nextScene) scenes.emplace_back(m_nextScene);
    for (auto it = scenes.begin(); it != scenes.end(); ++it)
        if (std::find(scenes.begin(), it, *it) == it) (*it)->layoutAgain();
}

Vec2 Director::convertToGL(Vec2 p) const {
    // The y axis is flipped before the viewport offset is removed. With the same NoBorder numbers
    // the frame's top-left pixel becomes (0, 590), the top of the visible part.
    return Vec2((p.x - m_viewport.origin.x) / m_scaleX,
                (m_frameSize.height - p.y - m_viewport.origin.y) / m_scaleY);
}

Vec2 Director::convertToUI(Vec2 p) const {
    return Vec2(p.x * m_scaleX + m_viewport.origin.x, m_frameSize.height - (p.y * m_scaleY + m_viewport.origin.y));
}

void Director::runWithScene(Scene* scene) {
    if (!scene || m_runningScene || m_nextScene) {
        // With a scene already running or waiting, this acts as a replacement and does not stack a
        // second scene.
        if (scene && (m_runningScene || m_nextScene)) replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (m_sceneStack.empty()) {
        pushScene(scene);
        return;
    }
    m_sendCleanupToScene = true;
    // Takes the place of the top entry at once; the scene on stage lives on through m_runningRef
    // until the switch.
    m_sceneStack.back() = scene;
    m_nextScene = scene;
    m_nextRef = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    // The scene underneath stays in the stack and may come back, so it exits without cleanup.
    m_sendCleanupToScene = false;
    m_sceneStack.emplace_back(scene);
    m_nextScene = scene;
    m_nextRef = scene;
}

void Director::popScene() {
    if (m_sceneStack.empty()) return;
    m_sceneStack.pop_back();
    if (m_sceneStack.empty()) {
        log("director: the last scene was popped");
        // With no next scene mainLoop() skips the switch, so the running scene stays on stage.
        m_nextScene = nullptr;
        m_nextRef.reset();
        return;
    }
    m_sendCleanupToScene = true;
    m_nextScene = m_sceneStack.back().get();
    m_nextRef = m_nextScene;
}

void Director::setNextScene() {
    auto* transition = dynamic_cast<TransitionScene*>(m_runningScene);
    // A finished transition has already entered its incoming scene.
    bool enteredByTransition = transition && transition->getInScene() == m_nextScene;
    bool nextIsTransition = dynamic_cast<TransitionScene*>(m_nextScene) != nullptr;
    RefPtr<Scene> old = m_runningRef;  // keep the old scene alive until it has left
    // A scene that is left lets go of every finger first, so nothing it holds stays grabbed
    // (a transition delivers no touches, so there is nothing to let go of after one).
    if (old && !transition) getTouchDispatcher()->cancelAllTouches();
    // When a transition comes in, the old scene is not told to leave here, because the transition
    // still has to show it.
    if (old && !nextIsTransition) {
        old->onExitTransitionDidStart();
        old->onExit();
        if (m_sendCleanupToScene) old->cleanup();
        if (transition && !enteredByTransition) {
            // Cut short by another scene change: its incoming scene leaves too.
            transition->getInScene()->onExit();
            transition->getInScene()->cleanup();
        }
    }
    m_runningRef = m_nextRef;
    m_runningScene = m_nextScene;
    // Cleared before onEnter(), so a scene change requested from inside it survives and happens in
    // the next frame.
    m_nextRef.reset();
    m_nextScene = nullptr;
    if (!enteredByTransition && m_runningScene) {
        m_runningScene->onEnter();
        m_runningScene->onEnterTransitionDidFinish();
    }
}

void Director::runOnGLThread(std::function<void()> fn) {
    std::lock_guard lock(m_queueMutex);
    m_queue.push_back(std::move(fn));
}

void Director::removeFrameHook(unsigned id) {
    // Only marked here (id 0): the hook may be the one running now.
    for (auto& hook : m_frameHooks)
        if (hook.first == id && id != 0) hook.first = 0;
}

void Director::mainLoop(float dt) {
    if (!m_animating) return;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    ++m_frames;
    setTraceFrame(m_frames);
    m_dt = dt;
    std::vector<std::function<void()>> queued;
    {
        std::lock_guard lock(m_queueMutex);
        queued.swap(m_queue);
    }
    for (auto& fn : queued) fn();
    if (!m_paused) {
        m_actionManager.update(dt);
        m_scheduler.update(dt);
        AudioEngine::instance().update(dt);
        // By index: a hook may add or remove hooks (a removed one is dropped after the round).
        for (std::size_t i = 0; i < m_frameHooks.size(); ++i)
            if (m_frameHooks[i].first != 0) m_frameHooks[i].second(dt);
        std::erase_if(m_frameHooks, [](const auto& h) { return h.first == 0; });
    }
    const bool sceneChanged = m_nextScene != nullptr;
    if (sceneChanged) setNextScene();
    const auto drawStart = Clock::now();
    Renderer& renderer = Renderer::instance();
    // ShowAll draws over the whole frame, the design box centred in it, so what a scene draws
    // past the box fills the sides instead of leaving bars.
    const bool around = m_policy == ResolutionPolicy::ShowAll;
    if (around) {
        const Rect all = getFrameRectInPoints();
        renderer.beginFrame(m_frameSize, Rect(0, 0, m_frameSize.width, m_frameSize.height), all.size, m_clearColor);
        renderer.pushTransform(AffineTransform::translation(-all.origin.x, -all.origin.y));
    } else {
        renderer.beginFrame(m_frameSize, m_viewport, m_designSize, m_clearColor);
    }
    dimming::beginFrame(getFrameRectInPoints());
    if (m_runningScene) m_runningScene->visit();
    dimming::endFrame();
    if (around) renderer.popTransform();
    renderer.endFrame();
    AutoreleasePool::instance().drain();
    const auto end = Clock::now();
    m_updateMs = std::chrono::duration<double, std::milli>(drawStart - start).count();
    m_drawMs = std::chrono::duration<double, std::milli>(end - drawStart).count();
    // Once the old scene is gone, the pictures only it showed go too: at four pixels a point
    // a screen's pictures are too big to keep for later.
    if (sceneChanged) TextureCache::instance().removeUnusedTextures();
}

}  // namespace engine
