#pragma once
// The director owns the frame loop, the running scene and the input dispatchers, and maps the
// frame (pixels) onto the design size (points).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/action/ActionManager.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/TouchDispatcher.h"

namespace engine {

class Scene;

enum class ResolutionPolicy {
    ExactFit,  // stretch each axis
    NoBorder,  // one uniform scale, the larger of the two ratios; may crop
    ShowAll,   // one uniform scale, the smaller ratio; may letterbox
};

class Director {
public:
    // Created on first use; lives until destroyInstance().
    static Director* getInstance();
    // The director if it exists, else null (for destructors that run at shutdown).
    static Director* peekInstance();
    // Ends the running scenes and frees the director; tests call it between cases.
    static void destroyInstance();

    // View. The frame is the surface in pixels; the design size is what scenes lay out in.
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return m_frameSize; }
    // True once a surface has been attached (the host's renderer entry checks it).
    bool hasView() const { return m_hasView; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size, in points.
    Size getWinSize() const { return m_designSize; }
    // The part of the design box that is on screen (smaller than getWinSize() when cropped).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // The whole frame in design points: larger than the design box where ShowAll leaves room
    // around it (what is drawn there still shows), smaller where NoBorder crops.
    Rect getFrameRectInPoints() const;
    // Pixels per point, x and y.
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // The density everything is drawn at: pixels per point rounded up, 1 to 4. Pictures come
    // from that set, and labels and render textures keep that many pixels per point; every
    // size and position stays in points.
    int getContentScaleFactor() const { return m_density; }
    // Where the design box lands in the frame, pixels from the lower-left corner.
    Rect getViewportInPixels() const { return m_viewport; }
    // Frame pixels (origin top-left) to design points (origin bottom-left), and back.
    Vec2 convertToGL(Vec2 viewPoint) const;
    Vec2 convertToUI(Vec2 glPoint) const;
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }
    void setDisplayStats(bool on) { m_displayStats = on; }
    // What the window shows where no node draws (black unless set; tests pick a colour no art
    // uses to find bare window).
    void setClearColor(Color4F colour) { m_clearColor = colour; }
    Color4F getClearColor() const { return m_clearColor; }

    // Scenes. Changes take effect at the next frame.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    Scene* getRunningScene() const { return m_runningScene; }
    Scene* getNextScene() const { return m_nextScene; }
    // Runs the layout handlers of every scene there is (running, next, pushed under) again:
    // for a design size changed under the running game.
    void layoutScenesAgain();
    std::size_t sceneStackDepth() const { return m_sceneStack.size(); }
    // Used by transitions while they own both scenes.
    bool isSendCleanupToScene() const { return m_sendCleanupToScene; }

    // One frame: queued GL-thread work, actions, timers, a scene change, drawing, then the
    // autorelease pool; after a scene change, cached textures nothing uses are dropped.
    // Does nothing while the frame loop is stopped.
    void mainLoop(float dt);
    // The frame loop stops in the background and starts again in the foreground.
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }
    // Paused: drawing goes on, time does not.
    void pause() { m_paused = true; }
    void resume() { m_paused = false; }
    bool isPaused() const { return m_paused; }
    uint64_t getTotalFrames() const { return m_frames; }
    // The delta of the frame being processed.
    float getDeltaTime() const { return m_dt; }
    // CPU time of the last frame's update (queued work, actions, timers, scene change) and of
    // its drawing (visiting, batching, uploads; not the GPU's work), in milliseconds.
    double lastUpdateMs() const { return m_updateMs; }
    double lastDrawMs() const { return m_drawMs; }

    Scheduler* getScheduler() { return &m_scheduler; }
    ActionManager* getActionManager() { return &m_actionManager; }
    TouchDispatcher* getTouchDispatcher() { return &m_touchDispatcher; }
    KeypadDispatcher* getKeypadDispatcher() { return &m_keypadDispatcher; }
    Accelerometer* getAccelerometer() { return &m_accelerometer; }

    // Thread-safe: fn runs on the GL thread at the start of the next frame.
    void runOnGLThread(std::function<void()> fn);

    // Called every frame after the actions and timers, before drawing: what the frame is about
    // to show is settled. Returns an id for removeFrameHook.
    unsigned addFrameHook(std::function<void(float)> hook) {
        m_frameHooks.push_back({++m_lastHookId, std::move(hook)});
        return m_lastHookId;
    }
    // Safe from inside a hook (its own included); an unknown id does nothing.
    void removeFrameHook(unsigned id);

private:
    Director();
    ~Director();
    void setNextScene();
    void updateViewport();

    Size m_frameSize{960, 640};
    Size m_designSize{960, 640};
    ResolutionPolicy m_policy = ResolutionPolicy::ExactFit;
    float m_scaleX = 1, m_scaleY = 1;
    int m_density = 1;
    Rect m_viewport{0, 0, 960, 640};
    bool m_hasView = false;
    double m_animationInterval = 1.0 / 60;
    bool m_displayStats = false;
    Color4F m_clearColor{0, 0, 0, 1};

    std::vector<RefPtr<Scene>> m_sceneStack;
    Scene* m_runningScene = nullptr;  // held by m_runningRef
    RefPtr<Scene> m_runningRef;
    Scene* m_nextScene = nullptr;
    RefPtr<Scene> m_nextRef;
    bool m_sendCleanupToScene = false;

    bool m_animating = true;
    bool m_paused = false;
    uint64_t m_frames = 0;
    float m_dt = 0;
    double m_updateMs = 0, m_drawMs = 0;

    Scheduler m_scheduler;
    ActionManager m_actionManager;
    TouchDispatcher m_touchDispatcher;
    KeypadDispatcher m_keypadDispatcher;
    Accelerometer m_accelerometer;

    std::mutex m_queueMutex;
    std::vector<std::function<void()>> m_queue;
    // A deque: a hook that adds another keeps its own place while it runs.
    std::deque<std::pair<unsigned, std::function<void(float)>>> m_frameHooks;
    unsigned m_lastHookId = 0;
};

}  // namespace engine
