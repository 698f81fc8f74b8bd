// The sound-length readers the silent audio backend times effects with.
#include <vector>

#include "FuzzSupport.h"
#include "engine/platform/SoundLength.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::soundDuration(std::vector<uint8_t>(data, data + size));
    return 0;
}
