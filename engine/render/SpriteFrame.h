#pragma once
// A rectangle of a texture, as a sprite shows it (one frame of a sprite sheet).
#include <string>
#include <utility>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // rect is in texture points (origin top-left); offset and originalSize describe trimming.
    static SpriteFrame* create(Texture2D* texture, Rect rect, bool rotated = false, Vec2 offset = {},
                               Size originalSize = {});
    bool init(Texture2D* texture, Rect rect, bool rotated, Vec2 offset, Size originalSize);

    Texture2D* getTexture() const { return m_texture.get(); }
    Rect getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    Vec2 getOffset() const { return m_offset; }
    Size getOriginalSize() const { return m_originalSize; }
    // The name the frame is listed under in the sprite-frame cache ("" for a frame made by hand).
    const std::string& getName() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

private:
    std::string m_name;
    RefPtr<Texture2D> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
};

}  // namespace engine
