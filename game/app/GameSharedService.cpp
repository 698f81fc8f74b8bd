#include "game/app/GameSharedService.h"

GameSharedService* GameSharedService::m_pInstance = nullptr;

GameSharedService* GameSharedService::getGameInstance() {
    // Never released: the state must survive every scene change until the process ends.
    if (!m_pInstance) m_pInstance = new GameSharedService();
    return m_pInstance;
}

void GameSharedService::reset() {
    m_nAutoWashPhase = 1;
    m_nSelectedCar = 1;
    m_nCarSeries = 1;
    m_pCarNode = nullptr;
    m_tCarProgress = CarProgress();
}
