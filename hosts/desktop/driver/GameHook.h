#pragma once
// The seam between the desktop host and the game library. The game defines this function (its
// renderer's "surface created" entry: first call sets the frame size and launches the game,
// later calls reload GL resources). The carcare program uses it when built with the game
// (CARCARE_HAS_GAME); otherwise the driver's demo runs.

#include <string>

namespace carcare {

void gameSurfaceHook(int width, int height);
// The next launch begins at the named station (see game/app/StationLaunch.h). False for an
// unknown name, with *error listing the names. Fits DriverOptions::startAtStation.
bool gameStartAtStation(const std::string& station, std::string* error);
// Called before the director goes: the game stops the threads of its own.
void gameShutdownHook();

}  // namespace carcare

namespace carcare {

// Dialogs open on the running scene now (pop-ups that wait for an answer, the grown-ups'
// gate); the monkey allows no more than one. Defined by the game next to the hook above.
int gameOpenDialogs();

}  // namespace carcare
