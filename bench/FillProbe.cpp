// Where a frame's pixels go: plays a station (and a script, if given, else four seconds), then
// logs one frame's draws and prints the window-fulls each picture filled, screen and render
// textures apart, largest first.   fill_probe STATION WxH [SCRIPT]
// FILL_PROBE_FROM=N looks for the largest frame from frame N on.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/NativeEntry.h"
#include "hosts/desktop/driver/Driver.h"
#include "hosts/desktop/driver/Script.h"

namespace {
// Names the pictures of the running scene by their GL texture.
void nameTextures(const engine::Node* n, std::map<GLuint, std::string>& names) {
    // The first name given to a texture stays, and texture 0 (none) is skipped.
    auto name = [&](const engine::Texture2D* t, const std::string& what) {
        if (t && t->getName() && !names.count(t->getName())) names[t->getName()] = what;
    };
    // Checked before the plain sprite case, so a render texture's picture gets its tag as a name.
    // If its sprite turns up further down the tree, it can't rename it.
    if (auto* rt = dynamic_cast<const engine::RenderTexture*>(n); rt && rt->getSprite())
        name(rt->getSprite()->getTexture(), "render texture #" + std::to_string(n->getTag()));
    else if (auto* s = dynamic_cast<const engine::Sprite*>(n); s && s->getTexture()) {
        const std::string& p = s->getTexture()->getPath();
        // Keeps the file name alone: a/b/car.png becomes car.png. Without a slash, find_last_of
        // gives npos, and npos + 1 wraps to 0, which keeps the whole path.
        name(s->getTexture(), p.empty() ? "picture made at run time" : p.substr(p.find_last_of('/') + 1));
    }
    for (const engine::Node* c : n->getChildren()) nameTextures(c, names);
}

struct Breakdown {
    uint64_t frame = 0;
    double overdraw = 0;
    unsigned drawCalls = 0;
    std::vector<std::pair<double, std::pair<int, std::string>>> rows;  // pixels, (target, picture)
};

// Adds up one frame's logged draws by target and picture name, so textures sharing a name share a
// row. Names come from the scene running now, so this must be called while that frame's scene is
// still up. A texture not found there is listed by its GL number.
Breakdown breakdown(const std::vector<engine::Renderer::SentDraw>& log, const carcare::FrameRecord& r) {
    std::map<GLuint, std::string> names;
    if (engine::Scene* s = engine::Director::getInstance()->getRunningScene()) nameTextures(s, names);
    std::map<std::pair<int, std::string>, double> sums;
    for (const auto& draw : log) {
        auto it = names.find(draw.texture);
        sums[{draw.target, it == names.end() ? "texture " + std::to_string(draw.texture) : it->second}] += draw.pixels;
    }
    Breakdown b{r.frame, r.overdraw, r.drawCalls, {}};
    for (const auto& [key, pixels] : sums) b.rows.push_back({pixels, key});
    // Sorting through reverse iterators puts the most pixels first.
    std::sort(b.rows.rbegin(), b.rows.rend());
    return b;
}

// window is the window's area in pixels: at 960 × 640 (614400), a row of 1228800 pixels prints as
// 2.000. Render texture rows are divided by the same area, so they compare directly with the
// screen's.
void print(const char* what, const Breakdown& b, double window) {
    std::printf("%s, frame %llu: %.3f window-fulls, %u draw calls\n", what, (unsigned long long)b.frame, b.overdraw,
                b.drawCalls);
    for (const auto& [pixels, key] : b.rows)
        std::printf("  %6.3f  %s%s\n", pixels / window, key.first ? "(into a render texture) " : "", key.second.c_str());
}
}  // namespace

// The last frame's breakdown, and the largest frame's.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fill_probe STATION WxH [SCRIPT]\n");
        return 2;
    }
    carcare::DriverOptions o;
    std::sscanf(argv[2], "%dx%d", &o.width, &o.height);
    o.surfaceCreated = carcareNativeInit;
    o.station = argv[1];
    o.startAtStation = carcare::gameStartAtStation;
    // Declared before the driver, as are last and largest, because the frame callback and the
    // renderer write to them while the driver lives.
    std::vector<engine::Renderer::SentDraw> log;
    Breakdown last, largest;
    // FILL_PROBE_FROM: the largest frame from that frame on (the first frames bake backdrops).
    const char* fromText = std::getenv("FILL_PROBE_FROM");
    const uint64_t from = fromText ? uint64_t(std::strtoull(fromText, nullptr, 10)) : 0;
    o.onFrame = [&](const carcare::FrameRecord& r) {
        // Strictly larger, so the earliest of equal frames is kept.
        const bool larger = r.frame >= from && r.overdraw > largest.overdraw;
        // Walking the scene and building names is done just for a new largest frame and every 30th
        // frame, not for each one.
        if (larger || r.frame % 30 == 0) {
            Breakdown b = breakdown(log, r);
            if (larger) largest = b;
            last = b;
        }
        // Emptied after every frame, used or not, or the next breakdown would add up several
        // frames' draws.
        log.clear();
    };
    carcare::Driver d(o);
    if (!d.start()) return 1;
    engine::Renderer::instance().setDrawLog(&log);
    if (argc > 3) carcare::runScript(d, carcare::loadScript(argv[3]));
    else d.step(240);
    // Runs on to the next multiple of 30, where the callback refreshes last: from frame 247 it
    // steps 23, to 270. Already on a multiple, it steps a full 30.
    d.step(30 - int(d.lastFrame().frame % 30));
    // The renderer holds a pointer to the local log, so it is taken back once the frames are done.
    // The breakdowns keep their own copies of the names and sums.
    engine::Renderer::instance().setDrawLog(nullptr);
    const double window = double(o.width) * o.height;
    std::printf("%s %s\n", argv[1], argv[2]);
    print("last", last, window);
    print("largest", largest, window);
    // Optional extra: prints the size, opaque flag and opaque rectangles of one picture. It comes
    // while the driver is still alive, since loading a texture needs its GL context.
    if (const char* file = std::getenv("FILL_PROBE_PICTURE"))
        if (engine::Texture2D* t = engine::TextureCache::instance().addImage(file)) {
            std::printf("%s %gx%g opaque %d:", file, t->getContentSize().width, t->getContentSize().height, t->isOpaque());
            for (const engine::Rect& r : t->opaqueRects())
                std::printf(" [%g,%g %gx%g]", r.origin.x, r.origin.y, r.size.width, r.size.height);
            std::printf("\n");
        }
    return 0;
}
