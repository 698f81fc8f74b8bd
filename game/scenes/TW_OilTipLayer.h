#pragma once
// The "well done, next station" panel a station lays over itself when its task is finished.
// It dims the window, blocks every touch to the station beneath, and its OK button leads on:
// type 1 to the automatic wash, any other type to the manual wash.
#include "engine/scene/Layer.h"
#include "game/support/SHLaidOut.h"

namespace engine {
class LayerColor;
class MenuItem;
}
namespace SHUI {
class SHPopLayer;
}

class TW_OilTipLayer : public engine::Layer, public SHLaidOut {
public:
    // Add the result to the running scene at z-order 10, above the station's layers.
    static TW_OilTipLayer* create(int type);
    using engine::Layer::init;
    bool init(int type);
    // Fits the panel to the window, the dimmer over all of it; again whenever the window changes.
    void layout() override;

    // OK button target: disables the button and leaves 0.1 s later, so a double press counts once.
    void clickStart(engine::Ref* sender);
    // Removes the tip and replaces the scene with the next station (fade, 0.3 s).
    void goStart(float dt);
    // Shows the host's full-screen ad; the refuel station schedules it once, 0.6 s after creating the tip.
    void loadCB(float dt);

    // The two pictures of what comes next, on the panel at kNextPictureTag and the tag after.
    struct NextPicture {
        const char* file;
        float scale;
    };
    static constexpr int kNextPictureTag = 4100;
    static const NextPicture* nextPictures(int type);

    int getType() const { return m_nType; }
    SHUI::SHPopLayer* getPopLayer() const { return m_pPopLayer; }

private:
    int m_nType = 2;
    SHUI::SHPopLayer* m_pPopLayer = nullptr;  // child of this layer
    engine::LayerColor* m_pDimmer = nullptr;
    engine::MenuItem* m_pOk = nullptr;
};
