#pragma once
// A layer that listens to the hardware keys: back asks the host whether to quit, menu does
// nothing. Every station inherits this; none overrides the keys.
#include "engine/scene/Layer.h"

class SHKeyPadScence : public engine::Layer {
public:
    // Enables the keypad; fails only if the layer cannot initialise.
    bool init() override;
    // Asks the host for its exit-confirmation dialog; never navigates.
    void keyBackClicked() override;
    void keyMenuClicked() override;
};
