#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ModalLayer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

class ModalLayerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_scene = runScene();
        // The scene's own button, registered first as a screen's are.
        m_scene->addChild(menuWith(Vec2(100, 100), &m_below));
    }

    static Sprite* box(int w, int h) {
        Image image;
        image.initWithRawData(w, h, std::vector<uint8_t>(std::size_t(w) * h * 4, 255));
        auto* texture = new Texture2D();
        texture->initWithImage(&image);
        texture->autorelease();
        return Sprite::createWithTexture(texture);
    }
    // A menu at the origin with one 40 × 30 item at p that counts its presses.
    static Menu* menuWith(Vec2 p, int* hits) {
        MenuItemSprite* it = MenuItemSprite::create(box(40, 30), box(40, 30), [hits](Ref*) { ++*hits; });
        it->setPosition(p);
        Menu* menu = Menu::createWithArray({it});
        menu->setPosition(0, 0);
        return menu;
    }
    // A modal layer over the scene with its own button at (300, 200).
    ModalLayer* openModal() {
        ModalLayer* modal = ModalLayer::create();
        modal->addChild(menuWith(Vec2(300, 200), &m_inside));
        m_scene->addChild(modal);
        return modal;
    }

    Scene* m_scene = nullptr;
    int m_below = 0, m_inside = 0;
};

TEST_F(ModalLayerTest, BlocksWhatIsBeneathAndLetsItsOwnContentWork) {
    ModalLayer* modal = openModal();
    EXPECT_TRUE(modal->isOpen());
    tap(Vec2(100, 100));
    tap(Vec2(20, 300));
    EXPECT_EQ(m_below, 0) << "the scene's button reacted under the modal layer";
    tap(Vec2(300, 200));
    EXPECT_EQ(m_inside, 1);
    modal->removeFromParentAndCleanup(true);
    tap(Vec2(100, 100));
    EXPECT_EQ(m_below, 1) << "still blocked after it went";
}

// Hidden (itself or by a parent), it neither blocks nor counts; closing, it blocks everything,
// its own content included, and no longer counts as open.
TEST_F(ModalLayerTest, OpenOnlyWhileShownAndNotClosing) {
    struct Case {
        const char* name;
        bool hideSelf, hideParent, closing;
        bool open;
        int below, inside;  // presses that get through
    };
    const Case cases[] = {
        {"shown", false, false, false, true, 0, 1},
        {"hidden", true, false, false, false, 1, 0},
        {"in a hidden parent", false, true, false, false, 1, 0},
        {"closing", false, false, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* holder = Node::create();
        m_scene->addChild(holder);
        ModalLayer* modal = ModalLayer::create();
        modal->addChild(menuWith(Vec2(300, 200), &m_inside));
        holder->addChild(modal);
        modal->setVisible(!c.hideSelf);
        holder->setVisible(!c.hideParent);
        if (c.closing) modal->beginClosing();
        m_below = m_inside = 0;
        runFrames(1);
        EXPECT_EQ(modal->isOpen(), c.open);
        EXPECT_EQ(ModalLayer::countOpen(m_scene), c.open ? 1 : 0);
        tap(Vec2(100, 100));
        tap(Vec2(300, 200));
        EXPECT_EQ(m_below, c.below);
        EXPECT_EQ(m_inside, c.inside);
        holder->removeFromParentAndCleanup(true);
        runFrames(1);
    }
}

}  // namespace
