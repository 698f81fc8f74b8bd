#pragma once
// A textured quad. Its colour and opacity multiply its texels.
#include <string>

#include "engine/render/BlendFunc.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite : public Node {
public:
    // From a picture file; null (logged once) when the file is missing or corrupt.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);
    // rect in texture points (pixels for pictures), origin top-left.
    static Sprite* createWithTexture(Texture2D* texture, Rect rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame from the sprite-frame cache (a loaded sheet).
    static Sprite* createWithSpriteFrameName(const std::string& name);
    // A sprite with no texture yet (draws nothing until given one).
    static Sprite* create() { return makeAutoreleased<Sprite>(); }

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, Rect rect);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows the whole of the new texture.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }
    // The part of the texture to show, in texture points; the content size follows it.
    void setTextureRect(Rect rect);
    Rect getTextureRect() const { return m_rect; }
    void setDisplayFrame(SpriteFrame* frame);
    bool isFrameDisplayed(SpriteFrame* frame) const;
    SpriteFrame* displayFrame() const;
    // The cache name of the frame last shown ("" after setTexture or for an unnamed frame).
    const std::string& getFrameName() const { return m_frameName; }

    void setFlipX(bool flip) { m_flipX = flip; m_quadDirty = true; }
    void setFlipY(bool flip) { m_flipY = flip; m_quadDirty = true; }
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }
    void setBlendFunc(BlendFunc blend) { m_blend = blend; }
    BlendFunc getBlendFunc() const { return m_blend; }

    // Draws only the part of the quad inside this rectangle of the sprite's own space (what
    // an owner knows is blank outside it); a rectangle without area draws all of it.
    void setDrawRegion(const Rect& local) { m_drawRegion = local; }

    void draw() override;

protected:
    void updateQuad();

    RefPtr<Texture2D> m_texture;
    Rect m_rect;
    Vec2 m_frameOffset;   // trimmed frames: where the rect sits inside the untrimmed size
    BlendFunc m_blend = BlendFunc::premultiplied();
    bool m_flipX = false, m_flipY = false;
    bool m_quadDirty = true;
    float m_u0 = 0, m_v0 = 0, m_u1 = 0, m_v1 = 0;  // texture coords of the bottom-left and top-right corners
    Rect m_quadRect;                                // local rectangle covered by the quad
    std::string m_frameName;
    Rect m_drawRegion;
};

}  // namespace engine
