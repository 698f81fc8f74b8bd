#pragma once
// The C wrappers the façades forward to, one per static method of the host class DDJni
// (com.carcare.game.DDJni). With a Java VM loaded they call that class on the calling thread;
// without one they go to the native HostServices; with neither they do nothing. Each call is
// traced under "host".

extern "C" {
void loadADJNI();
void showADJNI(bool show);
void moveAdDownJNI();
void moveAdUpJNI();
void showADInterstritialJNI();
void openPlunkoUrlJNI();
void loadChartBoostJNI();
void shareByEmailWithFileJNI(const char* path);
void saveToAlbumWithFileJNI(const char* path);
void showLoadingIndicatorJNI();
void hideLoadingIndicatorJNI();
void showExitConfirmDlgJNI();
}

// True once the library was loaded by a Java VM (JNI_OnLoad ran).
bool hasJavaVM();
// Whether the host shows an advertising banner: with a Java VM yes (the phone's activity shows
// one); else the native HostServices says; with neither, yes, so the layout is a phone's.
bool hostShowsBanner();
