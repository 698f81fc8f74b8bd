#pragma once
// The game's long-standing entry points for layout, station pictures, the device, text, the
// banner and screen pictures; each forwards to the piece that does the job (SHScreenFit,
// SHStationPictures, SHDeviceTraits, SHScreenShare).
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/support/SHScreenFit.h"
#include "game/support/SHScreenShare.h"

namespace engine {
class Node;
class Ref;
class Sprite;
}
class DDFacebookDelegate;

class SHUtilities {
public:
    // The largest scale at which `size` fits wholly in the window.
    static float calculateFitScaleTimes(const engine::Size& size);
    // The smallest scale at which `size` covers the whole window (backgrounds use it).
    static float calculateFillScaleTimes(const engine::Size& size);

    // Each sets the layer's anchor to (0, 0), its scale to the fit scale, and moves its box
    // flush with one corner or edge of the window. Call after the layer exists, before adding it.
    static void scaleLayerToLeftbottom(engine::Node* layer, const engine::Size& size);
    static void scaleLayerToLeftTop(engine::Node* layer, const engine::Size& size);
    static void scaleLayerToRightTop(engine::Node* layer, const engine::Size& size);
    static void scaleLayerToMiddleTop(engine::Node* layer, const engine::Size& size);
    static void scaleLayerToMiddleBottom(engine::Node* layer, const engine::Size& size);

    // The least a button is drawn on its short side, in window points: a child's fingertip.
    static constexpr float kFingerSide = SHScreenFit::kFingerSide;
    // Scales a control up (never down) so that, in a layer drawn at `layerScale`, its picture is
    // at least kFingerSide on its short side: the fit scale shrinks 3:2 pictures on phones.
    // Returns its size in the layer (scaled), for placing it flush with an edge.
    static engine::Size growToFinger(engine::Node* control, float layerScale);

    // Tablet and high-resolution branches never run here: these are always false.
    static bool isIpadShow();
    static bool isShowHighRetinaImages();
    static bool shouldShowHighRetinaImages();
    // True when the GL driver can decode PVRTC textures; needs a current GL context.
    static bool isGlVersionCorrect();

    // The picture, or an empty sprite when the file is missing (the engine has logged it), so a
    // station keeps its layout and its logic without the picture.
    static engine::Sprite* spriteOrEmpty(const std::string& file);
    // The floor of the stations, "down.png" with its shading "down_zd.png", hanging from
    // 0.38 of the design height, added to `layer` at z 5. The picture may be wider than the
    // design box: its middle lies under the window's middle (call it once the layer is scaled and
    // placed), the rest bleeds past both sides.
    static engine::Sprite* addFloor(engine::Node* layer, float designHeight);

    // A station picture's bleed: the larger picture that continues it past the 480 × 320 box
    // on wide and tall windows, centred on the box in `layer` at z (behind the picture), hidden
    // where the box covers the window (SHStationPictures::showBleed places it again).
    static engine::Sprite* addBleed(engine::Node* layer, const std::string& file, const engine::Size& designSize, int z);

    // "%d" text of a number: -7 gives "-7".
    static std::string convertIntToString(int value);
    // Banners are placed by the host on this platform; does nothing.
    static void addAdvert(engine::Node* node);

    // Pictures of the screen for the host.
    // Draws the nodes, in list order and each with its own transform (layers land where they
    // show), into a window-sized picture and writes it as a PNG without alpha to writable
    // directory + name; uncovered pixels come out black. Only a plain file name is accepted
    // ("screen.png"): a path or an empty name is logged and nothing is written. False on failure.
    static bool saveScreenToFile(const char* name, const std::vector<engine::Node*>& nodes);
    // The album picture's file name: the stored integer "CAKE_PICTURE" (0 when unset) in decimal
    // and ".png". Built from the number alone, so stored text can never steer the path.
    static std::string albumPictureName();
    // Hands writable directory + albumPictureName() to the host's album. Captures nothing: write
    // the picture with saveScreenToFile first.
    static void save(engine::Ref* sender);
    // Frees the cached textures no node holds, then hands writable directory + "screen.png" to mail.
    static void mail(engine::Ref* sender);
    // The Facebook share is the host's: only names writable directory + "screen.png" and returns
    // it; the listener is not called.
    static std::string facebook(engine::Ref* sender, DDFacebookDelegate* listener);
    // The mail and Facebook picture, overwritten on every capture.
    static constexpr const char* kScreenPictureName = SHScreenShare::kScreenPictureName;
};
