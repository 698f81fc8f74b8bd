#pragma once
// The game's application object: the host launches it once and tells it about background and
// foreground. Also the GL restore steps a host runs when its surface is recreated.

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    // The one application, or null before one is made.
    static Application* sharedApplication();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // Launches: calls applicationDidFinishLaunching() once. Returns its result.
    bool run();
    bool hasLaunched() const { return m_launched; }

private:
    bool m_launched = false;
};

// Before the GL context goes away (the app goes to the background): keeps the pixels of every
// render texture in memory.
void saveGLResourcesBeforeContextLoss();
// After a new context is current: rebuilds shaders, buffers and every texture, and refills
// render textures with their saved pixels.
void reloadGLResources();

}  // namespace engine
