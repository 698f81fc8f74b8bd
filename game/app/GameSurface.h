#pragma once
// The host's drawing surface as the game hears of it, and the one place a new size is taken in.
#include "engine/core/Geometry.h"

// What a host knows of its surface. pixelsPerPoint: the platform's own density (a phone's
// display density, a browser's device pixel ratio), 0 when the host does not know it.
struct HostSurface {
    int width = 0;
    int height = 0;
    float pixelsPerPoint = 0;
};

// The design size for a frame: 480 points wide and the frame's aspect, held between 20:9 and
// 4:3 (a frame shaped past them shows that box whole, centred, the scene's bleed around it).
engine::Size designSizeForFrame(engine::Size framePixels);
// Sets the director's design resolution for the frame it has (the launch rule).
void applyDesignForFrame();

// The running game's surface has a new size: the design size and density follow it, every
// finger down is cancelled, render textures are made again at the new density from what they
// held, and every scene is laid out again where it stands (each node's layout handler, parent
// first: a station's is its layout()). Nothing happens before launch (no
// view yet), for an empty size, or for the size the frame already has.
void surfaceChanged(const HostSurface& surface);
