#pragma once
// A full-screen background: one picture drawn for the 480 × 320 box, centred and scaled to
// cover the window, so wide screens crop it top and bottom and tall ones at the sides.
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine

class SHBgLayer : public engine::Layer {
public:
    // The picture through the texture cache (shared with other users of the file). A missing
    // file gives an empty layer, never null, so a station still builds.
    static SHBgLayer* layerWithFile(const char* file);
    // As above, from a texture already loaded; null texture gives an empty layer.
    static SHBgLayer* layerWithTexture(engine::Texture2D* texture);

    using engine::Layer::init;
    bool init(engine::Texture2D* texture) { return initWithTexture(texture); }
    virtual bool initWithFile(const char* file);
    virtual bool initWithTexture(engine::Texture2D* texture);

    // The picture's sprite, or null when the picture was missing.
    engine::Sprite* getBackgroundSprite() const { return m_pBackgroundSprite; }

protected:
    // Centres the picture and scales it to cover the window.
    void fill();
    engine::Sprite* m_pBackgroundSprite = nullptr;  // a child; not owned
};
