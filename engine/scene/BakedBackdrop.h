#pragma once
// A station's fixed backdrop (sky, ground, walls: several blended layers) drawn once into a
// picture the size of the window in pixels, then shown each frame as one opaque quad without
// blending: one window-full of pixels instead of one per layer, and the same pixels.
//
// Add the layers as children and draw this node first in its scene: the picture replaces
// every pixel of the window, what was drawn before included. The children are drawn into it
// again when the window changes (size, density, a layout pass), after a lost GL context, and
// after setNeedsBake(); anything that moves or animates belongs outside it.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class RenderTexture;
class Sprite;

class BakedBackdrop : public Node {
public:
    static BakedBackdrop* create() { return makeAutoreleased<BakedBackdrop>(); }
    ~BakedBackdrop() override;

    // Draws the children into the picture again before the next frame shows it (after
    // changing one of them outside a layout pass).
    void setNeedsBake() { m_needsBake = true; }
    // The picture as last baked (null before the first frame or once let go).
    RenderTexture* getPicture() const { return m_picture.get(); }
    // Times the children were drawn into the picture (tests look for needless re-bakes).
    unsigned bakeCount() const { return m_bakes; }
    // Shows the children one by one instead (to compare the two, and where a picture of the
    // whole window is not worth its memory).
    void setBaking(bool on);
    bool isBaking() const { return m_baking; }

    void visit() override;
    // A child added or taken away is drawn into the picture again.
    void addChild(Node* child, int z, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;
    // A new window: the children are laid out for it, then drawn again.
    void layoutAgain() override;
    // Leaving for good lets the picture go (a window-sized texture).
    void cleanup() override;

    using Node::addChild;

private:
    // From this node's space to its scene's, the scene's own placement (a transition's slide)
    // left out: the picture is of the scene at rest.
    AffineTransform nodeToScene() const;
    void bake(const AffineTransform& nodeToPicture, int pixelsWide, int pixelsHigh);
    void letGo();

    RefPtr<RenderTexture> m_picture;
    RefPtr<Sprite> m_sprite;
    // This node's space to the picture's pixels when it was baked.
    AffineTransform m_bakedNodeToPicture;
    bool m_needsBake = true;
    bool m_baking = true;
    unsigned m_bakes = 0;
};

}  // namespace engine
