/*
 * Passes the game's static calls for advertising, sharing and the loading indicator straight to
 * the host's bridge functions, keeping no state here. Opening the web page and sending mail go
 * through the grown-ups' gate, which is handed the bridge call to run as a callback.
 */
#include "game/bridge/DDAD.h"
#include "game/bridge/DDJniBridge.h"
#include "game/bridge/DDLoadingIndicator.h"
#include "game/bridge/DDSharers.h"
#include "game/bridge/DDSpread.h"
#include "game/support/SHGrownUpGate.h"

void DDAD::loadAD() { loadADJNI(); }
void DDAD::showAD(bool show) { showADJNI(show); }
void DDAD::setADPostionDown() { moveAdDownJNI(); }
void DDAD::setADPositionUp() { moveAdUpJNI(); }
void DDAD::showInterstritial() { showADInterstritialJNI(); }
bool DDAD::hasBanner() { return hostShowsBanner(); }

// What leaves the game or sends something asks the grown-ups first, whatever the host.
void DDSpread::openPlunkoUrl() { SHGrownUpGate::ask([] { openPlunkoUrlJNI(); }); }
void DDSpread::loadChartBoost() { loadChartBoostJNI(); }
void DDSpread::saveStartGameFlurryEvent() {}
void DDSpread::saveDrawEvent() {}

void DDSharers::shareByEmailWithFile(const std::string& path) {
    // The path is captured by value because the callback may run after the caller's string is
    // gone.
    SHGrownUpGate::ask([path] { shareByEmailWithFileJNI(path.c_str()); });
}
void DDSharers::saveToAlbumWithFile(const std::string& path) {
    // Asked at each save: unguarded, the bridge call is made before this method returns.
    if (SHGrownUpGate::guardsAlbum()) SHGrownUpGate::ask([path] { saveToAlbumWithFileJNI(path.c_str()); });
    else saveToAlbumWithFileJNI(path.c_str());
}
void DDSharers::pictureDidSave(int) {}

void DDLoadingIndicator::showLoadingIndicator() { showLoadingIndicatorJNI(); }
void DDLoadingIndicator::hideLoadingIndicator() { hideLoadingIndicatorJNI(); }
