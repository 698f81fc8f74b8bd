#pragma once
// The first screen and the one every replay returns to: title, play, music switch and the
// portal button. Play slides up the four series cards; picking one records the series and
// moves on to the car selection.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "game/app/SHStageScene.h"

namespace engine {
class Layer;
class Menu;
class MenuItem;
class Scene;
class Sprite;
}  // namespace engine

class StartScene : public SHStageScene {
public:
    // Background, this layer, then the bottom, left-top and right-top layers above it.
    static engine::Scene* scene();
    // Null when init fails.
    static StartScene* create();
    bool init() override;
    // Fits the layers to the window's corners, puts the floor under its middle, the music
    // button in its corner and grows the play button to a fingertip; again whenever the
    // window changes.
    void layout() override;

    // Play: hides itself and slides the cards up; they are enabled when the slide ends.
    void onStart(engine::Ref* sender);
    // A series card: stores series tag − 4999 and slides to the car selection.
    void menuCallBack(engine::Ref* sender);
    // Stops or restarts "game.mp3"; the pressed look shows "off".
    void musicItemClick(engine::Ref* sender);
    // Asks the host to open the games portal.
    void openPlunkoClick(engine::Ref* sender);
    // End of the cards' slide.
    void resetMenuEnabled();

    engine::MenuItem* getMusicItem() const { return m_pMusicItem; }
    engine::MenuItem* getPlayItem() const { return m_pPlayItem; }
    engine::Menu* getSeriesMenu() const { return m_pSeriesMenu; }
    // Card 1 to 4, tags 5000 to 5003.
    engine::MenuItem* getSeriesItem(int series) const;

    static constexpr int kSeriesTagBase = 5000;

private:
    void anchorLayers();
    void buildMenus();
    void buildSeriesCards();

    // Held by the scene once scene() has added them.
    engine::Layer* m_pBottomLayer = nullptr;
    engine::Layer* m_pLeftTopLayer = nullptr;
    engine::Layer* m_pRightTopLayer = nullptr;
    engine::Sprite* m_pFloor = nullptr;
    engine::Sprite* m_pTitle = nullptr;
    engine::Node* m_pPortal = nullptr;
    // Moves the portal right, as little as it takes, off the title's right end.
    void placePortal();
    // Draws the bottom layer (title, play, the cards) only inside the window's design box.
    void keepCardsInTheWindow();
    engine::MenuItem* m_pMusicItem = nullptr;
    engine::MenuItem* m_pPlayItem = nullptr;
    engine::MenuItem* m_pSeriesItem1 = nullptr;
    engine::MenuItem* m_pSeriesItem2 = nullptr;
    engine::MenuItem* m_pSeriesItem3 = nullptr;
    engine::MenuItem* m_pSeriesItem4 = nullptr;
    engine::Menu* m_pSeriesMenu = nullptr;
};
