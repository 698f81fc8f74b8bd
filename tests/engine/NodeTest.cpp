/*
 * Tests the scene graph from single transforms up to whole scenes: point conversion between node,
 * parent and world space, order among siblings, enter and exit order, timers, and the release of
 * objects. The transform and ordering tests work on loose nodes, while the lifecycle and timer
 * tests run a scene through the Director and step frames, since those callbacks depend on being on
 * stage. A small node subclass records callbacks and ticks for them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

class NodeTest : public testsupport::EngineTest {};

void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

Node* box(float w, float h, Vec2 anchor, Vec2 pos) {
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    n->setAnchorPoint(anchor);
    n->setPosition(pos);
    return n;
}

// Each case places a 100 x 40 box at (100, 100) and maps one local point. With a centre anchor and
// scales 2 and 3, local (0, 0) lies (-50, -20) from the anchor, which scales to (-100, -60) and
// lands at (0, 40).
TEST_F(NodeTest, ConversionsFollowAnchorRotationAndScale) {
    struct Case {
        const char* name;
        Vec2 anchor;
        float rotation, scaleX, scaleY;
        Vec2 local, expectedInParent;
    } cases[] = {
        {"anchor centre", {0.5f, 0.5f}, 0, 1, 1, {0, 0}, {50, 80}},
        {"anchor origin", {0, 0}, 0, 1, 1, {0, 0}, {100, 100}},
        {"scale about anchor", {0.5f, 0.5f}, 0, 2, 3, {0, 0}, {0, 40}},
        // Clockwise positive: the local +x axis turns to -y.
        {"rotate 90 clockwise", {0, 0}, 90, 1, 1, {10, 0}, {100, 90}},
        {"rotate about anchor", {0.5f, 0.5f}, 180, 1, 1, {100, 40}, {50, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = box(100, 40, c.anchor, Vec2(100, 100));
        n->setRotation(c.rotation);
        n->setScaleX(c.scaleX);
        n->setScaleY(c.scaleY);
        expectNear(n->nodeToParentTransform().apply(c.local), c.expectedInParent);
        // The inverse must bring the same point back. The box has no parent, so world space and
        // parent space coincide here.
        expectNear(n->convertToNodeSpace(c.expectedInParent), c.local);
    }
}

TEST_F(NodeTest, LayersIgnoreTheAnchorForPositionButScaleAboutIt) {
    Layer* layer = Layer::create();  // 480 x 320, anchor centre
    layer->setPosition(10, 20);
    expectNear(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(10, 20));
    layer->setScale(0.5f);
    // Scaling about the centre (240, 160) moves the lower-left corner inwards.
    expectNear(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(10 + 120, 20 + 80));
}

TEST_F(NodeTest, NestedScalingAndWorldConversionsCompose) {
    Node* parent = box(0, 0, {0, 0}, Vec2(50, 50));
    parent->setScale(2);
    Node* child = box(10, 10, {0, 0}, Vec2(5, 5));
    child->setScale(3);
    parent->addChild(child);
    // The child's scale applies before its offset and the parent's scale after it: local 1 becomes
    // 3, then 8, then 16, then 66.
    expectNear(child->convertToWorldSpace(Vec2(1, 1)), Vec2(50 + 2 * (5 + 3), 50 + 2 * (5 + 3)));
    expectNear(child->convertToNodeSpace(Vec2(66, 66)), Vec2(1, 1));
    // The bounding box is in the parent's space: 10 * 3 wide starting at x = 5, without the
    // parent's own scale of 2.
    Rect bb = child->boundingBox();
    EXPECT_FLOAT_EQ(bb.size.width, 30);
    EXPECT_FLOAT_EQ(bb.origin.x, 5);
}

TEST_F(NodeTest, ChildrenDrawByZThenArrival) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    parent->addChild(d, -1);
    std::vector<Node*> expected{d, b, a, c};
    EXPECT_EQ(parent->getChildren(), expected);
    parent->reorderChild(a, 1);  // same z again: now after c
    expected = {d, b, c, a};
    EXPECT_EQ(parent->getChildren(), expected);
}

// Node that appends its callbacks to a log owned by the test, which must outlive it, and counts
// timer ticks. With a null log it only counts.
struct Recorder : Node {
    static Recorder* create(std::vector<std::string>* log, std::string name) {
        auto* r = makeAutoreleased<Recorder>();
        r->m_events = log;
        r->m_name = std::move(name);
        return r;
    }
    // Noted before the base call, which passes the event on to the children, so a parent's entry
    // precedes theirs. onExit notes after the base call and therefore lands behind its children.
    void onEnter() override { note(".enter"); Node::onEnter(); }
    void onExit() override { Node::onExit(); note(".exit"); }
    void cleanup() override { note(".cleanup"); Node::cleanup(); }
    void note(const char* what) { if (m_events) m_events->push_back(m_name + what); }
    void tick(float) { ++ticks; }
    std::vector<std::string>* m_events = nullptr;
    std::string m_name;
    int ticks = 0;
};

TEST_F(NodeTest, LifecycleRunsParentFirstOnEnterAndChildFirstOnExit) {
    std::vector<std::string> events;
    Scene* scene = Scene::create();
    Recorder* parent = Recorder::create(&events, "parent");
    parent->addChild(Recorder::create(&events, "child"));
    scene->addChild(parent);
    Director::getInstance()->runWithScene(scene);
    runFrames(1);
    // Exits must run through the whole subtree before the first cleanup, and cleanup goes parent
    // first again.
    parent->removeFromParentAndCleanup(true);
    std::vector<std::string> expected{"parent.enter", "child.enter", "child.exit", "parent.exit", "parent.cleanup",
                                      "child.cleanup"};
    EXPECT_EQ(events, expected);
}

TEST_F(NodeTest, TimersFireAtTheirIntervalOnceAndOnlyOnStage) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    runFrames(1);
    Recorder* every = Recorder::create(nullptr, "");
    Recorder* interval = Recorder::create(nullptr, "");
    Recorder* once = Recorder::create(nullptr, "");
    Recorder* offStage = Recorder::create(nullptr, "");
    // This node has no parent to hold it during the first 60 frames, so the test keeps its own
    // reference and gives it back at the end.
    offStage->retain();
    for (Recorder* r : {every, interval, once}) scene->addChild(r);
    every->schedule(&Recorder::tick, 0);
    interval->schedule(&Recorder::tick, 0.5f);
    interval->schedule(&Recorder::tick, 0.25f);  // re-scheduling keeps one timer, new interval
    once->scheduleOnce(&Recorder::tick, 0.1f);
    offStage->schedule(&Recorder::tick, 0);
    runFrames(60);
    EXPECT_EQ(every->ticks, 60);
    // Sixty frames cover about one second, so an interval of 0.25 s gives four ticks; the earlier
    // 0.5 s would have given two.
    EXPECT_EQ(interval->ticks, 4);
    EXPECT_EQ(once->ticks, 1);
    EXPECT_EQ(offStage->ticks, 0) << "timers of a node off stage are paused";
    scene->addChild(offStage);
    runFrames(3);
    EXPECT_EQ(offStage->ticks, 3);
    // The one-shot timer is gone after firing, which leaves those of every, interval and offStage.
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 3u);
    offStage->release();
}

TEST_F(NodeTest, RemovingASiblingFromATimerIsSafe) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // Held by the test because the kill timer runs in every frame and still calls the victim after
    // the scene has let go of it.
    RefPtr<Node> victim = Node::create();
    Node* killer = Node::create();
    scene->addChild(killer);
    scene->addChild(victim);
    int victimTicks = 0;
    killer->schedule([&](float) { victim->removeFromParentAndCleanup(true); }, "kill", 0);
    victim->schedule([&](float) { ++victimTicks; }, "tick", 0);
    runFrames(3);
    // Zero needs both the killer's timer to run first and the removal to take effect within the
    // same frame, before the victim's turn.
    EXPECT_EQ(victimTicks, 0);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(NodeTest, LiveObjectCountReturnsAfterASceneIsReplaced) {
    Director* d = Director::getInstance();
    Scene* first = Scene::create();
    d->runWithScene(first);
    runFrames(1);
    // Baseline with one empty scene running. The test ends in that same state, so a node, timer or
    // scene still held from the second scene would raise the count.
    std::size_t before = Ref::liveObjectCount();
    Scene* second = Scene::create();
    for (int i = 0; i < 10; ++i) {
        Node* n = Node::create();
        n->schedule([](float) {}, "t", 0.1f);
        second->addChild(n);
    }
    d->replaceScene(second);
    runFrames(2);
    d->replaceScene(Scene::create());
    runFrames(2);
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

}  // namespace
