#pragma once
// Pictures whose colour and alpha run across them, for tests that compare blended pixels
// drawn two ways (straight alpha in, premultiplied on upload).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace testsupport {

inline engine::Texture2D* ramp(const std::string& key, int w, int h, engine::Color4B c) {
    std::vector<uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = uint8_t(c.r * (x + 1) / w), p[1] = c.g, p[2] = uint8_t(c.b * (h - y) / h);
            p[3] = uint8_t(c.a * (x + w) / (2 * w));
        }
    engine::Image image;
    image.initWithRawData(w, h, px);
    return engine::TextureCache::instance().addImage(&image, key);
}

inline engine::Sprite* picture(const std::string& key, engine::Color4B c, engine::Vec2 at, int w = 120, int h = 90) {
    engine::Sprite* s = engine::Sprite::createWithTexture(ramp(key, w, h, c));
    s->setPosition(at);
    return s;
}

}  // namespace testsupport
