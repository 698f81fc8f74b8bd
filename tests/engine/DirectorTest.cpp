/*
 * Drives the Director frame by frame and compares what scenes, layers and queued work report with
 * the order they should report it in. Scenes append their enter, exit, cleanup and destruction to
 * the one log the fixture owns, so comparing that vector checks both what happened and in which
 * order. A scene change is a request until a frame runs, so the tests alternate a request, some
 * frames and a check. The key and accelerometer tests hand events straight to the dispatchers once
 * their layers are on a running scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "EngineTest.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"

using namespace engine;

namespace {

class DirectorTest : public testsupport::EngineTest {
protected:
    // Outlives the scenes, which still report while the director is torn down.
    std::vector<std::string> log;
};

// Writes its life into a log it doesn't own. create() sets the pointer before handing the scene
// out, because the callbacks use it without a null check.
struct Watched : Scene {
    static Watched* create(std::vector<std::string>* log, std::string name) {
        auto* s = makeAutoreleased<Watched>();
        s->events = log;
        s->name = std::move(name);
        return s;
    }
    // Logs before the base class runs, while onExit logs after it, so the two entries bracket
    // whatever the base class does in between.
    void onEnter() override { events->push_back(name + ".enter"); Scene::onEnter(); }
    void onExit() override { Scene::onExit(); events->push_back(name + ".exit"); }
    void cleanup() override { events->push_back(name + ".cleanup"); Scene::cleanup(); }
    std::vector<std::string>* events = nullptr;
    std::string name;
};

TEST_F(DirectorTest, SceneChangesTakeEffectAtTheNextFrame) {
    Director* d = Director::getInstance();
    d->runWithScene(Watched::create(&log, "a"));
    // Even the first scene waits for a frame: until then nothing is running.
    EXPECT_EQ(d->getRunningScene(), nullptr);
    runFrames(1);
    Scene* b = Watched::create(&log, "b");
    d->replaceScene(b);
    EXPECT_NE(d->getRunningScene(), b) << "not before the next frame";
    runFrames(1);
    EXPECT_EQ(d->getRunningScene(), b);
    // A plain replacement finishes with the old scene, cleanup included, before the new one
    // enters.
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.exit", "a.cleanup", "b.enter"}));
}

TEST_F(DirectorTest, APushedOverSceneOnlyLeavesAndComesBackOnPop) {
    Director* d = Director::getInstance();
    Scene* base = Watched::create(&log, "base");
    d->runWithScene(base);
    runFrames(1);
    d->pushScene(Watched::create(&log, "top"));
    runFrames(1);
    EXPECT_EQ(d->sceneStackDepth(), 2u);
    d->popScene();
    runFrames(1);
    EXPECT_EQ(d->getRunningScene(), base);
    // The covered scene gets an exit but no cleanup, so it can enter a second time. The popped one
    // is finished for good: exit, then cleanup, and after that the base enters again.
    EXPECT_EQ(log, (std::vector<std::string>{"base.enter", "base.exit", "top.enter", "top.exit", "top.cleanup",
                                             "base.enter"}));
}

// Counts the touches it is offered, and claims each by returning true.
struct Tapped : Layer {
    bool init() override {
        Layer::init();
        setTouchEnabled(true);
        setTouchMode(TouchMode::OneByOne);
        return true;
    }
    bool touchBegan(Touch*, Event*) override { ++began; return true; }
    int began = 0;
};

TEST_F(DirectorTest, ATransitionBlocksTouchesAndHandsOverToTheIncomingScene) {
    Director* d = Director::getInstance();
    d->runWithScene(Watched::create(&log, "old"));
    runFrames(1);
    Scene* next = Watched::create(&log, "new");
    auto* layer = makeAutoreleased<Tapped>();
    next->addChild(layer);
    d->replaceScene(TransitionFade::create(0.3f, next));
    // Enough frames to put the transition on stage, but well short of its 0.3 seconds, so the tap
    // falls in the middle of the fade.
    runFrames(2);
    tap(Vec2(100, 100));
    EXPECT_EQ(layer->began, 0) << "touches are blocked while the transition runs";
    runFrames(20);
    EXPECT_EQ(d->getRunningScene(), next);
    tap(Vec2(100, 100));
    EXPECT_EQ(layer->began, 1);
    // Unlike a plain replacement, a fade given a ready scene has both on stage for a while: the
    // new one enters before the old one exits.
    EXPECT_EQ(log, (std::vector<std::string>{"old.enter", "new.enter", "old.exit", "old.cleanup"}));
}

// Says when it is destroyed: a scene left in a fade's dark middle must be gone before the next
// one is made.
struct Mortal : Watched {
    // Hides Watched::create, which would make a plain Watched whose destruction goes unlogged.
    static Mortal* create(std::vector<std::string>* log, std::string name) {
        auto* s = makeAutoreleased<Mortal>();
        s->events = log;
        s->name = std::move(name);
        return s;
    }
    // The name and log pointer belong to the base class, which is destroyed after this body, so
    // both can still be used here.
    ~Mortal() override { events->push_back(name + ".gone"); }
};

TEST_F(DirectorTest, AFadeThatMakesItsSceneInTheDarkLetsTheOldOneGoFirst) {
    Director* d = Director::getInstance();
    d->runWithScene(Mortal::create(&log, "old"));
    runFrames(1);
    Scene* made = nullptr;
    // The lambda holds references to locals. That works because it is called during runFrames
    // below, while this test is still on the stack.
    d->replaceScene(TransitionFade::create(0.3f, [&]() -> Scene* {
        log.push_back("make");
        made = Watched::create(&log, "new");
        return made;
    }));
    runFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"old.enter"})) << "the old scene shows until the dark";
    runFrames(30);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(d->getRunningScene(), made);
    // "old.gone" before "make" is the point: the last reference to the old scene is dropped before
    // the new one is built, so the two never exist together.
    EXPECT_EQ(log, (std::vector<std::string>{"old.enter", "old.exit", "old.cleanup", "old.gone", "make", "new.enter"}));
}

TEST_F(DirectorTest, AFadeWhoseSceneCannotBeMadeEndsOnAnEmptySceneNotTheOldOne) {
    Director* d = Director::getInstance();
    d->runWithScene(Mortal::create(&log, "old"));
    runFrames(1);
    d->replaceScene(TransitionFade::create(0.3f, []() -> Scene* { return nullptr; }));
    runFrames(30);
    Scene* running = d->getRunningScene();
    ASSERT_NE(running, nullptr);
    // The null cast shows that the running scene is not the transition itself, left on stage for
    // want of a successor.
    EXPECT_EQ(dynamic_cast<TransitionScene*>(running), nullptr) << "the fade ended";
    EXPECT_TRUE(running->getChildren().empty());
    EXPECT_EQ(log, (std::vector<std::string>{"old.enter", "old.exit", "old.cleanup", "old.gone"}));
}

// Covers the three places a scene can be at once: under another on the stack, running (the
// transition), and held inside the transition.
TEST_F(DirectorTest, EverySceneCoversANewDesignSizeWhenLaidOutAgain) {
    Director* d = Director::getInstance();
    Scene* under = Watched::create(&log, "under");
    d->runWithScene(under);
    runFrames(1);
    Scene* top = Watched::create(&log, "top");
    d->pushScene(top);
    runFrames(1);
    Scene* next = Watched::create(&log, "next");
    d->replaceScene(TransitionFade::create(0.3f, next));
    runFrames(1);
    Scene* transition = d->getRunningScene();
    // The children are laid out for the size their scene has by then.
    Size seen;
    // Records the size at the moment the handler runs. It ends up as 216 high only if the scene
    // was resized before its handler was called.
    next->setLayoutHandler([&] { seen = next->getContentSize(); });
    // 800/480 and 360/216 are both 5/3, so the window and the design size have the same shape and
    // NoBorder has nothing to crop.
    d->setFrameSize(Size(800, 360));
    d->setDesignResolutionSize(480, 216, ResolutionPolicy::NoBorder);
    d->layoutScenesAgain();
    for (Scene* s : {under, transition, next}) {
        EXPECT_FLOAT_EQ(s->getContentSize().width, 480);
        EXPECT_FLOAT_EQ(s->getContentSize().height, 216);
    }
    EXPECT_FLOAT_EQ(seen.height, 216);
}

TEST_F(DirectorTest, WorkQueuedFromAnotherThreadRunsOnTheNextFrame) {
    int ran = 0;
    std::thread worker([&] {
        // The counter can be a plain int: the closures add to it during runFrames on the test's
        // own thread, after the worker has been joined.
        for (int i = 0; i < 100; ++i) Director::getInstance()->runOnGLThread([&] { ++ran; });
    });
    worker.join();
    EXPECT_EQ(ran, 0);
    runFrames(1);
    EXPECT_EQ(ran, 100);
}

// Logs each key under its own name, and lets a test act in the middle of a dispatch through
// onBack.
struct Keys : Layer {
    static Keys* create(std::vector<std::string>* log, std::string name) {
        auto* k = makeAutoreleased<Keys>();
        k->events = log;
        k->name = std::move(name);
        k->setKeypadEnabled(true);
        return k;
    }
    void keyBackClicked() override {
        events->push_back(name + ".back");
        // Calling an empty std::function throws, and layers without a handler are the usual case
        // here.
        if (onBack) onBack();
    }
    void keyMenuClicked() override { events->push_back(name + ".menu"); }
    std::vector<std::string>* events = nullptr;
    std::string name;
    std::function<void()> onBack;
};

TEST_F(DirectorTest, KeysReachEveryKeypadLayerOnStageOnly) {
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    Keys* a = Keys::create(&log, "a");
    Keys* b = Keys::create(&log, "b");
    // Belongs to no scene, so this reference is what keeps it alive. It has the keypad enabled and
    // must still hear nothing.
    RefPtr<Keys> offStage = Keys::create(&log, "off");
    scene->addChild(a);
    scene->addChild(b);
    d->runWithScene(scene);
    runFrames(1);
    // A layer taken off the stage by another's key handler gets no more keys, not even this one.
    a->onBack = [&] { b->removeFromParentAndCleanup(true); };
    d->getKeypadDispatcher()->dispatchKey(KeypadKey::Back);
    d->getKeypadDispatcher()->dispatchKey(KeypadKey::Menu);
    // Back reaches a first, whose handler removes b before b's turn, so there is no "b.back". Menu
    // then finds a alone.
    EXPECT_EQ(log, (std::vector<std::string>{"a.back", "a.menu"}));
}

TEST_F(DirectorTest, TheAccelerometerHasOneListenerTheLastLayerThatAskedForIt) {
    struct Tilt : Layer {
        void didAccelerate(const Acceleration& a) override { last = a.x; }
        double last = 0;
    };
    Scene* scene = Scene::create();
    auto* first = makeAutoreleased<Tilt>();
    auto* second = makeAutoreleased<Tilt>();
    scene->addChild(first);
    scene->addChild(second);
    Director::getInstance()->runWithScene(scene);
    runFrames(1);
    first->setAccelerometerEnabled(true);
    // Takes the listener's place from the first layer, which therefore still reads 0 after the
    // dispatch.
    second->setAccelerometerEnabled(true);
    Director::getInstance()->getAccelerometer()->dispatch({0.5, 0, -1, 0});
    EXPECT_EQ(first->last, 0);
    EXPECT_EQ(second->last, 0.5);
    second->removeFromParentAndCleanup(true);
    // Removing the listening layer clears the delegate, so no pointer to it remains, and the
    // earlier listener is not put back.
    EXPECT_EQ(Director::getInstance()->getAccelerometer()->getDelegate(), nullptr);
}

}  // namespace
