#pragma once
// The washes' car as the child sees it, kept in one picture: the cover, and under the holes the
// tools wipe in it the body, both dirt layers and the foam. Those layers then draw nothing on
// the screen; the picture is drawn again only where a tool went since the last frame (a few
// passes the size of the tool), so a stroke over the whole car costs the screen one picture of
// the car, not every layer under all the tool opened. The cover itself is made as before:
// whenever it is composed again, the picture takes it over there.
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "game/scenes/CarNode.h"

namespace engine {
class RenderTexture;
}  // namespace engine

class ShownCar : public engine::Node {
public:
    // Shows `car` (a wash car node with its cover) through one picture added to its node above
    // the cover; null, and the layers go on drawing themselves, when the picture cannot be made.
    static ShownCar* showing(const CarParts& car);
    ~ShownCar() override;

    // The cover or a layer under it changed inside `r` (the car node's points).
    void changed(const engine::Rect& r);
    // The cover was composed again (inside `region`, or whole when it is empty): the picture is
    // the cover there.
    void coverComposed(const engine::Rect& region = {});
    // Takes the picture out of the car node and lets the layers draw themselves again (before
    // the car goes on to another station).
    void remove();
    // The picture (tests compare it with the layers).
    engine::RenderTexture* getPicture() const { return m_picture.get(); }

    // On the screen only: drawn into another picture (a screenshot of the car, a hand-off) the
    // layers draw themselves.
    void visit() override;

    using engine::Node::init;
    bool init(const CarParts& car);

private:
    // What the picture still has to take in, in the order it happened (a tool's moves, then the
    // release's bake: the same rows may be in both); next to each other, two of a kind join.
    struct Pending {
        bool fromCover;  // the cover was composed there (else: layers changed, drawn again)
        engine::Rect region;
    };
    void add(bool fromCover, const engine::Rect& region);
    void takeIn(const Pending& p);
    void takeInPending();
    void standIn(bool on);

    CarParts m_car;  // pointers into the car node's tree, not owned
    engine::RefPtr<engine::RenderTexture> m_picture;
    std::shared_ptr<bool> m_showing = std::make_shared<bool>(false);
    std::vector<Pending> m_pending;
};
