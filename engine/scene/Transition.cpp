#include "engine/scene/Transition.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/BakedBackdrop.h"
#include "engine/scene/Layer.h"

namespace engine {

bool TransitionScene::initWithDuration(float duration, Scene* incoming) {
    if (!Scene::init() || !incoming) return false;
    m_duration = duration;
    m_inScene = incoming;
    m_outScene = Director::getInstance()->getRunningScene();
    if (!m_outScene) {
        // Nothing to leave: an empty scene stands in for the outgoing one.
        m_outScene = Scene::create();
        // Entered by hand so that the onExit() it later gets from the transition has a matching
        // enter.
        m_outScene->onEnter();
    }
    return m_inScene.get() != m_outScene.get();
}

bool TransitionScene::initWithMaker(float duration, SceneMaker make) {
    if (!make || !initWithDuration(duration, Scene::create())) return false;
    m_makeIncoming = std::move(make);
    return true;
}

void TransitionScene::makeIncomingNow() {
    if (!m_makeIncoming) return;
    const SceneMaker make = std::move(m_makeIncoming);
    m_makeIncoming = nullptr;
    // The outgoing scene leaves as a replaced scene does, and its last reference goes with it.
    m_outScene->setVisible(false);
    m_outScene->onExit();
    if (Director::getInstance()->isSendCleanupToScene()) m_outScene->cleanup();
    RefPtr<Scene> gone = Scene::create();
    gone->onEnter();
    m_outScene = gone;
    Scene* made = make();
    if (!made) {
        log("transition: the next scene could not be made; an empty one stands in");
        return;
    }
    RefPtr<Scene> placeholder = m_inScene;
    m_inScene = made;
    placeholder->onExit();
    placeholder->cleanup();
    m_inScene->setVisible(true);
    m_inScene->onEnter();
}

void TransitionScene::visit() {
    // The incoming scene's backdrop drawn in the middle of the frame would keep the outgoing
    // scene's pixels under it from being left out.
    if (m_inSceneOnTop) BakedBackdrop::bakeAheadIn(m_inScene.get());
    const bool tinted = beginTint();
    if (m_inSceneOnTop) {
        m_outScene->visit();
        m_inScene->visit();
    } else {
        m_inScene->visit();
        m_outScene->visit();
    }
    endTint(tinted);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    Director::getInstance()->getTouchDispatcher()->setDispatchEvents(false);
    m_outScene->onExitTransitionDidStart();
    m_inScene->onEnter();
    startEffect();
}

void TransitionScene::onExit() {
    Scene::onExit();
    Director::getInstance()->getTouchDispatcher()->setDispatchEvents(true);
    m_outScene->onExit();
    m_inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (Director::getInstance()->isSendCleanupToScene()) m_outScene->cleanup();
}

void TransitionScene::layoutAgain() {
    Scene::layoutAgain();
    if (m_inScene) m_inScene->layoutAgain();
    if (m_outScene) m_outScene->layoutAgain();
}

void TransitionScene::finish() {
    unscheduleUpdate();
    m_inScene->setTint(colors::white);
    m_outScene->setTint(colors::white);
    m_inScene->setVisible(true);
    m_inScene->setPosition(0, 0);
    m_inScene->setScale(1);
    m_outScene->setVisible(false);
    m_outScene->setPosition(0, 0);
    Director::getInstance()->replaceScene(m_inScene.get());
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, Color3B color) {
    return makeAutoreleased<TransitionFade>(duration, scene, color);
}

TransitionFade* TransitionFade::create(float duration, SceneMaker make, Color3B color) {
    return makeAutoreleased<TransitionFade>(duration, std::move(make), color);
}

bool TransitionFade::init(float duration, Scene* scene, Color3B color) {
    m_fadeColor = color;
    return initWithDuration(duration, scene);
}

bool TransitionFade::init(float duration, SceneMaker make, Color3B color) {
    m_fadeColor = color;
    return initWithMaker(duration, std::move(make));
}

void TransitionFade::startEffect() {
    m_layer = LayerColor::create(Color4B{m_fadeColor.r, m_fadeColor.g, m_fadeColor.b, 0});
    // A tint darkens towards black, and its black frame shows the window's clear colour.
    const Color4F clear = Director::getInstance()->getClearColor();
    m_byLayer = !(m_fadeColor == colors::black) || clear.r != 0 || clear.g != 0 || clear.b != 0;
    m_elapsed = 0;
    m_arrived = false;
    m_inScene->setVisible(false);
    scheduleUpdate();
}

void TransitionFade::cover(Scene* shown, float amount) {
    const uint8_t opacity = uint8_t(std::clamp(amount, 0.0f, 1.0f) * 255);
    // A draw under the tint of the frame just drawn blended with the window's colour: the tint
    // cannot stand in for the layer.
    if (m_tinting && Renderer::instance().thisFrameStats().untintableDraws > 0) m_byLayer = true;
    m_tinting = !m_byLayer && opacity > 0;
    const uint8_t level = uint8_t(255 - (m_byLayer ? 0 : opacity));
    m_inScene->setTint(colors::white);
    m_outScene->setTint(colors::white);
    shown->setTint(Color3B{level, level, level});
    m_layer->setOpacity(m_byLayer ? opacity : 0);
}

void TransitionFade::update(float dt) {
    m_elapsed += dt;
    float t = std::min(1.0f, m_elapsed / std::max(m_duration, 1e-6f));
    // First half: fade out to the colour over the old scene; second half: fade it away.
    bool secondHalf = t >= 0.5f;
    m_outScene->setVisible(!secondHalf);
    m_inScene->setVisible(secondHalf);
    float amount = secondHalf ? 1 - (t - 0.5f) * 2 : t * 2;
    // The incoming scene's first frame is wholly dark, whatever time the frame landed on.
    if (secondHalf && !m_arrived && t < 1) amount = 1, m_arrived = true;
    if (secondHalf) makeIncomingNow();
    cover(secondHalf ? m_inScene.get() : m_outScene.get(), amount);
    if (t >= 1) finish();
}

void TransitionFade::visit() {
    TransitionScene::visit();
    if (m_layer && m_byLayer) m_layer->visit();
}

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene) {
    return makeAutoreleased<TransitionSlideInR>(duration, scene);
}

void TransitionSlideInR::startEffect() {
    m_elapsed = 0;
    m_inScene->setPosition(Director::getInstance()->getWinSize().width, 0);
    scheduleUpdate();
}

void TransitionSlideInR::update(float dt) {
    m_elapsed += dt;
    float t = std::min(1.0f, m_elapsed / std::max(m_duration, 1e-6f));
    // With a width of 480, t = 0.25 gives x = 360.
    m_inScene->setPosition(Director::getInstance()->getWinSize().width * (1 - t), 0);
    if (t >= 1) finish();
}

}  // namespace engine
