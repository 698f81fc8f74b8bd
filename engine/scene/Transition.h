#pragma once
// Scene transitions. A transition is a scene that shows the outgoing and incoming scenes for its
// duration, blocks touches meanwhile, and then hands over to the incoming scene.
#include <functional>

#include "engine/core/Color.h"
#include "engine/scene/Scene.h"

namespace engine {

class LayerColor;

class TransitionScene : public Scene {
public:
    bool initWithDuration(float duration, Scene* incoming);
    // The incoming scene is made only once the outgoing one has left and let its pictures go
    // (see makeIncomingNow), so two stations' pictures never live side by side.
    using SceneMaker = std::function<Scene*()>;
    bool initWithMaker(float duration, SceneMaker make);
    Scene* getInScene() const { return m_inScene.get(); }
    Scene* getOutScene() const { return m_outScene.get(); }
    float getDuration() const { return m_duration; }

    void visit() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    // Both scenes it shows follow the window too.
    void layoutAgain() override;

protected:
    // Called once the effect is over: hand the stage to the incoming scene.
    void finish();
    virtual void startEffect() = 0;
    // With a maker: the outgoing scene leaves now (it must not be shown again) and the incoming
    // one is made and entered. A maker that makes nothing leaves an empty scene, and says so.
    void makeIncomingNow();
    // True when the incoming scene draws above the outgoing one.
    bool m_inSceneOnTop = true;
    RefPtr<Scene> m_inScene;
    RefPtr<Scene> m_outScene;
    float m_duration = 0;
    SceneMaker m_makeIncoming;
};

// The outgoing scene fades to a colour, then the incoming scene fades in from it. To black the
// shown scene is tinted (no layer over it), and the first frame of the second half is wholly
// black: the incoming scene draws itself there for its pictures' first fill (a backdrop's
// bake, render textures), but nothing of it reaches the window yet.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, Color3B color = colors::black);
    // The incoming scene made in the dark middle, after the outgoing one has gone.
    static TransitionFade* create(float duration, SceneMaker make, Color3B color = colors::black);
    using TransitionScene::init;
    bool init(float duration, Scene* scene, Color3B color);
    bool init(float duration, SceneMaker make, Color3B color);
    void visit() override;

protected:
    void startEffect() override;
    void update(float dt) override;

private:
    // Darkens the scene shown by cover (0..1): a tint, or the colour's layer over it.
    void cover(Scene* shown, float cover);

    Color3B m_fadeColor;
    RefPtr<LayerColor> m_layer;
    float m_elapsed = 0;
    bool m_arrived = false;   // the incoming scene has had its black frame
    bool m_byLayer = false;   // a layer darkens (another colour, or a draw no tint darkens)
    bool m_tinting = false;   // the last frame was darkened by a tint
};

// The incoming scene slides in from the right edge over the outgoing one.
class TransitionSlideInR : public TransitionScene {
public:
    static TransitionSlideInR* create(float duration, Scene* scene);
    using TransitionScene::init;
    bool init(float duration, Scene* scene) { return initWithDuration(duration, scene); }

protected:
    void startEffect() override;
    void update(float dt) override;

private:
    float m_elapsed = 0;
};

}  // namespace engine
