#include "game/support/SHDeviceTraits.h"

#include <cstring>

#include "engine/render/GL.h"

namespace SHDeviceTraits {

bool isTablet() { return false; }
bool usesHighResolutionPictures() { return false; }

bool hasPvrtc() {
    // Without a context glGetString gives null; treat that as "no PVRTC".
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_IMG_texture_compression_pvrtc") != nullptr;
}

}  // namespace SHDeviceTraits
