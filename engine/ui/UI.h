#pragma once
// The extension widgets: scroll view, controls (button, slider) and the nine-slice sprite.
#include "engine/ui/Control.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
