#pragma once
// A hose hanging from a fixed point to a point of a node that moves (the pump's hose and its
// nozzle): laid out again just before it is drawn whenever the end has moved, as a round-jointed
// line of small pieces of one white dot picture, an outline pass under a core pass. Cheap: a
// few dozen quads in one batch, and nothing is computed while the end stands still.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {
class Sprite;
}

class SHHose : public engine::Node {
public:
    struct Look {
        const char* dotFile;      // a white disc
        float width;              // core, in points
        float edge;               // outline on each side, in points
        engine::Color3B core, outline;
        int pieces;               // straight pieces along the curve
        float sag;                // how far the hose hangs below its two ends, in points
    };
    // From `from` (this node's parent's space) to the point `end` of `follow` (follow's own
    // space). Null when the dot picture is missing (logged once): the station goes on without it.
    static SHHose* create(const Look& look, engine::Vec2 from, engine::Node* follow, engine::Vec2 end);
    using engine::Node::init;
    bool init(const Look& look, engine::Vec2 from, engine::Node* follow, engine::Vec2 end);

    void visit() override;
    // The end as it was last laid out (this node's space).
    engine::Vec2 laidEnd() const { return m_laidEnd; }
    // Point t (0..1) of the curve as laid out now.
    engine::Vec2 pointAt(float t) const;

private:
    void layOut(engine::Vec2 end);

    Look m_look{};
    engine::Vec2 m_from, m_endInFollow, m_laidEnd;
    bool m_laid = false;
    engine::RefPtr<engine::Node> m_follow;
    // Per pass: pieces, then joints (one more than pieces).
    std::vector<engine::Sprite*> m_pieces[2], m_joints[2];
};
