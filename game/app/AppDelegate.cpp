#include "game/app/AppDelegate.h"

#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/GameSharedService.h"
#include "game/app/GameSurface.h"
#include "game/app/StationLaunch.h"
#include "game/bridge/DDAD.h"
#include "game/bridge/DDSpread.h"
#include "game/support/Constants.h"
#include "game/support/SHGrownUpGate.h"

using namespace engine;

namespace {
int g_instances = 0;
}  // namespace

AppDelegate::AppDelegate() { ++g_instances; }

int AppDelegate::instancesCreated() { return g_instances; }

bool AppDelegate::applicationDidFinishLaunching() {
    DDAD::loadAD();
    DDSpread::saveStartGameFlurryEvent();
    FileUtils::instance().setPopupNotify(false);
    SHGrownUpGate::startOver();

    Director* director = Director::getInstance();
    // The design box takes the frame's aspect ratio, so nothing is cropped or stretched: the
    // world is always 480 points wide and as high as the device allows.
    applyDesignForFrame();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    AudioEngine& audio = AudioEngine::instance();
    audio.preloadBackgroundMusic("game.mp3");
    for (const char* effect : {"sub_button.wav", "main_button.wav", "ranfa.mp3", "shower.mp3"}) audio.preloadEffect(effect);
    audio.playBackgroundMusic("game.mp3", true);
    for (const char* effect : {"jiayou.wav", "cleaner.wav", "fadongxunhan.wav", "engine.wav"}) audio.preloadEffect(effect);

    // The child's music switch is kept across launches (the start screen stores it).
    GameSharedService::getGameInstance()->m_bMusicOn = UserDefault::instance().getBoolForKey(kMusicSettingKey, true);
    audio.setBackgroundMusicVolume(0.2f);

    runLaunchStation();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    AudioEngine::instance().pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    // Music the child switched off was stopped, not paused, and must stay off.
    AudioEngine& audio = AudioEngine::instance();
    if (audio.isBackgroundMusicPaused()) audio.resumeBackgroundMusic();
}
