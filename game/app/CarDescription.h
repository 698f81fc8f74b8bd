#pragma once
// The car in plain words: which car it is and what the stations have done to it. The car node
// is built from it (game/scenes/CarNode.h); --station starts from one as play would leave it.

namespace CarWheels {
// X of wheels 1, 2 and 3 per car N = 1..20 (960-wide numbers); 0 marks a hidden third wheel,
// which still stands at kHiddenX.
inline constexpr int kX[20][3] = {
    {96, 582, 0},    {85, 625, 198},  {176, 627, 0},   {169, 579, 0},   {148, 598, 0},
    {132, 550, 0},   {131, 606, 0},   {149, 662, 0},   {189, 562, 0},   {57, 622, 220},
    {145, 662, 0},   {113, 594, 0},   {98, 605, 275},  {111, 647, 288}, {170, 654, 0},
    {126, 611, 0},   {141, 526, 0},   {227, 613, 0},   {206, 624, 0},   {257, 608, 0},
};
inline constexpr int kHiddenX = 288;
// Car numbers outside 1..20 are taken as car 1.
constexpr int clamped(int n) { return n >= 1 && n <= 20 ? n : 1; }
// The X of wheel k (0..2) of car n (1..20).
constexpr int x(int n, int k) { return kX[clamped(n) - 1][k] ? kX[clamped(n) - 1][k] : kHiddenX; }
// Whether car n shows its third wheel.
constexpr bool threeAxle(int n) { return kX[clamped(n) - 1][2] != 0; }
}  // namespace CarWheels

// What the stations have done to the car so far, in playing order.
struct CarProgress {
    bool washed = false;  // the manual wash is behind it: no dirt left on body or tyres
    bool interiorCleaned = false;
    bool oilChanged = false;
    int autoWashPasses = 0;  // 0, 1 or 2
};

struct CarDescription {
    int series = 1;  // 1 to 4
    int index = 0;   // 0 to 4 within the series
    CarProgress done;

    // 1 to 20: names every picture of the car.
    constexpr int number() const { return (series - 1) * 5 + index + 1; }
    constexpr bool threeAxle() const { return CarWheels::threeAxle(number()); }
};
