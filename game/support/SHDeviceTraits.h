#pragma once
// What the device is: a phone whose pictures come from the normal-resolution set, and whether
// its GL driver decodes PVRTC textures (the showcase's picture buttons depend on it).
namespace SHDeviceTraits {

// Tablet and high-resolution branches never run here: both are always false.
bool isTablet();
bool usesHighResolutionPictures();
// True when the GL driver can decode PVRTC textures; needs a current GL context.
bool hasPvrtc();

}  // namespace SHDeviceTraits
