// Picture decoding: any bytes a download or a damaged pack can hold.
#include "FuzzSupport.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    engine::Image image;
    if (image.initWithPngData(data, size, "fuzz.png")) {
        image.premultiplyAlpha();
        image.flipVertical();
    }
    return 0;
}
