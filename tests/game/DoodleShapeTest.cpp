// The doodle screen on short windows: the top bar comes down to the share of the screen it has on
// a 320-point screen, its buttons keep their size, and the child draws right up to its edge.
#include <gtest/gtest.h>

#include "LaunchFixture.h"
#include "ScreenProbe.h"
#include "engine/runtime/Director.h"
#include "engine/scene/RenderTexture.h"
#include "game/draw/DrawScene.h"

using engine::Vec2;

namespace {

struct Window {
    int width, height;
};

class DoodleShapeTest : public LaunchFixture, public ::testing::WithParamInterface<Window> {};

TEST_P(DoodleShapeTest, TheCanvasKeepsItsShareAndTheButtonsTheirSize) {
    launch(GetParam().width, GetParam().height, "doodle");
    m_driver->runSeconds(1);
    auto* draw = probe::onStage<VimbleDraw::DrawScene>();
    ASSERT_NE(draw, nullptr);
    const float height = engine::Director::getInstance()->getWinSize().height;
    VimbleDraw::DrawTopBar* bar = draw->getDrawTopBar();
    const float barBottom = bar->getPositionY();
    // 320 - 50 - 97 of 320 on the screen the layout was made for.
    EXPECT_GE(barBottom / height, 0.45f);
    EXPECT_FLOAT_EQ(barBottom, height - 50 - 97 * std::min(1.0f, height / 320));
    for (engine::Node* button : {static_cast<engine::Node*>(bar->getBackButton()),
                                 static_cast<engine::Node*>(bar->getPenButton())}) {
        const engine::Size size = button->getContentSize();
        EXPECT_GE(std::min(size.width, size.height) * button->getScale(), 44.0f);
        EXPECT_GE(probe::centre(button).y - size.height / 2, barBottom - 0.5f) << "inside the bar";
    }
    // A stroke close under the bar is drawn.
    m_driver->drag(Vec2(100, barBottom - 20), Vec2(300, barBottom - 20), 0.4);
    m_driver->runSeconds(0.2);
    engine::RenderTexture* canvas = draw->getDrawPenCanvas()->getRenderTexture();
    const std::vector<uint8_t> px = canvas->readPixels();
    const float d = float(canvas->getPixelsWide()) / draw->getDrawPenCanvas()->getContentSize().width;
    const std::size_t x = std::size_t(200 * d), y = std::size_t((barBottom - 20) * d);
    EXPECT_EQ(px[(y * std::size_t(canvas->getPixelsWide()) + x) * 4 + 3], 255);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DoodleShapeTest,
                         ::testing::Values(Window{480, 320}, Window{480, 270}, Window{480, 216}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
