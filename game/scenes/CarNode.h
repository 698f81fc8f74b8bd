#pragma once
// The car node that the stations hand on, built in one place from the car's description: the
// body with its under-pictures and paint layer, the wheels, and at the washes the dirt, foam,
// cover and tyre layers. Tags and z-orders below are what the stations look the parts up by.
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "game/app/CarDescription.h"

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
class RenderTexture;
class Sprite;
}  // namespace engine
class ToeSprite;

// Which station's car: the washes' carries dirt, foam, cover and tyre layers; the decoration's
// carries only its paint layer, under its own tags.
enum class CarLook { kWash, kDecoration };

// The parts of one car node; pointers are into the node's own tree (not owned), any may be null
// when a picture is missing or a render texture could not be made.
struct CarParts {
    engine::Node* node = nullptr;
    ToeSprite* body = nullptr;
    engine::Sprite* wheels[3] = {};
    engine::RenderTexture* paint = nullptr;
    engine::RenderTexture* dirtA = nullptr;
    engine::RenderTexture* dirtB = nullptr;
    engine::RenderTexture* foam = nullptr;
    engine::RenderTexture* cover = nullptr;
    engine::RenderTexture* tyres[3] = {};
    // The mask picture with the mask blend: keeps of a render texture only what lies on the car.
    engine::RefPtr<engine::Sprite> bodyMask;
};

// Builds car `car` for a station: the node stands where the stations show the car (its body
// centred on carCentre()); at the washes a car not yet washed gets its random dirt (drawn with
// lrand48(), the order the game has always used), and the cover shows body and dirt.
CarParts buildCarNode(const CarDescription& car, CarLook look);
// Finds the parts of a wash car node by tag (the automatic wash takes one over).
CarParts findCarParts(engine::Node* node);
// Where the middle of the car's body stands at the stations, in design points.
engine::Vec2 carCentre();
// Redraws the cover (only `region` of it, when given): the body, both dirt layers, then `over`.
// The cover then holds everything under it again (its changed rectangle is reset).
void composeCarCover(const CarParts& car, engine::RenderTexture* over = nullptr, const engine::Rect& region = {});

// Where the car as composed (the body over the pictures under it) is fully opaque, whatever the
// tools opened in the cover since: the car node's points, valid until the next call.
const std::vector<engine::Rect>& carOpaqueRects(engine::Node* carNode);

// The body and both dirt layers lie under the cover, which holds a picture of them: they need
// drawing only where the cover changed since it was composed (resetChangedRect()). Limits them
// so; without a visible cover, or when unlimited (to compose the cover, or on leaving), they
// draw whole again. Only a station on stage limits: a built car is never limited.
void limitUnderCover(engine::Node* carNode);
void unlimitUnderCover(engine::Node* carNode);
