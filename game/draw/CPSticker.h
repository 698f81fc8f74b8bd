#pragma once
// A sprite dressed as a sticker: an outline of any width and a soft drop shadow baked into
// render textures around it (the choosers' titles). Change a setting and it bakes again.
#include "engine/core/Color.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace VimbleDraw {

class CPSticker : public engine::Sprite {
public:
    // borderWidth 0 means no outline, shadowOffset (0, 0) no shadow. Null if it cannot be made.
    static CPSticker* create(engine::Sprite* sprite, float borderWidth, engine::Color4F borderColor,
                             engine::Size shadowOffset, engine::Color4F shadowColor);
    ~CPSticker() override;

    virtual bool initWithSprite(engine::Sprite* sprite, float borderWidth, engine::Color4F borderColor,
                                engine::Size shadowOffset, engine::Color4F shadowColor);
    virtual engine::Sprite* getSprite() const { return m_pSprite.get(); }
    // Always bakes again (a label whose text changed is the same sprite).
    virtual void setSprite(engine::Sprite* sprite);
    virtual float getBorderWidth() const { return m_fBorderWidth; }
    virtual void setBorderWidth(float width);
    virtual engine::Color4F getBorderColor() const { return m_tBorderColor; }
    virtual void setBorderColor(engine::Color4F color);
    virtual engine::Size getShadowOffset() const { return m_tShadowOffset; }
    virtual void setShadowOffset(engine::Size offset);
    virtual engine::Color4F getShadowColor() const { return m_tShadowColor; }
    virtual void setShadowColor(engine::Color4F color);
    // Tints the sticker, its sprite and both baked pictures.
    void setColor(engine::Color3B color) override;

    engine::RenderTexture* getBorderRenderTexture() const { return m_pBorderRenderTexture.get(); }
    engine::RenderTexture* getShadowRenderTexture() const { return m_pShadowRenderTexture.get(); }

    // Bakes outline and shadow again from the sprite as it looks now (call after changing a label's text).
    void reload();

private:
    void setBorderRenderTexture(engine::RenderTexture* texture);
    void setShadowRenderTexture(engine::RenderTexture* texture);

    engine::RefPtr<engine::Sprite> m_pSprite;
    float m_fBorderWidth = 0;
    engine::Color4F m_tBorderColor;
    engine::Size m_tShadowOffset;
    engine::Color4F m_tShadowColor;
    engine::RefPtr<engine::RenderTexture> m_pBorderRenderTexture;
    engine::RefPtr<engine::RenderTexture> m_pShadowRenderTexture;
};

}  // namespace VimbleDraw
