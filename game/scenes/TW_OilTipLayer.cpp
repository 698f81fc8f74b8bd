#include "game/scenes/TW_OilTipLayer.h"

#include "engine/action/Actions.h"
#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "game/bridge/DDAD.h"
#include "game/scenes/AutoWashCarScene.h"
#include "game/scenes/ManualWashCarScene.h"
#include "game/support/Constants.h"
#include "game/support/SHPopLayer.h"
#include "game/support/SHUtilities.h"

using namespace engine;

const TW_OilTipLayer::NextPicture* TW_OilTipLayer::nextPictures(int type) {
    // Type 1 leads to the automatic wash (its brush and foam head), the others to the manual
    // wash (the sprayer the child starts with, and the sponge).
    static const NextPicture kAutoWash[2] = {{"10011.png", 0.5f}, {"pentou.png", 0.75f}};
    static const NextPicture kManualWash[2] = {{"penwuD.png", 0.55f}, {"haimianD.png", 0.75f}};
    return type == 1 ? kAutoWash : kManualWash;
}

TW_OilTipLayer* TW_OilTipLayer::create(int type) { return makeAutoreleased<TW_OilTipLayer>(type); }

bool TW_OilTipLayer::init(int type) {
    if (!Layer::init()) return false;
    DDAD::showAD(false);
    m_nType = type;

    m_pPopLayer = SHUI::SHPopLayer::create();
    if (!m_pPopLayer) return false;
    m_pPopLayer->setIsSelfDismiss(false);

    m_pDimmer = LayerColor::create(Color4B{0, 0, 0, 0}, kSizeDevice.width, kSizeDevice.height);
    m_pDimmer->setDimsBeneath(true);
    m_pPopLayer->addChild(m_pDimmer);
    m_pDimmer->runAction(FadeTo::create(0.3f, 150));

    Sprite* panel = Sprite::create("bar.png");
    if (!panel) panel = Sprite::create();  // keeps the OK button reachable without the picture
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(kSizeDevice.width / 2, kSizeDevice.height / 2);
    m_pPopLayer->addChild(panel);
    const Size ps = panel->getContentSize();

    if (Sprite* text = Sprite::create(m_nType == 1 ? "zi1.png" : "zi2.png")) {
        text->setPosition(ps.width * 0.5f, ps.height * 0.6f);
        panel->addChild(text);
    }
    // For a child who cannot read yet: the next station's tools, either side of OK, bobbing.
    for (int i = 0; i < 2; ++i) {
        const NextPicture& shown = nextPictures(m_nType)[i];
        Sprite* picture = Sprite::create(shown.file);
        if (!picture) continue;  // logged by the sprite; the words and OK still tell
        picture->setScale(shown.scale);
        picture->setPosition(ps.width * (i == 0 ? 0.18f : 0.82f), ps.height * 0.27f);
        picture->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, shown.scale * 1.08f),
                                                                  ScaleTo::create(0.5f, shown.scale))));
        panel->addChild(picture, 1, kNextPictureTag + i);
    }
    m_pOk = MenuItemImage::create("ok1.png", "ok2.png", [this](Ref* sender) { clickStart(sender); });
    m_pOk->setPosition(ps.width * 0.5f, ps.height * 0.25f);
    Menu* menu = Menu::createWithItems({m_pOk});
    menu->setPosition(0, 0);
    panel->addChild(menu);

    panel->setScale(0.3f);
    panel->runAction(ScaleTo::create(0.3f, 1.0f));

    addChild(m_pPopLayer);
    layout();
    setLayoutHandler([this] { layout(); });
    return true;
}

void TW_OilTipLayer::layout() {
    SHUtilities::scaleLayerToMiddleTop(m_pPopLayer, kSizeDevice);
    const float s = SHUtilities::calculateFitScaleTimes(kSizeDevice);
    const Size win = Director::getInstance()->getWinSize();
    // Sized and placed in the pop layer's scaled space so that it lands on the whole window.
    m_pDimmer->setContentSize(Size(win.width / s, win.height / s));
    m_pDimmer->setPosition(kSizeDevice.width * 0.5f - win.width * 0.5f / s, kSizeDevice.height - win.height / s);
    m_pOk->setScale(1);
    SHUtilities::growToFinger(m_pOk, s);
}

void TW_OilTipLayer::clickStart(Ref* sender) {
    if (auto* item = dynamic_cast<MenuItem*>(sender)) item->setEnabled(false);
    scheduleOnce(&TW_OilTipLayer::goStart, 0.1f);
}

void TW_OilTipLayer::goStart(float) {
    AudioEngine::instance().playEffect("sub_button.wav");
    // Removing ourselves may drop the last reference while this timer still runs.
    RefPtr<TW_OilTipLayer> keep(this);
    removeFromParentAndCleanup(true);
    Scene* next = nullptr;
    if (m_nType == 1)
        next = AutoWashCarScene::scene();
    else
        next = ManualWashCarScene::scene();
    if (next) Director::getInstance()->replaceScene(TransitionFade::create(0.3f, next));
}

void TW_OilTipLayer::loadCB(float) { DDAD::showInterstritial(); }
