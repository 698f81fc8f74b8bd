#pragma once
// The application: configures the engine at launch and runs the start screen; pauses and
// resumes the frame loop and the music around trips to the background.
#include "engine/platform/Application.h"

class AppDelegate : public engine::Application {
public:
    AppDelegate();
    // Design resolution from the frame size, frame rate, sounds, music, then the start scene.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop and pauses the music.
    void applicationDidEnterBackground() override;
    // Starts the frame loop; music resumes only if it was paused, not switched off.
    void applicationWillEnterForeground() override;

    // How many delegates this process has made (a recreated surface must not make another).
    static int instancesCreated();
};
