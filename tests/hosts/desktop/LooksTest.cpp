// The driver's looks at a screen by its pixels: a node drawn alone against the screen, covered
// and overlapping controls, reach above the bottom band, and fingers kept out of that band.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "hosts/desktop/driver/Driver.h"
#include "hosts/desktop/driver/Looks.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A w × h opaque picture of one colour.
std::string writePicture(const fs::path& dir, const std::string& name, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
    Image image;
    image.initWithRawData(w, h, std::move(px));
    const fs::path path = dir / name;
    image.saveToPng(path.string(), true);
    return path.string();
}

class LooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(testing::TempDir()) / ("carcare_looks_" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        m_button = writePicture(m_dir, "button.png", 40, 40, 200, 40, 40);
        m_cloud = writePicture(m_dir, "cloud.png", 30, 30, 250, 250, 250);
        carcare::DriverOptions o;
        o.width = 240;
        o.height = 160;
        o.fingerBand = 0.1f;
        o.surfaceCreated = [this](int w, int h) {
            Director* d = Director::getInstance();
            d->setFrameSize(Size(float(w), float(h)));
            d->setDesignResolutionSize(240, 160, ResolutionPolicy::NoBorder);
            d->runWithScene(build());
        };
        m_driver = std::make_unique<carcare::Driver>(o);
        ASSERT_TRUE(m_driver->start());
        m_driver->step(1);
    }
    void TearDown() override {
        m_driver.reset();
        fs::remove_all(m_dir);
    }

    Scene* build() {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create({20, 60, 120, 255}));
        auto add = [&](Vec2 at) {
            MenuItem* item = MenuItemImage::create(m_button, m_button, [this](Ref*) { ++m_taps; });
            item->setPosition(at);
            m_items.push_back(item);
            return item;
        };
        // Clear of each other; two sharing a 10 × 40 strip; one half in the bottom band; one
        // under a cloud drawn after it.
        Menu* menu = Menu::createWithItems({add({30, 120}), add({100, 120}), add({130, 120}), add({200, 20}),
                                            add({200, 90})});
        menu->setPosition(0, 0);
        scene->addChild(menu, 1);
        m_cloudSprite = Sprite::create(m_cloud);
        m_cloudSprite->setPosition(215, 90);  // over the button's right half and beyond
        scene->addChild(m_cloudSprite, 2);
        return scene;
    }

    Node* root() const { return Director::getInstance()->getRunningScene(); }
    Rect window() const { return m_driver->windowInPoints(); }

    fs::path m_dir;
    std::string m_button, m_cloud;
    std::unique_ptr<carcare::Driver> m_driver;
    std::vector<MenuItem*> m_items;
    Sprite* m_cloudSprite = nullptr;
    int m_taps = 0;
};

TEST_F(LooksTest, ANodeShowsAsItIsDrawnAloneUnlessSomethingLiesOverIt) {
    const carcare::Picture screen = carcare::drawInWindow(root(), window());
    const carcare::Shown clear = carcare::shownPixels(root(), screen, m_items[0]);
    EXPECT_EQ(clear.own, 40 * 40);
    EXPECT_EQ(clear.seen, clear.own);
    // A 30 × 30 cloud over 20 × 30 of a 40 × 40 button.
    const carcare::Shown covered = carcare::shownPixels(root(), screen, m_items[4]);
    EXPECT_EQ(covered.own - covered.seen, 20 * 30);
    // Hidden nodes are left out of both pictures.
    const carcare::Picture bare = carcare::drawInWindow(root(), window(), nullptr, {m_cloudSprite});
    EXPECT_EQ(carcare::shownPixels(root(), bare, m_items[4], {m_cloudSprite}).fraction(), 1.0f);
    EXPECT_TRUE(m_cloudSprite->isVisible()) << "shown again afterwards";
    // What lies beyond the window's edge is counted apart.
    m_items[0]->setPosition(0, 120);
    const carcare::Shown cut = carcare::shownPixels(root(), carcare::drawInWindow(root(), window()), m_items[0]);
    EXPECT_EQ(cut.outside, 20 * 40);
    EXPECT_EQ(cut.own, 20 * 40);
}

TEST_F(LooksTest, ControlsThatOverlapLieUnderAPieceOrBelowTheBandAreNamed) {
    const std::vector<carcare::ControlFault> overlaps = carcare::overlappingControls(root());
    ASSERT_EQ(overlaps.size(), 1u);
    EXPECT_EQ(overlaps[0].node, m_items[1]);
    EXPECT_NE(overlaps[0].problem.find("overlaps by 400 square points"), std::string::npos) << overlaps[0].problem;

    const std::vector<carcare::ControlFault> covered =
        carcare::coveredControls(root(), carcare::drawInWindow(root(), window()));
    ASSERT_EQ(covered.size(), 1u);
    EXPECT_EQ(covered[0].node, m_items[4]);
    // A piece drawn wholly inside a control's box is its own (an icon on a button).
    m_cloudSprite->setPosition(200, 90);
    EXPECT_TRUE(carcare::coveredControls(root(), carcare::drawInWindow(root(), window())).empty());

    // The bottom tenth is 16 points: the button reaching from 0 to 40 has 24 above it.
    const std::vector<carcare::ControlFault> low = carcare::unreachableControls(root(), window(), 0.1f, 40);
    ASSERT_EQ(low.size(), 1u);
    EXPECT_EQ(low[0].node, m_items[3]);
    EXPECT_TRUE(carcare::unreachableControls(root(), window(), 0.1f, 24).empty());
}

// A panel over the screen: its buttons are held against the screen's that show beside it, not
// against those its opaque sheet hides, and the screen's own pairs are left to the screen's look.
TEST_F(LooksTest, APanelsButtonOverAScreenButtonStillInSightIsNamed) {
    Layer* panel = Layer::create();
    Sprite* sheet = Sprite::create(m_cloud);
    sheet->setPosition(30, 120);
    sheet->setScale(1.5f);  // 45 x 45 over the 40 x 40 button
    panel->addChild(sheet);
    MenuItem* onSheet = MenuItemImage::create(m_button, m_button, [](Ref*) {});
    onSheet->setPosition(45, 120);
    MenuItem* beside = MenuItemImage::create(m_button, m_button, [](Ref*) {});
    beside->setPosition(215, 20);  // 25 x 40 over the low button, whose rest shows
    Menu* menu = Menu::createWithItems({onSheet, beside});
    menu->setPosition(0, 0);
    panel->addChild(menu);
    root()->addChild(panel, 3);
    m_driver->step(1);
    const std::vector<carcare::ControlFault> overlaps = carcare::overlappingControls(root(), 4, panel);
    ASSERT_EQ(overlaps.size(), 1u);
    EXPECT_EQ(overlaps[0].node, m_items[3]);
    EXPECT_NE(overlaps[0].problem.find("overlaps by 1000 square points"), std::string::npos) << overlaps[0].problem;
}

TEST_F(LooksTest, FingersAimedIntoTheBottomBandLandOnItsTopEdge) {
    EXPECT_EQ(m_driver->fingerArea().minY(), 16);
    // The low button's lower half is in the band; a tap aimed there lands at 16, on the button.
    m_driver->tap({200, 5});
    m_driver->step(1);
    EXPECT_EQ(m_taps, 1);
    EXPECT_EQ(m_driver->fingersHeldAboveBand(), 2) << "its down and its up";
    m_driver->tap({30, 120});
    m_driver->step(1);
    EXPECT_EQ(m_taps, 2);
    EXPECT_EQ(m_driver->fingersHeldAboveBand(), 2);
}

}  // namespace
