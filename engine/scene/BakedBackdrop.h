#pragma once
// A station's fixed backdrop (sky, ground, walls: several blended layers) drawn once into a
// picture the size of the window in pixels, then shown each frame as one opaque quad without
// blending: one window-full of pixels instead of one per layer, and the same pixels.
//
// Add the layers as children, or name layers that stay where they are in the scene with
// standIn(), and draw this node first in its scene: the picture replaces every pixel of the
// window, what was drawn before included. The layers are drawn into it again when the window
// changes (size, density, a layout pass), one of them moves or is shown or hidden, after a lost
// GL context, and after setNeedsBake(); anything that animates belongs outside it.
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace engine {

class BakedBackdrop : public Node {
public:
    static BakedBackdrop* create() { return makeAutoreleased<BakedBackdrop>(); }
    ~BakedBackdrop() override;

    // Nodes elsewhere in the scene (its background, a floor, a board) that the picture holds,
    // in the order they are drawn, after the children: each keeps its place in the tree (for
    // layout, touches and finders) and draws nothing on the screen while the picture shows it.
    // The nodes drawn between the first and the last of them must be among them. Replaces
    // the nodes named before.
    void standIn(const std::vector<Node*>& nodes);
    // Adds nodes whose own picture alone is fixed (a board under a carousel): their children
    // go on drawing themselves above the picture.
    void standInForOwnDrawing(const std::vector<Node*>& nodes);

    // The part of the window (world points) where the picture can be seen at all: what is
    // drawn over the rest hides it wholly (an opaque bar across the top). Only that part is
    // baked and shown. An empty rectangle (the default) is the whole window.
    void setShownArea(const Rect& world);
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
    // Hidden or off the stage, its stand-ins draw themselves again.
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    // Brings the pictures of the backdrops on stage in `scene` up to date for this frame before
    // anything is drawn on the window (a scene sliding in over another): a picture drawn in the
    // middle of a frame sends what was queued for the window before it, and what the picture
    // covers there can no longer be left out.
    static void bakeAheadIn(const Node* scene);

    using Node::addChild;

private:
    // From this node's space to its scene's, the scene's own placement (a transition's slide)
    // left out: the picture is of the scene at rest.
    AffineTransform nodeToScene() const;
    // Draws the layers into the picture's pixels still missing from `needed` (all of them after
    // a change), within the shown part.
    void bake(const AffineTransform& nodeToPicture, int pixelsWide, int pixelsHigh, const Rect& part, const Rect& needed);
    enum class Ready { nothing, layers, picture };
    // Bakes what this frame shows of the picture when it is missing; says what to draw.
    Ready bringUpToDate(const AffineTransform& toTarget, AffineTransform& nodeToPicture, Rect& part);
    static std::vector<BakedBackdrop*>& onStage();
    void letGo();
    void show(bool on) { *m_showing = on; }
    // What a stand-in's place was when baked: moved or shown or hidden, it is baked again.
    struct StandIn {
        RefPtr<Node> node;
        AffineTransform toScene;
        bool visible = false;
        bool ownOnly = false;
    };
    static AffineTransform toSceneOf(const Node* node);
    bool standInsMoved() const;
    void dropStrayStandIns();
    void releaseStandIns();
    void addStandIns(const std::vector<Node*>& nodes, bool ownOnly);

    RefPtr<RenderTexture> m_picture;
    RefPtr<Sprite> m_sprite;
    // This node's space to the picture's pixels when it was baked.
    AffineTransform m_bakedNodeToPicture;
    std::vector<StandIn> m_standIns;
    Rect m_shown;
    // The shown part of the picture's pixels when baked (empty: all of it).
    Rect m_bakedPart;
    // The picture's pixels baked so far (a slide bakes the strip it reveals each frame).
    Rect m_baked;
    std::shared_ptr<bool> m_showing = std::make_shared<bool>(false);
    bool m_needsBake = true;
    bool m_baking = true;
    unsigned m_bakes = 0;
};

}  // namespace engine
