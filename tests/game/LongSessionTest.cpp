// A long session: every station visited and worked at ten times over in one process. What the
// engine holds (texture memory, live objects) and the process's resident memory stay flat from
// the second round to the tenth; the first round fills caches that are meant to stay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <malloc.h>
#include <string>
#include <vector>

#include "LaunchFixture.h"
#include "Sanitized.h"
#include "StationWork.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/StationLaunch.h"
#include "game/draw/DrawScene.h"
#include "hosts/desktop/driver/Script.h"

namespace {

struct Held {
    std::size_t textureBytes = 0;
    std::size_t objects = 0;
    std::size_t heapBytes = 0;  // what malloc has handed out and not had back
    std::size_t residentBytes = 0;
};

std::size_t heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

std::size_t residentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    const bool ok = std::fscanf(f, "%lu %lu", &size, &resident) == 2;
    std::fclose(f);
    return ok ? resident * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

class LongSessionTest : public LaunchFixture {
protected:
    void open(const std::string& station) {
        ASSERT_TRUE(setLaunchStation(station));
        runLaunchStation();
        m_driver->runSeconds(0.5);
    }
};

TEST_F(LongSessionTest, TenRoundsOfEveryStationHoldNoMoreThanTheSecond) {
    // The sanitizer's own memory would swamp the figures; it finds unreachable leaks itself.
    if (kSanitized) GTEST_SKIP() << "figures of the release build only";
    // A small window: software GL's fill cost is not what is measured.
    launch(240, 160);
    std::vector<Held> rounds;
    for (int round = 1; round <= 10; ++round) {
        for (const StationWork& work : kStationWork) {
            open(work.station);
            ASSERT_TRUE(carcare::runScript(*m_driver, carcare::parseScript(work.script)))
                << "round " << round << ", " << work.station;
        }
        // The doodle screen's back button: home to the showcase, as a child leaves it.
        m_driver->tap({28, 222});
        m_driver->runSeconds(0.5);
        for (engine::Node* layer : engine::Director::getInstance()->getRunningScene()->getChildren())
            ASSERT_EQ(dynamic_cast<VimbleDraw::DrawScene*>(layer), nullptr) << "round " << round << ": still drawing";
        open("start");
        rounds.push_back(
            {engine::Texture2D::totalBytes(), engine::Ref::liveObjectCount(), heapBytes(), residentBytes()});
        const Held& h = rounds.back();
        std::printf("round %2d: textures %zu KB, %zu objects, heap %zu KB, resident %zu KB\n", round,
                    h.textureBytes / 1024, h.objects, h.heapBytes / 1024, h.residentBytes / 1024);
    }
    const Held& second = rounds[1];
    const Held& last = rounds.back();
    EXPECT_LE(last.textureBytes, second.textureBytes * 105 / 100) << "texture memory grew";
    EXPECT_LE(last.objects, second.objects * 105 / 100) << "live objects grew";
    EXPECT_LE(last.heapBytes, second.heapBytes * 105 / 100) << "heap in use grew";
    // Resident memory also counts heap that was freed but not given back (it creeps up by about
    // half a megabyte a round while the heap in use stays level), so it gets more room.
    EXPECT_LE(last.residentBytes, second.residentBytes * 110 / 100) << "resident memory grew";
}

}  // namespace
