#pragma once
// The car node that the stations hand on: tags of its layers and wheels, and where the wheels
// of each car sit. The washes build it and the decoration station builds its own like it.

// Tags of the car node's layers and wheels; the automatic wash and the decoration look them up.
namespace CarNodeTag {
inline constexpr int kDirtA = 80000;
inline constexpr int kDirtB = 80001;
inline constexpr int kTyre1 = 80002;
inline constexpr int kTyre2 = 80003;
inline constexpr int kFoam = 80004;
inline constexpr int kCover = 80005;
inline constexpr int kBody = 80006;
inline constexpr int kWheel1 = 80007;
inline constexpr int kWheel2 = 80008;
inline constexpr int kWheel3 = 80011;
inline constexpr int kTyre3 = 20000;
inline constexpr int kMaskPicture = 9000;
inline constexpr int kUnderPicture = 9001;
inline constexpr int kPaint = 9002;
// Water drops take kFirstDrop .. kFirstDrop + kDropCount - 1.
inline constexpr int kFirstDrop = 10000;
inline constexpr int kDropCount = 8;
// The decoration station's car node in its car layer, and its body; the showcase finds them.
inline constexpr int kDecoratedCar = 80009;
inline constexpr int kDecoratedBody = 8999;
}  // namespace CarNodeTag

namespace engine {
class Node;
}
// The body and both dirt layers lie under the cover, which holds a picture of them: they need
// drawing only where the cover changed since it was composed (resetChangedRect()). Limits them
// so; without a visible cover, or when unlimited (to compose the cover, or on leaving), they
// draw whole again.
void limitUnderCover(engine::Node* carNode);
void unlimitUnderCover(engine::Node* carNode);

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
// The X of wheel k (0..2) of car n (1..20).
constexpr int x(int n, int k) { return kX[n - 1][k] ? kX[n - 1][k] : kHiddenX; }
}  // namespace CarWheels
