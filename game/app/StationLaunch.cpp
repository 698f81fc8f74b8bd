#include "game/app/StationLaunch.h"

#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/GameSharedService.h"
#include "game/draw/DrawScene.h"
#include "game/scenes/AutoWashCarScene.h"
#include "game/scenes/CarNode.h"
#include "game/scenes/CleanInTruckScene.h"
#include "game/scenes/DisplayScene.h"
#include "game/scenes/ManualWashCarScene.h"
#include "game/scenes/OilScene.h"
#include "game/scenes/OrnamentCarScene.h"
#include "game/scenes/RefuelScene.h"
#include "game/scenes/SelectCarScene.h"
#include "game/scenes/StartScene.h"

using namespace engine;

namespace {
std::string g_station;

// Looks through the direct children, not deeper, and returns the first one whose dynamic type is T
// or derives from it. A null scene or no match gives nullptr, so callers test the result.
template <class T>
T* findLayer(Scene* scene) {
    if (!scene) return nullptr;
    for (Node* child : scene->getChildren())
        if (auto* hit = dynamic_cast<T*>(child)) return hit;
    return nullptr;
}

// The showcase as the decoration station's next button makes it: its car layer, car parked.
Scene* showcaseScene() {
    OrnamentCarScene* ornament = findLayer<OrnamentCarScene>(OrnamentCarScene::scene());
    if (!ornament) {
        log("launch: the decoration station could not be built; the showcase has no car");
        return DisplayScene::scene(nullptr);
    }
    // As its next button leaves it: the stickers (none yet) fixed into the paint, the car parked.
    ornament->fixStickers();
    ornament->parkCar();
    return DisplayScene::scene(ornament->getCarLayer());
}

Scene* launchScene(const std::string& station) {
    if (station.empty() || station == "start") return StartScene::scene();

    // What the start screen and the car selection leave behind: series 1, its first car.
    GameSharedService* shared = GameSharedService::getGameInstance();
    shared->reset();
    if (station == "select") return SelectCarScene::scene();
    shared->m_nSelectedCar = 0;
    if (station == "refuel") return RefuelScene::scene();
    if (station == "wash") return ManualWashCarScene::scene();
    // The manual wash is done: the car it hands on, clean.
    shared->m_tCarProgress.washed = true;
    shared->m_pCarNode = buildCarNode(shared->car(), CarLook::kWash).node;
    if (station == "interior") return CleanInTruckScene::scene();
    shared->m_tCarProgress.interiorCleaned = true;
    if (station == "oil") return OilScene::scene();
    shared->m_tCarProgress.oilChanged = true;
    if (station == "autowash") return AutoWashCarScene::scene();
    // Both passes are behind it; the decoration builds a car of its own.
    shared->m_tCarProgress.autoWashPasses = 2;
    shared->m_nAutoWashPhase = 2;
    if (station == "decorate") return OrnamentCarScene::scene();
    return showcaseScene();
}
}  // namespace

const std::vector<std::string>& stationNames() {
    static const std::vector<std::string> names{"start",    "select",   "refuel",   "wash",     "interior",
                                                "oil",      "autowash", "decorate", "showcase", "doodle"};
    return names;
}

bool setLaunchStation(const std::string& name, std::string* error) {
    // An empty name is accepted on the first pass of the loop and stored as it is, which
    // launchScene reads as the start screen.
    for (const std::string& known : stationNames())
        if (name == known || name.empty()) {
            g_station = name;
            return true;
        }
    if (error) {
        *error = "unknown station '" + name + "'; the stations are:";
        for (const std::string& known : stationNames()) *error += " " + known;
    }
    return false;
}

void runLaunchStation() {
    Director* director = Director::getInstance();
    // The name is kept in a local because it is compared again after the scene runs. A moved-from
    // string has unspecified contents, so the clear below is what really uses up the choice.
    const std::string station = std::move(g_station);
    g_station.clear();
    director->runWithScene(launchScene(station));
    // The doodle screen goes over the showcase as its draw button pushes it; back comes home.
    if (station == "doodle")
        if (auto* display = findLayer<DisplayScene>(director->getNextScene()))
            director->pushScene(VimbleDraw::DrawScene::scene(display));
}
