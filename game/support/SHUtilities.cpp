/*
 * Passes static calls on to the layout, device, station picture and screen picture helpers, and
 * keeps no state of its own. Only the number text and the empty banner call are answered here. The
 * screen picture calls depend on an order: saveScreenToFile writes a file first, and save, mail
 * and facebook then refer to it by name. That name has to be albumPictureName() for save and
 * kScreenPictureName for the other two.
 */
#include "game/support/SHUtilities.h"

#include <string>

#include "game/support/SHDeviceTraits.h"
#include "game/support/SHScreenFit.h"
#include "game/support/SHScreenShare.h"
#include "game/support/SHStationPictures.h"

using engine::Node;
using engine::Size;
using engine::Sprite;
using SHScreenFit::Corner;

// For a 480 × 320 box in a 960 × 540 window the width ratio is 2 and the height ratio 1.6875: fit
// gives 1.6875, fill gives 2.
float SHUtilities::calculateFitScaleTimes(const Size& size) { return SHScreenFit::fitScale(size); }
float SHUtilities::calculateFillScaleTimes(const Size& size) { return SHScreenFit::fillScale(size); }

// This and the four calls below differ only in the corner they pass. Each sets scale and position
// afresh, so the last call on a layer decides where it stands.
void SHUtilities::scaleLayerToLeftbottom(Node* layer, const Size& size) {
    SHScreenFit::anchor(layer, size, Corner::LeftBottom);
}
void SHUtilities::scaleLayerToLeftTop(Node* layer, const Size& size) {
    SHScreenFit::anchor(layer, size, Corner::LeftTop);
}
void SHUtilities::scaleLayerToRightTop(Node* layer, const Size& size) {
    SHScreenFit::anchor(layer, size, Corner::RightTop);
}
void SHUtilities::scaleLayerToMiddleTop(Node* layer, const Size& size) {
    SHScreenFit::anchor(layer, size, Corner::MiddleTop);
}
void SHUtilities::scaleLayerToMiddleBottom(Node* layer, const Size& size) {
    SHScreenFit::anchor(layer, size, Corner::MiddleBottom);
}
// In a layer drawn at 0.5 the short side must reach twice kFingerSide in layer units to show at
// kFingerSide in the window.
Size SHUtilities::growToFinger(Node* control, float layerScale) {
    return SHScreenFit::growToFinger(control, layerScale);
}

bool SHUtilities::isIpadShow() { return SHDeviceTraits::isTablet(); }
// Both spellings ask the same trait, so callers of either one get the same answer.
bool SHUtilities::isShowHighRetinaImages() { return SHDeviceTraits::usesHighResolutionPictures(); }
bool SHUtilities::shouldShowHighRetinaImages() { return SHDeviceTraits::usesHighResolutionPictures(); }
bool SHUtilities::isGlVersionCorrect() { return SHDeviceTraits::hasPvrtc(); }

Sprite* SHUtilities::spriteOrEmpty(const std::string& file) { return SHStationPictures::spriteOrEmpty(file); }
Sprite* SHUtilities::addFloor(Node* layer, float designHeight) {
    return SHStationPictures::addFloor(layer, designHeight);
}
Sprite* SHUtilities::addBleed(Node* layer, const std::string& file, const Size& designSize, int z) {
    return SHStationPictures::addBleed(layer, file, designSize, z);
}

std::string SHUtilities::convertIntToString(int value) { return std::to_string(value); }

// Banners are placed by the host on this platform.
void SHUtilities::addAdvert(Node*) {}

bool SHUtilities::saveScreenToFile(const char* name, const std::vector<Node*>& nodes) {
    return SHScreenShare::saveScreenToFile(name, nodes);
}
std::string SHUtilities::albumPictureName() { return SHScreenShare::albumPictureName(); }
// The sender is not read here or in mail, so null will do.
void SHUtilities::save(engine::Ref*) { SHScreenShare::saveToAlbum(); }
void SHUtilities::mail(engine::Ref*) { SHScreenShare::mail(); }
// Neither argument is read. A returned path does not tell whether a picture has been written there
// yet.
std::string SHUtilities::facebook(engine::Ref*, DDFacebookDelegate*) { return SHScreenShare::screenPicturePath(); }
