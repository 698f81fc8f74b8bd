#pragma once
// One setting for the software rasteriser's threads wherever frames are drawn offscreen (the
// headless program, tests, benchmarks, fuzzers), so every figure is measured on the same footing:
// Mesa's llvmpipe draws on the calling thread only (LP_NUM_THREADS=0). Its rasteriser threads
// race with fence clean-up after render-target switches (seen corrupting the heap). A value the
// caller set is kept, and named with the figures. (In the header: test programs that link no
// engine set it too.)
#include <cstdio>
#include <cstdlib>

namespace engine {

// Sets LP_NUM_THREADS to 0 unless the environment has it already. Call before the GL driver loads.
inline void settleRasteriserThreads() { setenv("LP_NUM_THREADS", "0", 0); }

// "LP_NUM_THREADS=<value in force>", for the head of a table.
inline const char* rasteriserThreadsSetting() {
    static char text[64];
    const char* value = std::getenv("LP_NUM_THREADS");
    std::snprintf(text, sizeof text, "LP_NUM_THREADS=%s", value && *value ? value : "unset");
    return text;
}

}  // namespace engine
