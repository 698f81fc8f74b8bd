#pragma once
// The engine demo that the carcare program shows until the game is linked in: a colour
// background, generated and packed pictures, a canvas the finger paints on, a spinning sprite.
#include <memory>

#include "engine/platform/Application.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace carcare {

class DemoApp : public engine::Application {
public:
    // Design size 960 × 640 on whatever frame the director has.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop and pauses sound, as the game does.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

// The application the driver launches when no game hook is given.
std::unique_ptr<engine::Application> makeDemoApp();

class DemoLayer : public engine::Layer {
public:
    static DemoLayer* create() { return engine::makeAutoreleased<DemoLayer>(); }
    // A scene holding one demo layer.
    static engine::Scene* scene();
    bool init() override;

    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void update(float dt) override;
    // Back clears the canvas; menu reverses the spinner.
    void keyBackClicked() override;
    void keyMenuClicked() override;
    // Tilt rolls the ball.
    void didAccelerate(const engine::Acceleration& a) override;

    engine::RenderTexture* canvas() const { return m_canvas; }
    engine::Sprite* spinner() const { return m_spinner; }

private:
    void paint(engine::Vec2 from, engine::Vec2 to);

    engine::RenderTexture* m_canvas = nullptr;  // children, held by the tree
    engine::Sprite* m_spinner = nullptr;
    engine::Sprite* m_ball = nullptr;
    engine::RefPtr<engine::Sprite> m_brush;
    float m_spin = 90;
    engine::Vec2 m_ballVelocity;
};

}  // namespace carcare
