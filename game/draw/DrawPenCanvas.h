#pragma once
// The surface the child draws on. Strokes become stamps of small brush sprites drawn into a
// render texture, so the picture grows pixel by pixel with no node per stroke. The inner layer
// of the two-layer pens goes into an auxiliary texture above it while the finger is down and is
// merged into the main texture when it lifts. Touches are taken in the canvas's own points (its
// textures' points), so the canvas may be scaled and moved with the picture under it.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/draw/Brush.h"
#include "game/support/SHToolSound.h"

namespace VimbleDraw {

class DrawPenCanvas : public engine::Sprite, public engine::TouchDelegate {
public:
    // A width × height canvas (points) with the normal pen in grey at scale 1.0; null on failure.
    static DrawPenCanvas* create(int width, int height);
    ~DrawPenCanvas() override;

    // The current tool; the canvas keeps a reference to it.
    virtual Brush* getBrush() const { return m_pBrush.get(); }
    // Makes brush current and builds its sprites; the current brush again does nothing.
    virtual void setBrush(Brush* brush);

    // Register the canvas as a standard (multi-touch) delegate. One finger draws at a time: the
    // first that lands below the drawable top owns the stroke until it lifts; other fingers (a
    // palm, a second hand) draw nothing.
    void touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    // The stroke's finger lifting merges the auxiliary layer into the picture and ends the stroke.
    void touchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void touchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    // Canvas y above which the child cannot see the canvas (a bar over it): strokes do not begin
    // there, and the parts of a stroke that pass there are not drawn. Default: no limit.
    void setDrawableTop(float y) { m_fDrawableTop = y; }
    float getDrawableTop() const { return m_fDrawableTop; }

    // The stamps of the current brush; never in the node tree, only drawn into the textures.
    virtual engine::Sprite* getBrushSprite1() const { return m_pBrushSprite1.get(); }
    virtual void setBrushSprite1(engine::Sprite* sprite) { m_pBrushSprite1 = sprite; }
    virtual engine::Sprite* getBrushSprite2() const { return m_pBrushSprite2.get(); }
    virtual void setBrushSprite2(engine::Sprite* sprite) { m_pBrushSprite2 = sprite; }
    virtual engine::Sprite* getBrushSprite3() const { return m_pBrushSprite3.get(); }
    virtual void setBrushSprite3(engine::Sprite* sprite) { m_pBrushSprite3 = sprite; }
    // The main picture (a child of the canvas; not owned).
    virtual engine::RenderTexture* getRenderTexture() const { return m_pRenderTexture; }
    virtual void setRenderTexture(engine::RenderTexture* texture) { m_pRenderTexture = texture; }
    // The inner layer of the stroke under way, drawn above the main picture (a child; not owned).
    virtual engine::RenderTexture* getAuxRenderTexture() const { return m_pAuxRenderTexture; }
    virtual void setAuxRenderTexture(engine::RenderTexture* texture) { m_pAuxRenderTexture = texture; }

    using engine::Sprite::init;
    virtual bool init(int width, int height);

    // Paints node once into the main texture, centred on the canvas; null does nothing.
    void setStartNode(engine::Node* node);
    // The first point of a stroke, in canvas points.
    void touchBeganAtPoint(engine::Vec2 point);
    // Continues the stroke from previous to current.
    void touchMovedAtPoint(engine::Vec2 previous, engine::Vec2 current);
    // Stamps sprite every `step` units from start towards end (end itself is left for the next
    // segment); randomRotation turns each stamp by a fresh lrand48() angle. Call between begin/end.
    void drawLine(engine::Vec2 start, engine::Vec2 end, engine::Sprite* sprite, int step, bool randomRotation);

    // End of the last segment drawn; (0, 0) while no stroke is under way.
    engine::Vec2 getLastPoint() const { return m_tLastPoint; }

private:
    engine::Sprite* makeBrushSprite(const std::string& file, float scale);
    // Where a touch lies in the canvas's points.
    engine::Vec2 touchToCanvas(engine::Touch* touch, bool previous) const;

    engine::RefPtr<Brush> m_pBrush;
    engine::RefPtr<engine::Sprite> m_pBrushSprite1;
    engine::RefPtr<engine::Sprite> m_pBrushSprite2;
    engine::RefPtr<engine::Sprite> m_pBrushSprite3;
    engine::RenderTexture* m_pRenderTexture = nullptr;
    engine::RenderTexture* m_pAuxRenderTexture = nullptr;
    engine::Vec2 m_tLastPoint;
    SHToolSound m_tPenSound;
    int m_nStrokeTouchId = -1;
    float m_fDrawableTop = 1e30f;
};

}  // namespace VimbleDraw
