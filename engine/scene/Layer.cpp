/*
 * Sizes scenes and layers to the window and ties a layer's touch, key and accelerometer input to
 * its time on stage. The setters record what is wanted and reach a dispatcher only while the layer
 * is running; onEnter() turns the recorded flags into registrations and onExit() takes them back.
 * LayerColor adds one quad built from its content size, colour and displayed opacity, or leaves
 * the darkening to the dimming functions, which it joins and leaves with the stage.
 */
#include "engine/scene/Layer.h"

#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace engine {

bool Scene::init() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Scene::layoutAgain() {
    // The new window size is set before Node::layoutAgain() runs the layout handler and the
    // children, so they measure against it.
    setContentSize(Director::getInstance()->getWinSize());
    Node::layoutAgain();
}

bool Layer::init() {
    ignoreAnchorPointForPosition(true);
    // With the anchor ignored for position this is only the pivot: a 960 × 640 layer at (0, 0)
    // scaled to 0.5 shrinks towards (480, 320), its corner moving to (240, 160).
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::~Layer() = default;

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    // The swallow flag goes along only in one-by-one mode; a standard registration has no use for
    // it.
    if (m_touchMode == TouchMode::OneByOne) d->addTargetedDelegate(this, m_touchPriority, m_swallowsTouches);
    else d->addStandardDelegate(this, m_touchPriority);
}

void Layer::unregisterTouches() { Director::getInstance()->getTouchDispatcher()->removeDelegate(this); }

void Layer::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    if (!m_running) return;
    if (enabled) registerWithTouchDispatcher();
    else unregisterTouches();
}

void Layer::setTouchMode(TouchMode mode) {
    if (m_touchMode == mode) return;
    m_touchMode = mode;
    // The dispatcher was given the mode at registration, so a live layer registers afresh. The
    // virtual call keeps a subclass's own rules.
    if (m_touchEnabled && m_running) {
        unregisterTouches();
        registerWithTouchDispatcher();
    }
}

void Layer::setTouchPriority(int priority) {
    if (m_touchPriority == priority) return;
    m_touchPriority = priority;
    if (m_touchEnabled && m_running) {
        unregisterTouches();
        registerWithTouchDispatcher();
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    if (m_swallowsTouches == swallows) return;
    m_swallowsTouches = swallows;
    if (m_touchEnabled && m_running) {
        unregisterTouches();
        registerWithTouchDispatcher();
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (m_keypadEnabled == enabled) return;
    m_keypadEnabled = enabled;
    if (!m_running) return;
    KeypadDispatcher* d = Director::getInstance()->getKeypadDispatcher();
    if (enabled) d->addDelegate(this);
    else d->removeDelegate(this);
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (m_accelerometerEnabled == enabled) return;
    m_accelerometerEnabled = enabled;
    if (!m_running) return;
    Accelerometer* a = Director::getInstance()->getAccelerometer();
    // There is one delegate slot. Enabling takes it from the current holder; disabling clears it
    // only if this layer still has it.
    if (enabled) a->setDelegate(this);
    else if (a->getDelegate() == this) a->setDelegate(nullptr);
}

void Layer::onEnter() {
    Director* director = Director::getInstance();
    // Registering before Node::onEnter() puts this layer ahead of its children in registration
    // order, which ModalLayer relies on.
    if (m_touchEnabled) registerWithTouchDispatcher();
    Node::onEnter();
    if (m_accelerometerEnabled) director->getAccelerometer()->setDelegate(this);
    if (m_keypadEnabled) director->getKeypadDispatcher()->addDelegate(this);
}

void Layer::onExit() {
    Director* director = Director::getInstance();
    if (m_touchEnabled) unregisterTouches();
    if (m_accelerometerEnabled && director->getAccelerometer()->getDelegate() == this)
        director->getAccelerometer()->setDelegate(nullptr);
    if (m_keypadEnabled) director->getKeypadDispatcher()->removeDelegate(this);
    Node::onExit();
}

void Layer::onEnterTransitionDidFinish() {
    // Claims the slot again in case another layer took it since onEnter(). Here the layer goes
    // before its children, so an enabled layer deeper in the tree ends up holding it.
    if (m_accelerometerEnabled) Director::getInstance()->getAccelerometer()->setDelegate(this);
    Node::onEnterTransitionDidFinish();
}

LayerColor* LayerColor::create(Color4B color) { return makeAutoreleased<LayerColor>(color); }
LayerColor* LayerColor::create(Color4B color, float w, float h) { return makeAutoreleased<LayerColor>(color, w, h); }

bool LayerColor::init() { return init(Color4B{0, 0, 0, 0}); }

bool LayerColor::init(Color4B color) {
    Size s = Director::getInstance()->getWinSize();
    return init(color, s.width, s.height);
}

bool LayerColor::init(Color4B color, float w, float h) {
    Layer::init();
    m_color = Color3B{color.r, color.g, color.b};
    m_opacity = color.a;
    // Replaces the window size set by Layer::init() and moves the pivot to the centre of the new
    // size.
    setContentSize(Size(w, h));
    return true;
}

// Called whether or not the layer was ever added, so that no pointer to it stays behind.
LayerColor::~LayerColor() { dimming::remove(this); }

void LayerColor::setDimsBeneath(bool on) {
    m_dimsBeneath = on;
    // Off stage only the flag is kept; onEnter() adds the layer later.
    if (on && isRunning()) dimming::add(this);
    if (!on) dimming::remove(this);
}

void LayerColor::onEnter() {
    Layer::onEnter();
    if (m_dimsBeneath) dimming::add(this);
}

void LayerColor::onExit() {
    dimming::remove(this);
    Layer::onExit();
}

void LayerColor::draw() {
    float alpha = displayedOpacity();
    if (alpha <= 0) return;
    Renderer& renderer = Renderer::instance();
    // What lies beneath on the window is tinted instead; into a picture the layer is drawn.
    if (m_dimsBeneath && renderer.targetDepth() == 1 && dimming::isTinting(this)) return;
    const AffineTransform& m = renderer.currentTransform();
    // Colours are premultiplied and rounded: red 200 at opacity 128 gives alpha 128 and red 100.
    const uint8_t a = uint8_t(alpha * 255 + 0.5f), r = uint8_t(m_color.r * alpha + 0.5f),
                  g = uint8_t(m_color.g * alpha + 0.5f), b = uint8_t(m_color.b * alpha + 0.5f);
    const float w = m_contentSize.width, h = m_contentSize.height;
    Vec2 p[4] = {m.apply({0, 0}), m.apply({w, 0}), m.apply({0, h}), m.apply({w, h})};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {p[i].x, p[i].y, 0, 0, r, g, b, a};
    // An alpha that rounds to 255 hides what is beneath, so blending is switched off.
    renderer.drawQuad(v, 0, a == 255 ? BlendFunc::disabled() : BlendFunc::premultiplied());
}

}  // namespace engine
