// Fonts as the engine loads them: the bytes are the pack's default font file.
#include <string>

#include "FuzzSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    // Runs once per process: the font map stays the same, and only the font file it names changes
    // from input to input.
    static const bool packReady = [] {
        const std::string map = "default=fonts/fuzz.ttf\njapanese=fonts/fuzz.ttf\n";
        fuzzsupport::writeScratch("pack/fonts/fonts.txt", reinterpret_cast<const uint8_t*>(map.data()), map.size());
        engine::FileUtils::instance().setSearchPaths({fuzzsupport::scratchDir() + "pack"});
        return true;
    }();
    (void)packReady;
    fuzzsupport::writeScratch("pack/fonts/fuzz.ttf", data, size);
    // Without this, a font loaded for the previous input could be used in place of the file just
    // written.
    engine::resetFonts();
    // Mixes ASCII with three-byte UTF-8 characters and a line break.
    engine::renderText("Car wash \xe8\xbb\x8a\n\xe3\x81\x82 ok", "default", 20, engine::TextAlign::Center, 90);
    engine::fontMetrics("default", 13);
    return 0;
}
