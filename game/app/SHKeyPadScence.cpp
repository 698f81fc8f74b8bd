/*
 * Turns a back key press into one request for the host's exit dialog, however many of these layers
 * hear it.
 */
#include "game/app/SHKeyPadScence.h"

#include "engine/core/Log.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "game/bridge/DDJniBridge.h"

bool SHKeyPadScence::init() {
    if (!Layer::init()) return false;
    engine::log("~~~~~~~~~~~~~~~1");
    setKeypadEnabled(true);
    return true;
}

void SHKeyPadScence::keyBackClicked() {
    engine::log("~~~~~~~~~~~~~~~2");
    // During a transition both stations listen; one press asks for one dialog.
    static unsigned long s_askedFor = 0;
    // The static is shared by all instances: if press 7 reaches two layers, the first stores 7 and
    // the second returns.
    const unsigned long press = engine::KeypadDispatcher::currentPress();
    if (press == s_askedFor) return;
    s_askedFor = press;
    showExitConfirmDlgJNI();
}

void SHKeyPadScence::keyMenuClicked() {}
