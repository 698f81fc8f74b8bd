#pragma once
// The design box every screen is composed for, and the two layout multipliers beside it.
#include "engine/core/Geometry.h"

// The 480 × 320 point box that stations lay out in; copy it, never write it.
inline const engine::Size kSizeDevice{480, 320};
// The stored setting that keeps the music switch of the start screen.
inline constexpr const char* kMusicSettingKey = "music";

// Station layouts are written in 960 × 640 numbers; multiply by this to get points.
inline const float sizeScale = 0.5f;

class DDConstant {
public:
    // Multiplier for the doodle widgets' offsets and font sizes.
    static inline const float s_scale = 1.0f;
};
