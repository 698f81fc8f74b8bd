// The doodle screen's plan at every window shape, with and without the banner's band: the car's
// box lies whole between the bar and the bottom edge, and the canvas reaches every point of the
// window below the bar, so a stroke can be drawn anywhere the child sees and is kept through a
// change of shape.
#include <gtest/gtest.h>

#include <string>

#include "game/draw/DoodleLayout.h"

using namespace VimbleDraw;

namespace {

// The showcase's stage and the decoration's car on it (body and wheels).
const engine::Size kBox(480, 320);
const engine::Rect kCar(40, 95, 400, 151);

struct Shape {
    const char* name;
    float height;  // 480 points wide
};
constexpr Shape kShapes[] = {{"4x3", 360}, {"3x2", 320}, {"16x10", 300}, {"16x9", 270}, {"19.5x9", 221.5f}, {"20x9", 216}};

TEST(DoodleLayoutTest, TheCarLiesClearOfTheBarAndTheCanvasCoversTheWindowBelowIt) {
    for (const float band : {50.0f, 0.0f}) {
        const engine::Size canvas = doodleCanvasSize(band, kBox, kCar);
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(shape.name) + (band > 0 ? " with the banner" : " without"));
            const engine::Size window(480, shape.height);
            const DoodlePlan plan = planDoodle(window, band, kBox, kCar);
            EXPECT_FLOAT_EQ(plan.barBottom + plan.barHeight + band, shape.height);
            EXPECT_GE(plan.barHeight, 48.5f) << "room for the bar's 44-point buttons";
            EXPECT_LE(plan.boardScale, 1.0f);
            // A board point p lands at centre + (p - box centre) * scale.
            const auto onScreen = [&](float x, float y) {
                return engine::Vec2(plan.boardCentre.x + (x - kBox.width / 2) * plan.boardScale,
                                    plan.boardCentre.y + (y - kBox.height / 2) * plan.boardScale);
            };
            const engine::Vec2 low = onScreen(kCar.minX(), kCar.minY()), high = onScreen(kCar.maxX(), kCar.maxY());
            EXPECT_LE(high.y, plan.barBottom - kFocusMargin + 1e-3f) << "the roof under the bar";
            EXPECT_GE(low.y, kFocusMargin - 1e-3f) << "the wheels past the bottom edge";
            EXPECT_GE(low.x, 0.0f);
            EXPECT_LE(high.x, window.width);
            // The canvas is centred on the box; its corners on screen hold the window below the bar.
            const engine::Vec2 c0 = onScreen((kBox.width - canvas.width) / 2, (kBox.height - canvas.height) / 2);
            const engine::Vec2 c1 = onScreen((kBox.width + canvas.width) / 2, (kBox.height + canvas.height) / 2);
            EXPECT_LE(c0.x, 0.0f);
            EXPECT_LE(c0.y, 0.0f);
            EXPECT_GE(c1.x, window.width);
            EXPECT_GE(c1.y, plan.barBottom);
        }
    }
}

// A picture with nothing to keep in view stays at its size where it always stood: centred in
// the window below the bar's height.
TEST(DoodleLayoutTest, APictureWithoutAFocusKeepsItsPlace) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const DoodlePlan plan = planDoodle(engine::Size(480, shape.height), 50, kBox, engine::Rect());
        EXPECT_FLOAT_EQ(plan.boardScale, 1.0f);
        EXPECT_FLOAT_EQ(plan.boardCentre.x, 240);
        EXPECT_FLOAT_EQ(plan.boardCentre.y, (shape.height - plan.barHeight) / 2);
    }
    EXPECT_EQ(doodleCanvasSize(50, kBox, engine::Rect()), kBox);
}

}  // namespace
