#pragma once
// The windscreen as the child sees it: the world behind the glass with both dirt layers over
// it, kept as one opaque picture in the window's own pixels and drawn without blending, so each
// frame fills the glass once instead of three times; the cloth's strokes are drawn into it
// again only where they wiped. The layers stay in the scene as they were (the dirt counts and
// tests read them) and draw nothing on the screen while the picture shows them; they show
// themselves wherever it is not drawn: inside another picture, while the scene fades, before
// the first frame.
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

class InteriorGlass : public engine::Node {
public:
    // The picture shows `rect` (the parent's points) as the window does: its clear colour, then
    // `under` (drawn on the screen as well: they reach past the rect), then `layers`, which must
    // show nowhere outside the rect. All are children of the same parent, in drawing order; add
    // the glass to it above the last of them, at its origin.
    static InteriorGlass* create(const engine::Rect& rect, std::vector<engine::Node*> under,
                                 std::vector<engine::Node*> layers);
    using engine::Node::init;
    bool init(const engine::Rect& rect, std::vector<engine::Node*> under, std::vector<engine::Node*> layers);
    ~InteriorGlass() override;

    // The layers changed inside this rectangle of the parent's points (a wipe): drawn again there.
    void changed(const engine::Rect& points);
    // The picture (null before the first frame on the screen or once let go).
    engine::RenderTexture* getPicture() const { return m_picture.get(); }
    // Times the whole picture was drawn (tests look for needless re-draws).
    unsigned bakeCount() const { return m_bakes; }

    void visit() override;
    // Leaving for good lets the picture go.
    void cleanup() override;
    void onExit() override;

private:
    // Draws the layers into the picture's pixels `region` (all of it when empty).
    void draw(const engine::Rect& region);
    void letGo();

    engine::Rect m_rect;
    std::vector<engine::RefPtr<engine::Node>> m_under, m_layers;
    // True while the picture shows the layers (they then draw nothing on the screen).
    std::shared_ptr<bool> m_showing = std::make_shared<bool>(false);
    engine::RefPtr<engine::RenderTexture> m_picture;
    engine::RefPtr<engine::Sprite> m_sprite;
    // The parent's points to the picture's pixels when it was drawn, and the layers' own
    // pixel sizes then (a new density resamples them).
    engine::AffineTransform m_parentToPicture;
    std::vector<int> m_layerPixels;
    unsigned m_bakes = 0;
};
