#pragma once
// The desktop window's size and full-screen choice, kept in the settings for the next launch.
#include "hosts/desktop/driver/Driver.h"

namespace WindowSettings {

// Fills in what the person left out on the command line from the last run: the window size
// (when sizeGiven is false) and full screen (when fullscreenGiven is false). Makes the window
// resizable and keeps each later change. Reads the settings of options.writable.
void apply(carcare::DriverOptions& options, bool sizeGiven, bool fullscreenGiven);

}  // namespace WindowSettings
