#pragma once
// The host's drawing surface as the game hears of it, and the one place a new size is taken in.

// What a host knows of its surface. pixelsPerPoint: the platform's own density (a phone's
// display density, a browser's device pixel ratio), 0 when the host does not know it.
struct HostSurface {
    int width = 0;
    int height = 0;
    float pixelsPerPoint = 0;
};

// The running game's surface has a new size. The frame takes the new pixels and the world, as
// laid out at launch, is shown whole inside it. Nothing happens before launch (no view yet),
// for an empty size, or for the size the frame already has.
void surfaceChanged(const HostSurface& surface);
