// Sprite sheets: the plist beside a real 64 x 64 texture, then a sprite of every frame.
#include <vector>

#include "FuzzSupport.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    fuzzsupport::ensureEngine();
    // Written once per process, because only the plist changes between inputs. The pixels take
    // four bytes each.
    static const bool textureWritten = [] {
        engine::Image texture;
        texture.initWithRawData(64, 64, std::vector<uint8_t>(64 * 64 * 4, 200));
        return texture.saveToPng(fuzzsupport::scratchDir() + "sheet.png", true);
    }();
    (void)textureWritten;
    const std::string plist = fuzzsupport::writeScratch("sheet.plist", data, size);
    auto& cache = engine::SpriteFrameCache::instance();
    if (cache.addSpriteFramesWithFile(plist)) {
        // The names are fixed, so an input reaches sprite creation only if it defines one of them.
        for (const char* name : {"a.png", "b.png", "wheel_1.png"})
            if (cache.spriteFrameByName(name)) engine::Sprite::createWithSpriteFrameName(name);
    }
    // Runs after a failed load too, so frames of this input cannot answer the next one's lookups.
    cache.removeSpriteFramesFromFile(plist);
    // Autoreleased sprites would pile up from run to run without this.
    engine::AutoreleasePool::instance().drain();
    return 0;
}
