// Picture decoding (PNG and JPEG): any bytes a download or a damaged pack can hold.
#include "FuzzSupport.h"
#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    engine::Image image;
    if (image.initWithImageData(data, size, "fuzz")) {
        image.premultiplyAlpha();
        image.flipVertical();
    }
    return 0;
}
