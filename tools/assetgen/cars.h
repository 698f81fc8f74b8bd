// The twenty cars: body, mask and paint pictures, carousel pictures, wheels and tyre dirt.
#pragma once

#include "canvas.h"

namespace assetgen {

// Car pictures share one frame so the wheel table lines up for every car.
inline constexpr int kCarW = 400;
inline constexpr int kCarH = 150;
inline constexpr int kWheelSize = 50;

// Wheel K (0-based) of car n: centre in picture pixels (y down) and scale; x < 0 means no wheel.
struct WheelPos {
    double x, y, scale;
};
// X numbers of the wheel table (960-wide layout numbers); 0 marks a two-axle car.
inline constexpr int kWheelX[21][3] = {
    {0, 0, 0},       {96, 582, 0},    {85, 625, 198},  {176, 627, 0},   {169, 579, 0},
    {148, 598, 0},   {132, 550, 0},   {131, 606, 0},   {149, 662, 0},   {189, 562, 0},
    {57, 622, 220},  {145, 662, 0},   {113, 594, 0},   {98, 605, 275},  {111, 647, 288},
    {170, 654, 0},   {126, 611, 0},   {141, 526, 0},   {227, 613, 0},   {206, 624, 0},
    {257, 608, 0},
};

// Wheel K (0-based) of car n, placed by the wheel table.
inline WheelPos carWheel(int n, int k) {
    const int* xs = kWheelX[n];
    bool three = xs[2] != 0;
    if (k == 2 && !three) return {-1, -1, 0};
    double X = xs[k];
    double scale = 1.0;
    if (n == 2 && k != 1) scale = 0.77;
    if (n == 20 && k == 0) scale = 2.0;
    // Engine y is up from the picture bottom: centre at height/2 + 1.
    return {0.5 * X + kWheelSize / 2.0, kCarH - (kWheelSize / 2.0 + 1), scale};
}

// Draws wheel style n (1..20) centred at (cx, cy) with radius r.
void drawWheel(cairo_t* cr, int style, double cx, double cy, double r);
// The whole car n (paint, body, wheels) into cr at its own frame.
void drawCarComposite(cairo_t* cr, int n);

void addCarJobs(Jobs& jobs);

}  // namespace assetgen
