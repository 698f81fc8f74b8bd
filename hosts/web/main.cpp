// The web edition's host: the game in a canvas filling the page at the device's pixel ratio,
// one frame per animation frame, touches with any number of fingers (the mouse is one more),
// Escape or the browser's back as the back key, a hidden page or a phone held upright as the
// background, and a lost WebGL context as a lost surface. Settings and pictures live in /save
// (IndexedDB), synced in before main() runs and flushed by web.js whenever a file there changes.
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Language.h"
#include "engine/platform/Surface.h"
#include "engine/platform/Audio.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Transition.h"
#include "game/app/NativeEntry.h"
#include "hosts/desktop/driver/SceneDump.h"
#include "hosts/web/WebHost.h"

namespace {
using engine::Director;
using engine::TouchPhase;

constexpr const char* kCanvas = "#canvas";
constexpr int kMouseFinger = 0;

engine::Surface g_surface;
WebHost* g_host = nullptr;
int g_width = 0, g_height = 0;
bool g_running = false, g_hidden = false, g_contextLost = false;
bool g_tabHidden = false, g_upright = false;  // g_hidden is either
std::map<SDL_FingerID, int> g_fingers;
int g_nextFinger = kMouseFinger + 1;
std::size_t g_mostFingers = 0;  // the most fingers down at once (the page's tests read it)
bool g_mouseDown = false;

// The canvas's CSS box times the device pixel ratio.
void pixelSize(int* w, int* h) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    *w = std::max(1, int(std::lround(cssW * ratio)));
    *h = std::max(1, int(std::lround(cssH * ratio)));
}

HostSurface surfaceNow() { return {g_width, g_height, float(emscripten_get_device_pixel_ratio())}; }

// A resized or rotated page: the game hears of the new pixels.
void followResize() {
    int w = 0, h = 0;
    pixelSize(&w, &h);
    if (w == g_width && h == g_height) return;
    g_width = w;
    g_height = h;
    SDL_SetWindowSize(g_surface.window(), w, h);
    emscripten_set_canvas_element_size(kCanvas, w, h);
    carcareNativeSurfaceChanged(surfaceNow());
}

// The browser's language is the device's: "ja-JP" picks what a Japanese phone gets.
EM_JS(char*, web_language, (), {
    const lang = (navigator.languages && navigator.languages[0]) || navigator.language || "en";
    const size = lengthBytesUTF8(lang) + 1;
    const out = _malloc(size);
    stringToUTF8(lang, out, size);
    return out;
});

// ?banner=1: the stand-in strip where a phone's banner would be (the page itself has no adverts).
EM_JS(int, web_wants_banner, (), { return new URLSearchParams(location.search).get("banner") === "1" ? 1 : 0; });

EM_JS(void, web_scene_started, (const char* name), {
    document.documentElement.dataset.carcare = UTF8ToString(name);
});

// The class of a scene's own layer: the first child that is the game's, not the engine's.
std::string sceneClass(engine::Scene* scene) {
    for (engine::Node* n : scene->getChildren()) {
        std::string name = n->className();
        if (name.rfind("engine::", 0) != 0 && name != "SHBgLayer") return name;
    }
    return scene->className();
}

// Tells the page which scene runs, once each time a scene starts (transitions are not scenes of
// their own: the page hears of the scene they lead to once it runs).
void noteScene() {
    static engine::Scene* shown = nullptr;
    engine::Scene* running = Director::getInstance()->getRunningScene();
    if (!running || running == shown || dynamic_cast<engine::TransitionScene*>(running)) return;
    shown = running;
    web_scene_started(sceneClass(running).c_str());
}

void touch(TouchPhase phase, int id, float x, float y) {
    if (!g_hidden && !g_contextLost) carcareNativeTouch(phase, id, x, y);
}

void backKey() {
    if (g_running && !g_hidden) carcareNativeKeyDown(kAndroidKeyBack);
}

void pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = g_fingers.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                it = g_fingers.insert_or_assign(e.tfinger.fingerId, g_nextFinger++).first;
                g_mostFingers = std::max(g_mostFingers, g_fingers.size());
            }
            if (it == g_fingers.end()) break;
            const TouchPhase phase = e.type == SDL_FINGERDOWN  ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            touch(phase, it->second, e.tfinger.x * g_width, e.tfinger.y * g_height);
            if (e.type == SDL_FINGERUP) g_fingers.erase(it);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            // Touches arrive as fingers above; SDL's mouse copies of them are dropped.
            if ((e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which) == SDL_TOUCH_MOUSEID) break;
            if (e.type == SDL_MOUSEMOTION && !g_mouseDown) break;
            if (e.type != SDL_MOUSEMOTION && e.button.button != SDL_BUTTON_LEFT) break;
            int ww = 0, wh = 0;
            SDL_GetWindowSize(g_surface.window(), &ww, &wh);
            const int mx = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
            const int my = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
            const float x = ww > 0 ? float(mx) * g_width / ww : float(mx);
            const float y = wh > 0 ? float(my) * g_height / wh : float(my);
            const TouchPhase phase = e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began
                                     : e.type == SDL_MOUSEBUTTONUP ? TouchPhase::Ended
                                                                   : TouchPhase::Moved;
            g_mouseDown = phase != TouchPhase::Ended;
            touch(phase, kMouseFinger, x, y);
            break;
        }
        case SDL_KEYDOWN:
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) backKey();
            break;
        default: break;
        }
    }
}

// A browser can lose the WebGL context with no hide before it, and the paint, dirt and drawing
// in render textures with it: what changed is copied out when a stroke ends, and while no finger
// is down at most twice a second (a re-bake after the release, a wash running on its own).
void keepPaint() {
    static bool wasDown = false;
    static double keptAt = 0;
    const bool down = !g_fingers.empty() || g_mouseDown;
    const double now = emscripten_get_now();
    if (!down && (wasDown || now - keptAt >= 500) &&
        !emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context())) {
        engine::RenderTexture::keepChangedPixels();
        keptAt = now;
    }
    wasDown = down;
}

void frame() {
    if (!g_running) return;
    pollEvents();
    if (g_hidden || g_contextLost) return;
    followResize();
    carcareNativeRender(-1);
    keepPaint();
    noteScene();
    g_host->drawBanner(g_width, g_height);
}

// The game stops while the tab is hidden or the phone is held upright (web-turn.js shows its
// picture), and goes on when neither is so; the next frame lays it out for the page it finds.
void followAway() {
    const bool away = g_tabHidden || g_upright;
    if (!g_running || away == g_hidden) return;
    g_hidden = away;
    if (away) {
        g_fingers.clear();
        g_mouseDown = false;
        carcareNativePause();
    } else {
        carcareNativeResume();
    }
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    g_tabHidden = e->hidden;
    followAway();
    return EM_FALSE;
}

EM_BOOL onContextLost(int, const void*, void*) {
    engine::log("web host: WebGL context lost");
    g_contextLost = true;
    g_fingers.clear();
    carcareNativeCancelTouches();
    return EM_TRUE;  // prevents the default, so the browser may give the context back
}

EM_BOOL onContextRestored(int, const void*, void*) {
    engine::log("web host: WebGL context restored");
    // The old context's objects are gone: a fresh context, then the game reloads what it drew.
    if (!g_surface.recreateContext()) {
        engine::log("web host: no new WebGL context; the page must be reloaded");
        return EM_TRUE;
    }
    g_contextLost = false;
    carcareNativeSurfaceCreated(surfaceNow());
    return EM_TRUE;
}
}  // namespace

extern "C" {
// The running scene as JSON (the page's carcareDumpScene() logs it).
EMSCRIPTEN_KEEPALIVE const char* carcare_web_dump() {
    static std::string json;
    json = carcare::dumpRunningSceneJson();
    return json.c_str();
}
EMSCRIPTEN_KEEPALIVE double carcare_web_frames() {
    Director* d = Director::peekInstance();
    return d ? double(d->getTotalFrames()) : 0;
}
// 1 while the background music plays (not paused, not stopped).
EMSCRIPTEN_KEEPALIVE double carcare_web_music() {
    return engine::AudioEngine::instance().isBackgroundMusicPlaying() ? 1 : 0;
}
// 1 when the page is upright and shows its turn-me picture, 0 when it is turned back.
EMSCRIPTEN_KEEPALIVE void carcare_web_upright(int upright) {
    g_upright = upright != 0;
    followAway();
}
EMSCRIPTEN_KEEPALIVE double carcare_web_most_fingers() { return double(g_mostFingers); }
// The words on the screen: every visible label's text, one a line (a test reads the language).
EMSCRIPTEN_KEEPALIVE const char* carcare_web_words() {
    static std::string words;
    words.clear();
    const auto walk = [](const auto& self, const engine::Node* n) -> void {
        if (!n || !n->isVisible()) return;
        if (auto* label = dynamic_cast<const engine::Label*>(n)) words += label->getString() + "\n";
        for (const engine::Node* child : n->getChildren()) self(self, child);
    };
    walk(walk, Director::getInstance()->getRunningScene());
    return words.c_str();
}
// The browser's back button (web.js turns history steps into this).
EMSCRIPTEN_KEEPALIVE void carcare_web_back() { backKey(); }
EMSCRIPTEN_KEEPALIVE void carcare_web_stop() {
    g_running = false;
    emscripten_cancel_main_loop();
}
}

int main() {
    engine::FileUtils::instance().setSearchPaths({"/assets"});
    engine::FileUtils::instance().setWritablePath("/save/");
    char* language = web_language();
    engine::setLanguageOverride(language);
    std::free(language);
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        engine::log("web host: no video: %s", SDL_GetError());
        return 1;
    }
    pixelSize(&g_width, &g_height);
    if (!g_surface.open(g_width, g_height, false)) {
        engine::log("web host: this browser gives no WebGL context");
        return 1;
    }
    static WebHost host(web_wants_banner() == 1);
    g_host = &host;
    setHostServices(&host);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, onContextRestored);
    carcareNativeSurfaceCreated(surfaceNow());
    g_running = true;
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
