#include "engine/action/Actions.h"
#include "engine/core/Ref.h"
#include "engine/platform/Audio.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/bridge/DDSpread.h"
#include "game/draw/DrawScene.h"
#include "game/draw/DrawnBounds.h"
#include "game/scenes/DisplayScene.h"
#include "game/support/Constants.h"
#include "game/support/SHBgLayer.h"
#include "game/support/SHUtilities.h"

using namespace engine;

namespace {
// Below the car layer's z of 1, so the sky stays behind the car while both hang on the stage node.
constexpr int kSkyOnStageZ = -500;
constexpr int kStageBackZ = 0;
// Above the returned stage at 0 and the greeting burst at 10.
constexpr int kDoodleZ = 100;
}  // namespace

void DisplayScene::buildDrawButton() {
    const Vec2 at(m_tDesignSize.width * 0.86f, m_tDesignSize.height * 0.82f);
    m_pDrawRing = SHUtilities::spriteOrEmpty("ui_draw_button_bg.png");
    m_pDrawRing->setPosition(at);
    m_pDrawRing->runAction(RepeatForever::create(RotateBy::create(4, 360)));
    m_pDrawItem =
        MenuItemImage::create("ui_draw_button1.png", "ui_draw_button2.png", [this](Ref*) { clickDrawButton(); });
    m_pDrawMenu = Menu::createWithItems({m_pDrawItem});
    m_pDrawMenu->setPosition(at);
    // On screen with the other buttons, so a child can reach the doodle screen; the ring turns
    // behind the button.
    m_pUILayer->addChild(m_pDrawRing, 0);
    m_pUILayer->addChild(m_pDrawMenu, 1);
}

void DisplayScene::placeDrawButton() {
    // The ring grows with the button.
    m_pDrawItem->setScale(1);
    SHUtilities::growToFinger(m_pDrawItem, frame().fitScale);
    m_pDrawRing->setScale(m_pDrawItem->getScale());
}

void DisplayScene::clickDrawButton() {
    // The doodle screen takes the stage while it is built, so a lent stage means one is on its way.
    if (m_pStageNode->getParent() != m_pStageLayer) return;
    AudioEngine::instance().playEffect("main_button.wav");
    Scene* doodle = VimbleDraw::DrawScene::scene(this);
    if (!doodle) return;  // logged; the showcase stays as it is
    Director::getInstance()->pushScene(doodle);
    DDSpread::saveDrawEvent();
}

Node* DisplayScene::backgroundNode(Layer*) {
    // Keeps the sky alive between its two parents: removal drops the old parent's reference before
    // addChild() takes a new one.
    RefPtr<Node> keep(m_pSkyLayer);
    m_pSkyLayer->removeFromParentAndCleanup(true);
    m_pStageNode->addChild(m_pSkyLayer, kSkyOnStageZ);
    return m_pStageNode;
}

Rect DisplayScene::backgroundFocus(Layer*) {
    // The car as it is drawn on the stage (its pictures' boxes, stickers and wheels included).
    Rect car;
    if (!m_pCarLayer || m_pCarLayer->getParent() != m_pStageNode || !VimbleDraw::drawnBounds(m_pCarLayer, &car)) return {};
    return car;
}

Node* DisplayScene::coverDoodleNode(Layer*) {
    return m_pDoodleNode;
}

void DisplayScene::didDoodleFinish(Node* background, Node* cover) {
    if (!background) return;
    m_pStageNode = background;
    if (Node* scene = getParent()) {
        RefPtr<Node> keep(m_pSkyLayer);
        m_pSkyLayer->removeFromParentAndCleanup(true);
        scene->addChild(m_pSkyLayer, m_pSkyLayer->getZOrder());
        // Filled for the doodle screen's board; the window again from here.
        m_pSkyLayer->layoutAgain();
    }
    {
        RefPtr<Node> keep(background);
        background->removeFromParentAndCleanup(true);
        m_pStageLayer->addChild(background, kStageBackZ);
        background->setPosition(kSizeDevice.width * 0.5f, kSizeDevice.height * 0.5f);
    }
    if (!cover) return;
    m_pDoodleNode = cover;
    RefPtr<Node> keep(cover);
    if (cover->getParent()) cover->removeFromParentAndCleanup(true);
    cover->setPosition(background->getPosition());
    m_pStageLayer->addChild(cover, kDoodleZ);
}
