#include "game/app/SHKeyPadScence.h"

#include "engine/core/Log.h"
#include "game/bridge/DDJniBridge.h"

bool SHKeyPadScence::init() {
    if (!Layer::init()) return false;
    engine::log("~~~~~~~~~~~~~~~1");
    setKeypadEnabled(true);
    return true;
}

void SHKeyPadScence::keyBackClicked() {
    engine::log("~~~~~~~~~~~~~~~2");
    showExitConfirmDlgJNI();
}

void SHKeyPadScence::keyMenuClicked() {}
