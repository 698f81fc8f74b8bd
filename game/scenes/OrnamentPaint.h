#pragma once
// The decoration car's paint job: the brushes erase the top paint layer to uncover the tinted
// colour layer or the pattern layer beneath it; flattening bakes what is visible back into the
// paint layer, so each new colour or pattern goes on over the previous result. Handed the car's
// body, its paint layer and the body mask, it needs nothing of the station.
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {
class RenderTexture;
class Sprite;
}  // namespace engine
class ToeSprite;

class OrnamentPaint {
public:
    // The body carries the colour layer (its mask picture), the under-picture and the paint
    // layer; the pattern layer is added to it under them. Any may be null: painting then does
    // what it can.
    void attach(ToeSprite* body, engine::RenderTexture* paint, engine::RefPtr<engine::Sprite> bodyMask);

    engine::RenderTexture* paint() const { return m_pPaint; }
    engine::RenderTexture* pattern() const { return m_pPattern; }

    // Fills the paint layer with the look the car arrived with.
    void startAsArrived();
    // Empties the pattern layer.
    void clearPattern();
    // Tints the colour layer.
    void tint(engine::Color3B colour);
    // What the child sees becomes the paint layer, so the next colour or pattern goes on top.
    void flatten();
    // Lays `picture` over the current paint, its right and top edges on the mask's, clipped to
    // the car, into the pattern layer.
    void layPattern(engine::Sprite* picture);
    // Draws the body's listed stickers into the paint, clipped to the car, and removes them.
    void fixStickers();
    // Opens the paint along from → to (body points) with one eraser stamp a point.
    void stroke(engine::Vec2 from, engine::Vec2 to, engine::Sprite* eraser);

private:
    engine::Sprite* colourLayer() const;
    // Tells the paint layer where it is opaque now: wherever the colour layer is (it was drawn
    // from it), so the layers beneath are not drawn there until a stroke opens the paint.
    void paintHidesLayersBeneath();
    // An empty render texture of the paint layer's size and place.
    engine::RenderTexture* likePaint() const;

    ToeSprite* m_pBody = nullptr;
    engine::RenderTexture* m_pPaint = nullptr;
    engine::RenderTexture* m_pPattern = nullptr;
    engine::RefPtr<engine::Sprite> m_pBodyMask;
};
