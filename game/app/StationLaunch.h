#pragma once
// Starting the game at any station, for looking at a screen quickly and for tests: the first
// car of the first series, the stations before it taken as done (the shared state holds the car
// as they leave it: clean after the washes), no transition.
#include <string>
#include <vector>

// The names, in playing order: start, select, refuel, wash, interior, oil, autowash, decorate,
// showcase, doodle.
const std::vector<std::string>& stationNames();
// The next launch begins at the named station ("" = the start screen). False for an unknown
// name, with *error saying so and listing the names; the choice is then left as it was.
bool setLaunchStation(const std::string& name, std::string* error = nullptr);
// Runs the chosen station on the director, with the shared state set as the earlier stations
// leave it (the start screen when none was chosen). Uses up the choice: a later launch begins
// at the start screen again.
void runLaunchStation();
