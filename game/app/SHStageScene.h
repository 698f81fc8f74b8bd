#pragma once
// The base of every station layer, and the skeleton every station follows: keypad handling, a
// texture purge so each station starts with only the textures still in use, the layers it
// builds for its scene, its design size, its banner, pictures that may be missing, the corner
// buttons, the one timer that leaves, and its layout.
//
// A station builds its nodes once, in init(), and places everything that follows the window in
// layout(), which init() runs last. layout() builds nothing and keeps the child's work, so it
// can run again whenever the window changes: SHStageScene::layoutRunningStation().
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "game/app/SHKeyPadScence.h"
#include "game/support/SHLaidOut.h"
#include "game/support/StationFrame.h"

namespace engine {
class Layer;
class MenuItem;
class Scene;
class Sprite;
}  // namespace engine

class SHStageScene : public SHKeyPadScence, public SHLaidOut {
public:
    // Run first in a station's init(); fail the station if it fails.
    bool init() override;

    // Places what follows the window from frame(): layers fitted to their corners, controls on
    // edges, bleeds and strips. Safe to run again at any time.
    void layout() override {}
    // The window as this station lays out in it now (its banner edge included).
    StationFrame frame() const { return StationFrame::current(m_eBanner); }
    // Lays out again the station of the running scene and whatever lies over it that lays
    // itself out (a step tip); false when no scene runs.
    static bool layoutRunningStation();

    // Adds this station to `scene` with the layers it holds for it: those held with a negative
    // order before the station, the others after it, each in order; the station then lets go.
    void addToScene(engine::Scene* scene);

    // Copy of kSizeDevice: the box every layout number of the station lives in.
    engine::Size m_tDesignSize;

protected:
    // Names the station in the log ("manual wash: missing picture ...") and its once-keys.
    void setStationName(const std::string& key, const std::string& words);
    // The picture, or null with the file logged once: the station goes on without it.
    engine::Sprite* loadSprite(const std::string& file) const;

    // A new layer for the scene, held until addToScene(); `order` places it among the others.
    engine::Layer* holdLayer(int order);

    // Asks the host for the banner at `edge` (kNone hides it); frame() places the band there.
    void showBanner(BannerEdge edge);

    // Puts `item` flush in the top-left or top-right corner of the design box of a layer drawn at
    // the frame's fit scale, grown to a fingertip first. Returns its size in the layer.
    engine::Size placeTopCorner(engine::MenuItem* item, bool right, float y = -1) const;

    // The one way out: the first call schedules `go` after 0.1 s and returns true; later calls
    // do nothing (a double press changes the scene once).
    template <class T>
    bool leaveOnce(void (T::*go)(float)) {
        if (m_bLeaving) return false;
        m_bLeaving = true;
        scheduleOnce(go, 0.1f);
        return true;
    }
    bool m_bLeaving = false;

private:
    struct Held {
        engine::RefPtr<engine::Layer> layer;
        int order;
    };
    std::vector<Held> m_held;
    BannerEdge m_eBanner = BannerEdge::kNone;
    std::string m_strLogKey = "station", m_strLogWords = "station";
};
