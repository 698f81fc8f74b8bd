#pragma once
// A nine-slice picture: stretched to any size, its four corners keep their size, the edges
// stretch along one axis and the centre along both. Cap insets say where the slices are cut.
#include <string>

#include "engine/render/BlendFunc.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

class Scale9Sprite : public Node {
public:
    // capInsets is the centre slice in picture points, origin top-left; an empty rect cuts the
    // picture in thirds. file may also be a TextureCache key. Null (logged once) when the file
    // or frame is missing.
    static Scale9Sprite* create(const std::string& file, Rect capInsets = {});
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, Rect capInsets = {});
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, Rect capInsets = {});
    // Empty; draws nothing until given a frame.
    static Scale9Sprite* create() { return makeAutoreleased<Scale9Sprite>(); }

    bool init() override;
    bool initWithFile(const std::string& file, Rect capInsets);
    bool initWithSpriteFrame(SpriteFrame* frame, Rect capInsets);
    bool initWithSpriteFrameName(const std::string& name, Rect capInsets);

    // Shows another picture region, keeping the current size (or taking the region's size if none yet).
    void setSpriteFrame(SpriteFrame* frame);
    // The drawn size; same as setContentSize.
    void setPreferredSize(Size size) { setContentSize(size); }
    Size getPreferredSize() const { return m_contentSize; }
    // The picture's own size (what the sprite is before any stretching).
    Size getOriginalSize() const { return m_rect.size; }
    void setCapInsets(Rect capInsets);
    // The effective centre slice (the thirds when none was given).
    Rect getCapInsets() const { return m_capInsets; }
    Texture2D* getTexture() const { return m_texture.get(); }
    void setBlendFunc(BlendFunc blend) { m_blend = blend; }
    BlendFunc getBlendFunc() const { return m_blend; }

    void draw() override;

private:
    bool initWithTextureRect(Texture2D* texture, Rect rect, Rect capInsets);

    RefPtr<Texture2D> m_texture;
    Rect m_rect;       // the picture's region of the texture, texture points, origin top-left
    Rect m_capInsets;  // centre slice inside m_rect, same convention
    Rect m_requestedInsets;
    BlendFunc m_blend = BlendFunc::premultiplied();
};

}  // namespace engine
