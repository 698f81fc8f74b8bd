#pragma once
// A node drawn from one picture of itself: its own drawing and its other children (a car's
// body with the paint and details under it) drawn once into a picture at the window's pixels,
// then shown each frame as one quad that moves with the node, opaque where the picture is, so
// what lies behind is left out there. Several blended layers cost one.
//
// Add it as the node's last child (the highest z). The picture is drawn again when the node's
// size on the window changes (a new window, density or scale), a child is added or taken away,
// after a lost GL context and after setNeedsBake(); a change of look inside (a new colour, a
// moved child) needs setNeedsBake(). It is drawn as the node lies where it first came on
// stage; moved from there by a fraction of a pixel (a bounce), it is sampled between its
// pixels. Into other pictures (a screenshot,
// a hand-off) and while the node is not at full opacity or turned, the parts draw themselves.
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace engine {

class Flattened : public Node {
public:
    static Flattened* create() { return makeAutoreleased<Flattened>(); }
    ~Flattened() override;

    void setNeedsBake() { m_needsBake = true; }
    // The picture as last drawn (null before the first frame shows it, or once let go).
    RenderTexture* getPicture() const { return m_picture.get(); }
    // Times the parts were drawn into the picture (tests look for needless re-bakes).
    unsigned bakeCount() const { return m_bakes; }

    void visit() override;
    // A new window: drawn again.
    void layoutAgain() override;
    // Kept through a cleanup (a hand-off moves the node away and back); let go with the node.
    void cleanup() override;
    void onEnter() override;
    void onExit() override;

private:
    // The parent's own drawing and its children but this one, in their order, in the parent's
    // space as the renderer's current transform has it.
    void drawParts(Node* parent) const;
    bool bake(Node* parent, const AffineTransform& toPixels);
    void findRects();
    void standIn(Node* parent, bool on);
    bool partsChanged(const Node* parent) const;
    void releaseStandIns();

    RefPtr<RenderTexture> m_picture;
    RefPtr<Sprite> m_sprite;
    // The picture's parts that hold something (its points), lent to its texture as it is drawn.
    std::vector<Rect> m_content;
    // The parts it stands in for, as they were when drawn.
    std::vector<RefPtr<Node>> m_parts;
    Node* m_standingFor = nullptr;
    std::shared_ptr<bool> m_showing = std::make_shared<bool>(false);
    // The parent's space to the window's pixels when drawn: its scale, and where the picture's
    // first pixel lay, to the fraction.
    float m_scaleX = 0, m_scaleY = 0;
    Vec2 m_boxOrigin;  // the parent's points at the picture's first pixel
    Vec2 m_phase;      // where that point lies in the picture's pixels (a pixel and a fraction)
    // The node's position when it first came on stage: the picture is drawn as it lies there.
    Vec2 m_rest;
    bool m_restKnown = false;
    bool m_needsBake = true;
    unsigned m_bakes = 0;
};

}  // namespace engine
