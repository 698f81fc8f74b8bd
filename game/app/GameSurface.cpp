#include "game/app/GameSurface.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/RenderTexture.h"
#include "game/support/Constants.h"

using namespace engine;

namespace {
// The widest and the tallest shapes the stations are drawn for (their bleeds reach that far).
constexpr float kWidest = 20.f / 9, kTallest = 4.f / 3;
}  // namespace

Size designSizeForFrame(Size frame) {
    if (frame.width <= 0 || frame.height <= 0) return kSizeDevice;
    const float aspect = std::clamp(frame.width / frame.height, kTallest, kWidest);
    return Size(kSizeDevice.width, kSizeDevice.width / aspect);
}

void applyDesignForFrame() {
    Director* d = Director::getInstance();
    const Size frame = d->getFrameSize();
    const Size design = designSizeForFrame(frame);
    // Inside the range the box has the frame's shape and fills it; past it the box is shown
    // whole and the frame around it is drawn on, never cut.
    const bool inRange = frame.height > 0 && std::abs(design.width / design.height - frame.width / frame.height) < 1e-4f;
    d->setDesignResolutionSize(design.width, design.height, inRange ? ResolutionPolicy::NoBorder : ResolutionPolicy::ShowAll);
}

void surfaceChanged(const HostSurface& surface) {
    Director* d = Director::getInstance();
    if (!d->hasView() || surface.width <= 0 || surface.height <= 0) return;
    const Size frame(float(surface.width), float(surface.height));
    if (frame.width == d->getFrameSize().width && frame.height == d->getFrameSize().height) return;
    log("surface: %d x %d pixels (%.2f a point)", surface.width, surface.height, double(surface.pixelsPerPoint));
    // A finger down now was placed for the old layout: it ends as when the child leaves.
    TouchDispatcher* touches = d->getTouchDispatcher();
    if (touches->activeTouchCount() > 0) touches->cancelAllTouches();
    d->setFrameSize(frame);
    applyDesignForFrame();
    RenderTexture::followDensity(d->getContentScaleFactor());
    d->layoutScenesAgain();
}
