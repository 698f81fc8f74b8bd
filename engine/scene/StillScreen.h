#pragma once
// The window held as one picture while what it shows stands still: under and inside a pop-up
// that waits for the child (a dimmed station, a list at rest), one window-full of pixels a frame
// instead of every layer of it, and the same pixels.
//
// Put it in the frame after everything it is to hold: it holds every node the frame draws
// before it (its earlier siblings, theirs up the tree, and its ancestors' own pictures). Once
// none of them has moved or changed its look for a frame, nor runs an action, it copies the
// window at its place in the frame; from then on those nodes draw nothing and it shows the copy
// as one opaque quad. A change in any of them, a new window or a lost GL context lets them draw
// themselves again until they stand still once more. What is drawn after it draws as ever.
// Nodes whose drawing changes by other means (their own state, read in draw()) call release().
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace engine {

class StillScreen : public Node {
public:
    static StillScreen* create() { return makeAutoreleased<StillScreen>(); }
    ~StillScreen() override;

    // The held nodes draw themselves again from the next frame and are copied anew once still.
    void release();
    // On (the default), the window is copied only in a frame where nothing visible is drawn
    // after this node: a copy sends what is queued before it, so what comes after it in that
    // frame (a pop-up's opaque cards) cannot leave out what lies under it. Off for a node that
    // only small things follow.
    void setCopiedOnlyOnTop(bool on) { m_onTopOnly = on; }
    // The copy shows in place of the held nodes this frame.
    bool isHolding() const { return *m_showing; }
    // Times the window was copied (tests look for copies made while something moves).
    unsigned copyCount() const { return m_copies; }

    void visit() override;
    void onEnter() override;
    void onExit() override;
    // Leaving for good lets the copy go (a window-sized texture).
    void cleanup() override;

private:
    // Decides before each frame is drawn whether the copy stands in for the held nodes.
    void beforeFrame();
    // Every node drawn before this one: whole subtrees, and ancestors for their own picture.
    struct Held {
        Node* node;
        bool ownOnly;
    };
    void collectHeld(std::vector<Held>& out) const;
    // Something visible is drawn after this node in the frame.
    bool isFollowed() const;
    void standIn(bool on);
    void copyWindow();
    void letGo();

    RefPtr<RenderTexture> m_picture;
    RefPtr<Sprite> m_sprite;
    std::shared_ptr<bool> m_showing = std::make_shared<bool>(false);
    std::vector<Held> m_held, m_scratch;
    std::vector<RefPtr<Node>> m_stoodIn;  // the nodes this copy stands in for
    uint64_t m_lastLook = 0;
    int m_wide = 0, m_high = 0;  // the window's pixels when last looked at
    bool m_copyNow = false;      // copy the window at this node's place in this frame
    bool m_copied = false;       // the copy shows what the held nodes show now
    bool m_onTopOnly = true;
    bool m_looked = false;
    unsigned m_hook = 0;
    unsigned m_copies = 0;
};

}  // namespace engine
