/*
 * Scatters water drops over a car node, starts fading the ones a rectangle touches and takes them
 * off again. The drops are found by consecutive tags, while the caller's `fading` list holds just
 * those whose fade-out has begun. A faded drop stays on the node, transparent, until remove() or
 * removeAll() takes it off.
 */
#include "game/scenes/WaterDrops.h"

#include <algorithm>
#include <cstdlib>

#include "engine/action/Actions.h"
#include "engine/scene/Sprite.h"
#include "game/scenes/CarNode.h"

using namespace engine;

namespace WaterDrops {

// Draws again while the scaled value is below low: for (10, 80) a u of 0.1 gives 8 and is
// rejected, 0.5 gives 40. The number of lrand48() calls therefore varies, and a positive low needs
// a larger high or the loop has practically no way out.
int random(int low, int high) {
    int r;
    do {
        const float u = float(lrand48()) * (1.0f / 2147483648.0f);
        r = int(float(high) * u);
    } while (r < low);
    return r;
}

void appear(Node* carNode, Size body, const std::function<Sprite*(const char*)>& loadPicture) {
    if (!carNode) return;
    const Vec2 c(0.45f * body.width, 0.355f * body.height);
    for (int i = 0; i < CarNodeTag::kDropCount; ++i) {
        Sprite* drop = loadPicture("qicheshuidi.png");
        // 80 to 100 hundredths, so a scale from 0.80 to 1.00.
        const float scale = float(lrand48() % 21 + 80) * 0.01f;
        int dx = random(10, 80);
        int dy;
        // The first two drops go below and left of the centre, the third above and left, the rest
        // above and right.
        if (i <= 1) {
            dy = -random(10, 20);
            dx = -dx;
        } else if (i == 2) {
            dy = random(20, 35);
            dx = -dx;
        } else {
            dy = random(20, 35);
        }
        if (!drop) continue;
        drop->setScale(scale);
        drop->setPosition(c.x + dx, c.y + dy);
        drop->setOpacity(0);  // a fade-in starts from where the opacity is
        // A missing picture leaves a gap in the tags, so lookups by tag must allow for null.
        carNode->addChild(drop, 27, CarNodeTag::kFirstDrop + i);
        drop->runAction(Spawn::create(FadeIn::create(1.0f), MoveBy::create(1.0f, Vec2(0, -6))));
    }
}

void wipe(Node* carNode, const Rect& rect, const Node* space, std::vector<RefPtr<Node>>& fading,
          const std::function<void(Node*)>& gone) {
    if (!carNode || !space) return;
    for (int tag = CarNodeTag::kFirstDrop; tag < CarNodeTag::kFirstDrop + CarNodeTag::kDropCount; ++tag) {
        Node* drop = carNode->getChildByTag(tag);
        if (!drop || !drop->isVisible()) continue;
        const Vec2 p = space->convertToNodeSpace(carNode->convertToWorldSpace(drop->getPosition()));
        const Size s = drop->getContentSize();
        if (!rect.intersectsRect(Rect(p.x - s.width / 2, p.y - s.height / 2, s.width, s.height))) continue;
        // Without this test, each further call during the 0.8 s would start another fade and
        // another end callback.
        if (std::any_of(fading.begin(), fading.end(), [drop](const RefPtr<Node>& d) { return d.get() == drop; }))
            continue;
        fading.emplace_back(drop);
        drop->runAction(Sequence::create(FadeOut::create(0.8f), CallFuncN::create(gone)));
    }
}

// Also serves drops that were never wiped: the erase then finds nothing.
void remove(Node* drop, std::vector<RefPtr<Node>>& fading) {
    RefPtr<Node> keep(drop);  // the list may hold the last reference
    drop->removeFromParentAndCleanup(true);
    std::erase_if(fading, [drop](const RefPtr<Node>& d) { return d.get() == drop; });
}

void removeAll(Node* carNode, std::vector<RefPtr<Node>>& fading) {
    if (!carNode) return;
    // A drop taken away mid-fade never reaches its end callback: forget it here.
    for (int tag = CarNodeTag::kFirstDrop; tag < CarNodeTag::kFirstDrop + CarNodeTag::kDropCount; ++tag)
        if (Node* drop = carNode->getChildByTag(tag)) remove(drop, fading);
}

}  // namespace WaterDrops
