/*
 * Shows a small scene that exercises textures, render-to-texture, touch, keys, tilt and frame
 * updates. DemoApp sets the design size and runs a scene with one DemoLayer, whose init builds the
 * nodes and switches the inputs on. From then on input handlers change the canvas or the two
 * speeds m_spin and m_ballVelocity, and update turns those speeds into motion. The canvas may be
 * missing if its render texture could not be made, so painting and clearing check for it.
 */
#include "hosts/desktop/demo/DemoApp.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Scene.h"

namespace carcare {
namespace {
using namespace engine;

constexpr float kDesignW = 960, kDesignH = 640;
constexpr int kTagSpinner = 1, kTagBall = 2, kTagCanvas = 3, kTagCar = 4;

// Pictures drawn in code, so the demo runs without the asset pack.
Texture2D* generated(const std::string& key, int size, Color4B (*shade)(float u, float v)) {
    // The key alone identifies the picture: a second call with the same key returns the cached
    // texture and runs no shader, so each different picture needs its own key. The five tiles
    // share one texture this way.
    if (Texture2D* t = TextureCache::instance().textureForKey(key)) return t;
    std::vector<uint8_t> rgba(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Sampled at pixel centres, so u and v stay strictly between 0 and 1: for size 64 the
            // first is 0.5 / 64.
            Color4B c = shade((x + 0.5f) / size, (y + 0.5f) / size);
            uint8_t* p = &rgba[(std::size_t(y) * size + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    Image image;
    image.initWithRawData(size, size, std::move(rgba));
    return TextureCache::instance().addImage(&image, key);
}

Color4B checker(float u, float v) {
    // Four squares each way, dark where column plus row is odd: u 0.3, v 0.1 gives 1 + 0, dark.
    bool dark = (int(u * 4) + int(v * 4)) % 2;
    return dark ? Color4B{255, 140, 0, 255} : Color4B{255, 230, 80, 255};
}

Color4B ball(float u, float v) {
    // Distance from the centre, scaled so that 1 is the circle touching the picture's edges; the
    // corners lie beyond it and stay transparent.
    float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
    if (d > 1) return {0, 0, 0, 0};
    uint8_t shade = uint8_t(255 - 120 * d);
    return {uint8_t(40 * shade / 255), uint8_t(120 * shade / 255), shade, 255};
}

Color4B brush(float u, float v) {
    float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
    // Alpha is full up to a third of the radius and then falls evenly to 0 at the rim, which gives
    // strokes a soft edge.
    return {230, 40, 120, uint8_t(std::clamp(1.5f - 1.5f * d, 0.0f, 1.0f) * 255)};
}

Color4B star(float u, float v) {
    float dx = u - 0.5f, dy = v - 0.5f;
    float r = std::hypot(dx, dy) * 2, a = std::atan2(dy, dx);
    // The radius allowed at each angle swings between 0.2 and 1.0, and cos(5a) peaks five times in
    // a turn, so five petals come out.
    float edge = 0.6f + 0.4f * std::cos(5 * a);
    return r <= edge ? Color4B{250, 250, 250, 255} : Color4B{0, 0, 0, 0};
}

}  // namespace

bool DemoApp::applicationDidFinishLaunching() {
    Director* d = Director::getInstance();
    d->setDesignResolutionSize(kDesignW, kDesignH, ResolutionPolicy::NoBorder);
    d->runWithScene(DemoLayer::scene());
    return true;
}

void DemoApp::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    AudioEngine::instance().pauseBackgroundMusic();
}

void DemoApp::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    AudioEngine::instance().resumeBackgroundMusic();
}

std::unique_ptr<Application> makeDemoApp() { return std::make_unique<DemoApp>(); }

Scene* DemoLayer::scene() {
    Scene* s = Scene::create();
    if (DemoLayer* layer = DemoLayer::create()) s->addChild(layer);
    return s;
}

bool DemoLayer::init() {
    if (!Layer::init()) return false;
    addChild(LayerColor::create(Color4B{110, 190, 240, 255}, kDesignW, kDesignH), -1);

    m_canvas = RenderTexture::create(int(kDesignW), int(kDesignH));
    if (m_canvas) {
        m_canvas->setPosition(kDesignW / 2, kDesignH / 2);
        // Starts transparent, so the background shows through wherever nothing is painted.
        m_canvas->clear(0, 0, 0, 0);
        addChild(m_canvas, 0, kTagCanvas);
    }
    for (int i = 0; i < 5; ++i) {
        Sprite* tile = Sprite::createWithTexture(generated("demo:checker", 64, checker));
        tile->setPosition(120 + i * 180, 80);
        tile->setRotation(float(i * 15));
        addChild(tile, 1);
    }
    // A car from the pack when it is there.
    if (FileUtils::instance().isFileExist("che1.png"))
        if (Sprite* car = Sprite::create("che1.png")) {
            car->setPosition(kDesignW / 2, kDesignH / 2);
            // Aims at 420 points wide but enlarges at most 2.5 times: a 600 wide picture gets 0.7,
            // a 100 wide one 2.5. The inner max avoids dividing by a zero width.
            float fit = std::min(2.5f, 420 / std::max(1.0f, car->getContentSize().width));
            car->setScale(fit);
            addChild(car, 1, kTagCar);
        }
    m_ball = Sprite::createWithTexture(generated("demo:ball", 64, ball));
    m_ball->setPosition(160, 480);
    addChild(m_ball, 2, kTagBall);
    m_spinner = Sprite::createWithTexture(generated("demo:star", 128, star));
    m_spinner->setPosition(800, 480);
    m_spinner->setColor(Color3B{255, 220, 0});
    addChild(m_spinner, 2, kTagSpinner);
    // The brush is never added to the layer, as paint draws it by hand; its RefPtr is what keeps
    // it alive after this frame.
    m_brush = Sprite::createWithTexture(generated("demo:brush", 32, brush));

    setTouchMode(TouchMode::OneByOne);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    setAccelerometerEnabled(true);
    scheduleUpdate();
    return true;
}

void DemoLayer::paint(Vec2 from, Vec2 to) {
    if (!m_canvas || !m_brush) return;
    // Stamps a few points apart, so a fast stroke stays a line.
    const Vec2 d = to - from;
    // One stamp for about every 4 points: a 20 point move makes 5. A move of no length still makes
    // one, which is how touchBegan leaves a dot.
    const int stamps = std::max(1, int(std::hypot(d.x, d.y) / 4));
    m_canvas->begin();
    // Starts at 1 because the point at from was already stamped by the touch's previous event; the
    // last stamp lands exactly on to.
    for (int i = 1; i <= stamps; ++i) {
        m_brush->setPosition(from + d * (float(i) / stamps));
        m_brush->visit();
    }
    m_canvas->end();
}

bool DemoLayer::touchBegan(Touch* touch, Event*) {
    Vec2 p = touch->getLocation();
    paint(p, p);
    return true;
}

void DemoLayer::touchMoved(Touch* touch, Event*) { paint(touch->getPreviousLocation(), touch->getLocation()); }

void DemoLayer::update(float dt) {
    // fmod keeps the angle within one turn, so it does not grow and lose precision in a long run.
    if (m_spinner) m_spinner->setRotation(std::fmod(m_spinner->getRotation() + m_spin * dt, 360.0f));
    if (m_ball) {
        Vec2 p = m_ball->getPosition() + m_ballVelocity * dt;
        // The margin of 32 is half the ball's 64 pixel picture, so the ball stops with its edge at
        // the design's border.
        p.x = std::clamp(p.x, 32.0f, kDesignW - 32);
        p.y = std::clamp(p.y, 32.0f, kDesignH - 32);
        m_ball->setPosition(p);
    }
}

void DemoLayer::keyBackClicked() {
    if (m_canvas) m_canvas->clear(0, 0, 0, 0);
}

void DemoLayer::keyMenuClicked() { m_spin = -m_spin; }

void DemoLayer::didAccelerate(const Acceleration& a) {
    // Tilt sets the speed itself rather than adding to it: 0.5 gives 200 points a second, and
    // holding the device level stops the ball.
    m_ballVelocity = Vec2(float(a.x * 400), float(a.y * 400));
}

}  // namespace carcare
