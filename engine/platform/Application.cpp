/*
 * Registers the most recently constructed application, launches it once, and runs the GL save and
 * restore steps in order.
 */
#include "engine/platform/Application.h"

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"

namespace engine {
namespace {
Application* g_application = nullptr;
}

Application::Application() { g_application = this; }

Application::~Application() {
    // A newer application may have taken the pointer; only the registered one clears it.
    if (g_application == this) g_application = nullptr;
}

Application* Application::sharedApplication() { return g_application; }

bool Application::run() {
    if (m_launched) return true;
    // Set before launching, so a nested run() returns true without launching again.
    m_launched = true;
    return applicationDidFinishLaunching();
}

void saveGLResourcesBeforeContextLoss() { RenderTexture::snapshotAll(); }

void reloadGLResources() {
    Renderer& renderer = Renderer::instance();
    renderer.invalidateGL();
    renderer.initGL();
    TextureCache::instance().reloadAllTextures();
    RenderTexture::restoreAll();
}

}  // namespace engine
