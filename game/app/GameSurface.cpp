#include "game/app/GameSurface.h"

#include "engine/core/Log.h"
#include "engine/runtime/Director.h"

using namespace engine;

void surfaceChanged(const HostSurface& surface) {
    Director* d = Director::getInstance();
    if (!d->hasView() || surface.width <= 0 || surface.height <= 0) return;
    const Size frame(float(surface.width), float(surface.height));
    if (frame.width == d->getFrameSize().width && frame.height == d->getFrameSize().height) return;
    log("surface: %d x %d pixels (%.2f a point)", surface.width, surface.height, double(surface.pixelsPerPoint));
    // The stations placed their nodes for the design size of the launch: keeping it, and fitting
    // it whole, leaves every control on screen.
    const Size design = d->getWinSize();
    d->setFrameSize(frame);
    d->setDesignResolutionSize(design.width, design.height, ResolutionPolicy::ShowAll);
}
