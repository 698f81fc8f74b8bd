#pragma once
// The game state that outlives scenes: the child's choices and the car carried between stations.
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "game/app/CarDescription.h"

class GameSharedService : public engine::Ref {
public:
    // The one instance, made with the defaults on first use and kept for the whole process.
    static GameSharedService* getGameInstance();
    // Back to a new game's values; the music switch is kept so a replay stays quiet if asked.
    void reset();

    // Pass of the automatic wash: 1 or 2.
    int m_nAutoWashPhase = 1;
    // The car node carried between stations. Assigning releases the old node and retains the new.
    engine::RefPtr<engine::Node> m_pCarNode;
    // Car picked on the selection screen, counted from 0.
    int m_nSelectedCar = 1;
    bool m_bMusicOn = true;
    // Car series picked on the start screen, 1 to 4.
    int m_nCarSeries = 1;
    // What the stations have done to the car so far; a new visit to the manual wash starts over.
    CarProgress m_tCarProgress;

    // The chosen car as it stands: series and car from the fields above, and its progress.
    CarDescription car() const { return CarDescription{m_nCarSeries, m_nSelectedCar, m_tCarProgress}; }

private:
    static GameSharedService* m_pInstance;
};
