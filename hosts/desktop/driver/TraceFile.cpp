#include "hosts/desktop/driver/TraceFile.h"

#include <fstream>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace carcare {

bool openTraceFile(const std::string& path) {
    auto file = std::make_shared<std::ofstream>(path, std::ios::trunc);
    if (!*file) {
        engine::log("driver: cannot write trace file %s", path.c_str());
        engine::setTraceSink(nullptr);
        return false;
    }
    // The sink is called under the trace lock, so lines never interleave.
    engine::setTraceSink([file](const std::string& line) {
        *file << line << '\n';
        file->flush();
    });
    return true;
}

void closeTraceFile() { engine::setTraceSink(nullptr); }

}  // namespace carcare
