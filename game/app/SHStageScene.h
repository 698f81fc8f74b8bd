#pragma once
// The base of every station layer: keypad handling, and a texture purge so each station starts
// with only the textures still in use.
#include "game/app/SHKeyPadScence.h"

class SHStageScene : public SHKeyPadScence {
public:
    // Run first in a station's init(); fail the station if it fails.
    bool init() override;
};
