// What the machine of the automatic wash does to the car's layers as the car drives through, and
// the small animations of the machine itself.
#include <algorithm>
#include <cstdlib>

#include "engine/action/Actions.h"
#include "engine/core/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "game/app/GameSharedService.h"
#include "game/scenes/AutoWashCarScene.h"
#include "game/scenes/WaterDrops.h"
#include "game/scenes/ManualWashCarScene.h"
#include "game/scenes/OrnamentCarScene.h"

using namespace engine;

namespace {
// The rotary brush's pictures, one per tick, by frame number mod 12.
const char* const kBrushFrames[12] = {"10022.png", "10015.png", "10016.png", "10018.png", "10020.png", "10009.png",
                                      "10013.png", "10000.png", "10002.png", "10004.png", "10006.png", "10011.png"};
}  // namespace

int AutoWashCarScene::getRandom(int low, int high) { return WaterDrops::random(low, high); }

void AutoWashCarScene::initErasers() {
    auto make = [this](const char* file, float scale) {
        RefPtr<Sprite> eraser = loadSprite(file);
        if (eraser) {
            eraser->setScale(scale);
            eraser->setBlendFunc(BlendFunc::erase());
        }
        return eraser;
    };
    // The tyre layers are hidden here, so they get no erasers.
    m_pBrushEraser = make("panding.png", 1);
    m_pSpongeEraser = make("mouth.png", 1);
    m_pLargeEraser1 = make("mouth.png", 3);
    m_pLargeEraser2 = make("mouth.png", 3);
}

void AutoWashCarScene::eraseInto(RenderTexture* rt, Sprite* a, Vec2 pa, Sprite* b, Vec2 pb) {
    if (!rt) return;
    rt->begin();
    for (auto [eraser, p] : {std::pair{a, pa}, std::pair{b, pb}}) {
        if (!eraser) continue;
        eraser->setPosition(p);
        eraser->visit();
        if (rt == m_tCar.cover) m_coverCells.opened(eraser->boundingBox());
    }
    rt->end();
    if (rt == m_tCar.cover) m_coverCells.tell();
}

// The turn comes one step past 60: going up, 60 gives 64, then the next tick sees 64 > 60, clears
// m_bSwingUp and steps back to 60, from where it carries on down. A full swing takes 64 ticks,
// about 1.3 s at 0.02 s each. Sponge and cloth share the angle and direction, so running both
// schedules at once would double the speed.
void AutoWashCarScene::swing(Node* node) {
    int a = m_nSwingAngle;
    if (a > 60) {
        m_bSwingUp = false;
        a -= 4;
    } else if (a < -60) {
        m_bSwingUp = true;
        a += 4;
    } else {
        a += m_bSwingUp ? 4 : -4;
    }
    m_nSwingAngle = a;
    if (node) node->setRotation(float(a));
}

void AutoWashCarScene::haiMianSchedule(float) {
    swing(m_pSponge);
}
void AutoWashCarScene::maBuSchedule(float) {
    swing(m_pCloth);
}

void AutoWashCarScene::animMaoShuaSchedule(float) {
    // Counting first makes the first tick show entry 1; entry 0 follows on the twelfth.
    ++m_nBrushFrame;
    const int frame = m_nBrushFrame % 12;
    const char* file = kBrushFrames[frame];
    // A failed load leaves the slot null, so that picture is tried again each time its turn comes.
    if (!m_brushFrames[frame]) m_brushFrames[frame] = TextureCache::instance().addImage(file);
    Texture2D* texture = m_brushFrames[frame].get();
    if (!texture) {
        logOnce(std::string("autowash:") + file, "automatic wash: missing picture %s", file);
        return;  // the brush keeps its last picture
    }
    if (m_pRotaryBrush) m_pRotaryBrush->setTexture(texture);
}

void AutoWashCarScene::updateBubbleCarStatus(float) {
    if (m_pCarNode->getPositionX() >= m_tDesignSize.width) {
        endPass(true);
        return;
    }
    // The tools stand still while the car moves, so each point sweeps a band along the car.
    const bool brush = m_pRotaryBrush != nullptr, sponge = m_pSponge != nullptr;
    const Vec2 pb = brush ? convert(m_pToolLayer, m_pRotaryBrush->getPosition(), m_pCarNode.get()) : Vec2();
    const Vec2 ps = sponge ? convert(m_pSpongeArm, m_pSponge->getPosition(), m_pCarNode.get()) : Vec2();
    Sprite* brushEraser = brush ? m_pBrushEraser.get() : nullptr;
    eraseInto(m_tCar.cover, brushEraser, pb, sponge ? m_pSpongeEraser.get() : nullptr, ps);
    eraseInto(m_tCar.dirtB, brushEraser, pb, sponge ? m_pLargeEraser1.get() : nullptr, ps);
    eraseInto(m_tCar.dirtA, brushEraser, pb, sponge ? m_pSpongeEraser.get() : nullptr, ps);
}

void AutoWashCarScene::updateCarStatus(float) {
    if (m_pCarNode->getPositionX() >= m_tDesignSize.width) {
        endPass(false);
        return;
    }
    Node* car = m_pCarNode.get();
    // Nothing draws into the cover in this pass; it is told again in case it was remade.
    m_coverCells.tell();
    const bool head1 = m_pWaterHead1 != nullptr, head2 = m_pWaterHead2 != nullptr;
    const Vec2 p1 = head1 ? convert(m_pLowerWaterArm, m_pWaterHead1->getPosition(), car) : Vec2();
    const Vec2 p2 = head2 ? convert(m_pUpperWaterArm, m_pWaterHead2->getPosition(), car) : Vec2();

    // The front of the car has passed under both heads: the head further right decides.
    if (head1 || head2) {
        const float trigger = !head1 ? p2.x : !head2 ? p1.x : (p2.x >= p1.x ? p2.x : p1.x);
        const float front = m_tCar.body ? m_tCar.body->getPositionX() + m_tCar.body->getContentSize().width : 0;
        if (front > trigger && !m_bDropsShown) {
            dropsAppears();
            m_bDropsShown = true;
        }
    }
    eraseInto(m_tCar.foam, head1 ? m_pLargeEraser1.get() : nullptr, p1, head2 ? m_pLargeEraser2.get() : nullptr, p2);
}

void AutoWashCarScene::jingZhiCaShuiDiSchdule(float) {
    wipeWithCloth();
}

void AutoWashCarScene::wipeWithCloth() {
    if (!m_pCloth) return;
    const Vec2 p = m_pCloth->getPosition();
    const Size s = m_pCloth->getContentSize();
    // The box reaches half a width left of the cloth's position and a full width right of it: at x
    // 40 with width 100 it spans -10 to 140. It is in the arm's space, as dropsDisAppear()
    // expects.
    dropsDisAppear(Rect(p.x - s.width / 2, p.y - s.height / 2, 1.5f * s.width, s.height));
}

void AutoWashCarScene::dropsAppears() {
    WaterDrops::appear(m_pCarNode.get(), m_tCar.body ? m_tCar.body->getContentSize() : Size(),
                       [this](const char* file) { return loadSprite(file); });
}

void AutoWashCarScene::dropsDisAppear(const Rect& rect) {
    if (!m_pClothArm) return;
    WaterDrops::wipe(m_pCarNode.get(), rect, m_pClothArm, m_pFadingDrops, [this](Node* n) { removeElement(n); });
}

void AutoWashCarScene::removeElement(Node* node) { WaterDrops::remove(node, m_pFadingDrops); }

void AutoWashCarScene::endPass(bool first) {
    unschedule(first ? &AutoWashCarScene::updateBubbleCarStatus : &AutoWashCarScene::updateCarStatus);
    if (m_bLeaving) return;
    m_bLeaving = true;  // the pass ends at once, not through a timer
    // The wheels now belong to the next scene; two timers turning them would fight.
    unschedule(&AutoWashCarScene::CheLunRotationSchedule);
    GameSharedService::getGameInstance()->m_tCarProgress.autoWashPasses = first ? 1 : 2;
    Scene* next = nullptr;
    if (first) {
        GameSharedService::getGameInstance()->m_nAutoWashPhase = 2;
        next = AutoWashCarScene::scene();
    } else {
        next = OrnamentCarScene::scene();
    }
    if (next) Director::getInstance()->replaceScene(TransitionFade::create(0.3f, next));
}
