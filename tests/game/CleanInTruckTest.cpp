// The interior cleaning played as a child would: the vacuum dragged over the rubbish, the cloth
// over the windows, next, the back key. Checks the layout the random draws give, which items
// are sucked up, the dirt pixels, the sounds and what outlives the station.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameSharedService.h"
#include "game/scenes/CleanInTruckScene.h"
#include "game/scenes/InteriorGlass.h"
#include "game/support/Constants.h"
#include "game/support/SHIdleHint.h"
#include "game/support/SHUtilities.h"
#include "PackWithout.h"
#include "RewardProbe.h"
#include "ScreenProbe.h"
#include "game/scenes/OilScene.h"
#include "hosts/desktop/driver/Looks.h"
#include "hosts/desktop/driver/SceneQuery.h"

using namespace engine;
namespace fs = std::filesystem;
using CT = CleanInTruckScene;

namespace {

// The C library's generator state, read without disturbing the game's sequence.
struct Rand48 {
    // The generator's 48 bits as three 16-bit words, in the form seed48 and nrand48 take.
    unsigned short x[3] = {};
    // seed48 is the way to read the state, but it installs a new one as it does so. The old words
    // come back in a buffer inside the C library that the next call overwrites, so they are copied
    // first and then put back.
    static Rand48 now() {
        unsigned short probe[3] = {0, 0, 0};
        const unsigned short* old = seed48(probe);
        Rand48 s{{old[0], old[1], old[2]}};
        seed48(s.x);
        return s;
    }
    // nrand48 steps the words held here and leaves the shared generator alone, so a test can
    // foresee the game's draws without using them up.
    long next() { return nrand48(x); }
};

// What the station must build from a generator state, drawn in the station's order.
struct Layout {
    // files and positions run in parallel with the station's rubbish: entries 0 to 3 lie on the
    // dashboard, 4 to 18 on the left seat, 19 to 33 on the right.
    int interior = 0;
    std::string dirtA, dirtB;
    std::vector<std::string> files;
    std::vector<Vec2> positions;
};

// `nozzle` is the lowest the vacuum's nozzle goes, in the station's points: a seat piece drawn
// lower than its box reaches (twice its height each way) is lifted until the box reaches it.
Layout expectedLayout(Rand48 r, float nozzle) {
    const float w = kSizeDevice.width, h = kSizeDevice.height;
    Layout l;
    l.interior = int(r.next() % 4) + 1;
    l.dirtA = r.next() % 2 == 1 ? "wuzi-2.png" : "wuzi-1.png";
    l.dirtB = "wuzi-4.png";
    if (r.next() % 3 != 0) l.dirtB = r.next() % 3 == 1 ? "wuzi.png" : "wuzi-3.png";
    const float y = 0.65f * h;
    const float base[4] = {0.4f, 0.6f, 0.7f, 0.85f};
    for (int i = 0; i < 4; ++i) {
        l.files.push_back(rubishPi[r.next() % 12]);
        const float fx = i < 2 ? base[i] : base[i] + float(r.next() % 10) * 0.01f;
        l.positions.emplace_back(w * fx, y);
    }
    const long m = l.interior == 1 ? 15 : 9;
    for (int seat = 0; seat < 2; ++seat)
        for (int i = 0; i < 15; ++i) {
            l.files.push_back(rubishPi[r.next() % 12]);
            const long ry = r.next(), rx = r.next();
            const float dx = float(rx % 25) * 0.01f;
            Sprite* piece = Sprite::create(l.files.back());
            const float itemH = piece ? piece->getContentSize().height : 0;
            l.positions.emplace_back(seat == 0 ? w * (0.08f + dx) : w * (0.92f - dx),
                                     std::max(h * (float(ry % m) * 0.01f), nozzle + 2 - 2 * itemH));
        }
    return l;
}

// Leaves out the folder, so names compare equal whichever pack the picture came from. A sprite
// without a texture gives an empty name instead of a crash.
std::string fileOf(const Sprite* s) {
    const Texture2D* t = s->getTexture();
    return t ? fs::path(t->getPath()).filename().string() : "";
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // rows bottom to top, so (x, y) is the layer's point
    // Four bytes to a pixel with alpha last: in a picture 480 wide, (2, 1) is pixel 482 and its
    // alpha is byte 1931. The coordinates are not checked.
    uint8_t alpha(int x, int y) const { return px[(std::size_t(y) * w + x) * 4 + 3]; }
};
Picture pixelsOf(const RenderTexture* rt) {
    probe::PointPixels p = probe::pointPixels(rt);
    return {p.w, p.h, std::move(p.px)};
}

// Distance from p to the segment a-b, not to the endless line. The projection is clamped to the
// ends, so beyond a or b the distance to that end counts. For (240, 290) and the segment (70,
// 270)-(410, 270), t is 0.5 and the result 20. A segment without length is treated as the point a,
// which avoids dividing by zero.
float distance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a, ap = p - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0;
    const Vec2 q = a + ab * t - p;
    return std::sqrt(q.x * q.x + q.y * q.y);
}

// The cloth's stroke: pixels right on it, and pixels well clear of the 40-point eraser.
struct Band {
    Vec2 a, b;
    // The half added to x and y measures from the pixel's centre.
    bool core(int x, int y) const { return distance(Vec2(x + 0.5f, y + 0.5f), a, b) <= 6; }
    // Half of the eraser is 20 points, so this leaves 10 to spare. Pixels between 6 and 30 points
    // away are in neither group, because the eraser's edge may wipe them partly.
    bool clear(int x, int y) const { return distance(Vec2(x + 0.5f, y + 0.5f), a, b) > 30; }
    // The share of core pixels that still look dirty, from 0 to 1. Alpha of 16 or less out of 255
    // counts as clean, so a faint rest does not spoil the result; a picture with no core pixels
    // gives 0.
    double coreDirt(const Picture& p) const {
        int n = 0, dirt = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (core(x, y)) {
                    ++n;
                    dirt += p.alpha(x, y) > 16;
                }
        return n ? double(dirt) / n : 0;
    }
    // Counts bytes, so one changed pixel can add up to 4. Both pictures are read with p's width
    // and height and must therefore be the same size.
    int clearChanges(const Picture& p, const Picture& q) const {
        int n = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (clear(x, y))
                    for (int c = 0; c < 4; ++c) {
                        const std::size_t i = (std::size_t(y) * p.w + x) * 4 + c;
                        n += p.px[i] != q.px[i];
                    }
        return n;
    }
};

// Across the windscreen, where every interior is transparent and both dirt pictures hang.
const Band kWindscreen{Vec2(70, 270), Vec2(410, 270)};

class CleanInTruckTest : public StationFixture {
protected:
    void SetUp() override { startDriver(480, 320); }
    void TearDown() override {
        StationFixture::TearDown();
    }

    void startDriver(int w, int h, const std::string& assets = "") {
        StationFixture::startDriver(w, h, assets);
        GameSharedService::getGameInstance()->reset();
    }

    void enter() {
        // Must be the last thing before the scene is built: expectedLayout replays the draws from
        // this state, and a draw in between would put every prediction off.
        m_before = Rand48::now();
        Scene* scene = CT::scene();
        // The scene does not hand out its station, so it is looked for by type among the scene's
        // direct children.
        for (Node* child : scene->getChildren())
            if (auto* station = dynamic_cast<CT*>(child)) m_station = station;
        ASSERT_NE(m_station, nullptr);
        Director* d = Director::getInstance();
        // The first scene of a driver has to be started with runWithScene; on a later visit the
        // running one is replaced.
        if (d->getRunningScene()) d->replaceScene(scene);
        else d->runWithScene(scene);
        m_driver->step(2);
    }

    Vec2 world(const Node* n, Vec2 local) const { return n->convertToWorldSpace(local); }

    // The lowest the nozzle goes on the 3:2 window the station fills: the vacuum held by the
    // middle of its canister with the finger on the top edge of the bottom tenth.
    float lowestNozzle() const {
        const KXTouchableSprite* vacuum = m_station->getVacuum();
        return 0.1f * kSizeDevice.height + (vacuum->getAnchorPoint().y - CT::kVacuumGrip) * vacuum->getContentSize().height;
    }

    // Takes the tool by the middle of its picture and remembers how far that is from its anchor,
    // the point the tests steer. With an anchor at 0.95 of the height, a tool 200 high and
    // unscaled has the finger 90 points below the anchor.
    void grab(KXTouchableSprite* tool) {
        const Size s = tool->getContentSize();
        const Vec2 finger = world(tool, Vec2(s.width / 2, s.height / 2));
        m_grabOffset = finger - world(tool, tool->getAnchorPointInPoints());
        m_finger = finger;
        m_driver->down(finger);
    }
    // Moves the finger so the tool's anchor lands on q (station space), one frame per move.
    void tipTo(Vec2 q) {
        // The finger goes where it must be for the anchor to meet q: with that offset of (0, -90)
        // and the station unscaled at the origin, tipping to (240, 120) puts the finger at (240,
        // 30).
        m_finger = world(m_station, q) + m_grabOffset;
        m_driver->move(m_finger);
        m_driver->step(1);
    }
    // Lifts the finger where it last was, so letting go adds no movement of its own.
    void release() {
        m_driver->up(m_finger);
        m_driver->step(1);
    }
    // The tool jumps from where it lay to a in the first move, then goes to b in steps of about 4
    // points. From x 70 to 410 that makes 85 steps and 86 moves, both ends included.
    void stroke(KXTouchableSprite* tool, Vec2 a, Vec2 b) {
        grab(tool);
        const Vec2 d = b - a;
        // At least one step, so that a stroke with a equal to b, or very short, does not divide by
        // zero below.
        const int steps = std::max(1, int(std::sqrt(d.x * d.x + d.y * d.y) / 4));
        for (int i = 0; i <= steps; ++i) tipTo(a + d * (float(i) / steps));
        release();
    }
    // Goes through world coordinates, so the tap lands on the button however the station or the
    // button is scaled.
    void pressNext() {
        MenuItem* next = m_station->getNextItem();
        m_driver->tap(world(next, Vec2(next->getContentSize().width / 2, next->getContentSize().height / 2)));
    }

    // Items whose box (four times the item about its centre) holds p, among those not in `done`.
    std::vector<Sprite*> boxesHolding(Vec2 p, const std::set<Sprite*>& done) const {
        // The test's own account of what the nozzle should take, in the order of the station's
        // rubbish. An item of 10 × 8 at (100, 100) answers for x 80 to 120 and y 84 to 116, edges
        // included.
        std::vector<Sprite*> out;
        for (const auto& item : m_station->getRubbish()) {
            const Vec2 c = item->getPosition();
            const Size s = item->getContentSize();
            if (done.count(item.get())) continue;
            if (p.x >= c.x - 2 * s.width && p.x <= c.x + 2 * s.width && p.y >= c.y - 2 * s.height &&
                p.y <= c.y + 2 * s.height)
                out.push_back(item.get());
        }
        return out;
    }
    // Plain pointers, so the station's list can be compared directly with the ones the tests
    // collect.
    std::vector<Sprite*> sucked() const {
        std::vector<Sprite*> out;
        for (const auto& s : m_station->getSuckedRubbish()) out.push_back(s.get());
        return out;
    }

    // A trace line begins with its frame number, and strtol stops at the first character that is
    // not part of it.
    std::vector<long> traceFrames(const std::string& text) const {
        std::vector<long> frames;
        for (const auto& line : m_trace)
            if (line.find(text) != std::string::npos) frames.push_back(std::strtol(line.c_str(), nullptr, 10));
        return frames;
    }
    // Counts lines, not occurrences: a line that holds the text twice still adds 1.
    int count(const std::vector<std::string>& lines, const std::string& text) const {
        int n = 0;
        for (const auto& line : lines) n += line.find(text) != std::string::npos;
        return n;
    }

    CT* m_station = nullptr;
    Rand48 m_before;
    Vec2 m_grabOffset, m_finger;
};

class CleanInTruckFrameTest : public CleanInTruckTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    // Takes the place of the base set-up instead of adding to it, so one driver starts, in the
    // window size under test.
    void SetUp() override { startDriver(GetParam().first, GetParam().second); }
};

TEST_P(CleanInTruckFrameTest, BuildsTheStationInItsDrawingOrderAnchoredMiddleBottom) {
    enter();
    EXPECT_EQ(count(m_trace, "host showAD false"), 1);
    const Size win = Director::getInstance()->getWinSize();
    const float s = SHUtilities::calculateFitScaleTimes(kSizeDevice);
    EXPECT_FLOAT_EQ(m_station->getScale(), s);
    EXPECT_NEAR(m_station->getPositionX(), win.width / 2 - s * kSizeDevice.width / 2, 1e-3);
    EXPECT_NEAR(m_station->getPositionY(), 0, 1e-3);
    EXPECT_EQ(m_station->getParent()->getChildrenCount(), 1u) << "no background layer";

    // Under all, the bleed, shown only where the window reaches past the picture (not at 3:2);
    // then the hall behind the windscreen, dirt B, dirt A, the glass that shows those three in
    // one picture, the interior, 34 rubbish items, the cloth, the next menu, the vacuum, and over
    // all of them the idle hint.
    const std::vector<Node*>& all = m_station->getChildren();
    const bool bleeds = win.width * 2 != win.height * 3;
    ASSERT_EQ(all.size(), 6u + CT::kRubbishCount + 3u + 1u);
    EXPECT_EQ(all[0]->getZOrder(), -11);
    EXPECT_EQ(all[0]->isVisible(), bleeds);
    auto* view = dynamic_cast<Sprite*>(all[1]);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getZOrder(), -10);
    EXPECT_EQ(view->getPosition(), Vec2(kSizeDevice.width / 2, kSizeDevice.height - 70));
    ASSERT_NE(view->getTexture(), nullptr);
    EXPECT_NE(view->getTexture()->getPath().find("cn_view.png"), std::string::npos);
    const std::vector<Node*> children(all.begin() + 2, all.end());
    EXPECT_NE(dynamic_cast<SHIdleHint*>(children.back()), nullptr);
    EXPECT_EQ(children.back()->getZOrder(), 100);
    EXPECT_EQ(children[0], m_station->getDirtTextureB());
    EXPECT_EQ(children[0]->getZOrder(), -4);
    EXPECT_EQ(children[1], m_station->getDirtTextureA());
    EXPECT_EQ(children[1]->getZOrder(), -3);
    EXPECT_EQ(children[2], m_station->getGlass());
    EXPECT_EQ(children[2]->getZOrder(), -2);
    EXPECT_EQ(children[3], m_station->getInteriorSprite());
    for (int i = 0; i < CT::kRubbishCount; ++i) {
        EXPECT_EQ(children[4 + i], m_station->getRubbish()[i].get()) << i;
        EXPECT_EQ(children[4 + i]->getZOrder(), 0);
    }
    const std::size_t k = 4 + CT::kRubbishCount;
    EXPECT_EQ(children[k], m_station->getCloth());
    EXPECT_EQ(children[k]->getZOrder(), 1) << "over the stars when they come";
    EXPECT_NE(dynamic_cast<Menu*>(children[k + 1]), nullptr);
    EXPECT_EQ(children[k + 1]->getZOrder(), 8);
    EXPECT_EQ(children[k + 2], m_station->getVacuum());
    EXPECT_EQ(children[k + 2]->getZOrder(), 20);

    const float w = kSizeDevice.width, h = kSizeDevice.height;
    for (RenderTexture* rt : {m_station->getDirtTextureA(), m_station->getDirtTextureB()}) {
        EXPECT_EQ(rt->getPosition(), Vec2(w / 2, h / 2));
        EXPECT_EQ(rt->getSprite()->getContentSize(), Size(480, 320));
        const int d = Director::getInstance()->getContentScaleFactor();
        EXPECT_EQ(rt->getPixelsWide(), 480 * d) << "as sharp as the screen";
        EXPECT_EQ(rt->getPixelsHigh(), 320 * d);
    }
    EXPECT_EQ(m_station->getInteriorSprite()->getPosition(), Vec2(w / 2, h / 2));
    KXTouchableSprite* vacuum = m_station->getVacuum();
    EXPECT_EQ(vacuum->getAnchorPoint(), Vec2(0.5f, 0.95f));
    EXPECT_EQ(vacuum->getPosition(), Vec2(w / 2, h / 2)) << "parked between the seats";
    KXTouchableSprite* cloth = m_station->getCloth();
    EXPECT_EQ(cloth->getAnchorPoint(), Vec2(0.56f, 0.8f));
    EXPECT_EQ(cloth->getPosition(), Vec2(0.77f * w, 0.88f * h)) << "above the dashboard";
    EXPECT_EQ(cloth->getDelegate(), m_station);
    EXPECT_EQ(vacuum->getDelegate(), m_station);
    MenuItem* next = m_station->getNextItem();
    // Grown to a finger's width on short windows, it stays flush with the corner.
    const Size ns(next->getContentSize().width * next->getScale(), next->getContentSize().height * next->getScale());
    ASSERT_GT(ns.width, 0);
    EXPECT_EQ(next->getPosition(), Vec2(w - ns.width / 2, h - ns.height / 2)) << "top-right corner";
    EXPECT_EQ(m_station->getEraser()->getBlendFunc(), BlendFunc::erase());
    EXPECT_EQ(m_station->getEraser()->getParent(), nullptr);
}

// The cloth wipes both dirt layers along its path and nowhere else; the vacuum leaves them.
TEST_P(CleanInTruckFrameTest, ClothLowersTheDirtOnlyAlongItsPath) {
    enter();
    const Picture a0 = pixelsOf(m_station->getDirtTextureA()), b0 = pixelsOf(m_station->getDirtTextureB());
    // There must be dirt under the stroke to begin with, or the later check for less than a tenth
    // of it would prove nothing. The random pictures differ, so the limit is low.
    ASSERT_GT(kWindscreen.coreDirt(a0), 0.03);
    ASSERT_GT(kWindscreen.coreDirt(b0), 0.03);

    // Above the dashboard's boxes, so nothing is sucked up either; it ends clear of the cloth.
    stroke(m_station->getVacuum(), Vec2(410, 300), Vec2(70, 300));
    EXPECT_EQ(m_station->getSuckedRubbish().size(), 0u);
    // Compared byte for byte over the whole layer, so even a faint mark from the vacuum would
    // show.
    EXPECT_EQ(pixelsOf(m_station->getDirtTextureA()).px, a0.px) << "the vacuum does not wipe";
    EXPECT_EQ(pixelsOf(m_station->getDirtTextureB()).px, b0.px);

    stroke(m_station->getCloth(), kWindscreen.a, kWindscreen.b);
    const Picture a1 = pixelsOf(m_station->getDirtTextureA()), b1 = pixelsOf(m_station->getDirtTextureB());
    // Relative to the dirt before: a share of 0.05 must fall below 0.005.
    EXPECT_LT(kWindscreen.coreDirt(a1), 0.1 * kWindscreen.coreDirt(a0));
    EXPECT_LT(kWindscreen.coreDirt(b1), 0.1 * kWindscreen.coreDirt(b0));
    // This also covers the cloth's jump from its rest place to the start of the stroke, which must
    // leave no trace.
    EXPECT_EQ(kWindscreen.clearChanges(a0, a1), 0);
    EXPECT_EQ(kWindscreen.clearChanges(b0, b1), 0);
    // The cloth stays where it was let go.
    EXPECT_NEAR(m_station->getCloth()->getPositionX(), kWindscreen.b.x, 1e-3);
    EXPECT_NEAR(m_station->getCloth()->getPositionY(), kWindscreen.b.y, 1e-3);
}

// The glass shows the world behind it and both dirt layers as the layers drawn one by one do,
// before and after the cloth has wiped, and in a frame only where it wiped is it drawn again.
TEST_P(CleanInTruckFrameTest, TheGlassShowsWhatItsLayersShow) {
    enter();
    InteriorGlass* glass = m_station->getGlass();
    ASSERT_NE(glass, nullptr);
    auto window = [&](bool withGlass) {
        glass->setVisible(withGlass);
        m_driver->step(1);
        return m_driver->readWindow();
    };
    // Pixels that differ, and by how much at most in a channel.
    auto differ = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int n = 0, most = 0;
        for (std::size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4) {
            int d = 0;
            for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
            n += d > 0, most = std::max(most, d);
        }
        return std::make_pair(n, most);
    };
    const std::vector<uint8_t> layers0 = window(false), glass0 = window(true);
    ASSERT_NE(glass->getPicture(), nullptr);
    ASSERT_EQ(glass0.size(), layers0.size());
    // At most two levels in a few pixels: a quad cut round a cover interpolates its pieces apart.
    EXPECT_LE(differ(glass0, layers0).second, 2);
    EXPECT_LT(differ(glass0, layers0).first, int(glass0.size() / 4 / 1000));
    stroke(m_station->getCloth(), kWindscreen.a, kWindscreen.b);
    const unsigned bakes = glass->bakeCount();
    m_driver->step(30);  // the cloth back at its place
    const std::vector<uint8_t> glass1 = window(true), layers1 = window(false);
    EXPECT_GT(differ(glass1, glass0).first, 1000) << "the wipe shows";
    EXPECT_LE(differ(glass1, layers1).second, 2);
    EXPECT_LT(differ(glass1, layers1).first, int(glass1.size() / 4 / 1000));
    EXPECT_EQ(glass->bakeCount(), bakes) << "the strokes are drawn in where they went, not the whole glass again";
}

// One 3:2 window and one 16:9, so the layout is checked both without and with the bleed.
INSTANTIATE_TEST_SUITE_P(CleanInTruckFrames, CleanInTruckFrameTest,
                         ::testing::Values(std::make_pair(480, 320), std::make_pair(1920, 1080)));

// However short the window, the nozzle reaches every piece of rubbish. A dragged tool keeps part
// of its picture on the screen, and on a short window (the station scaled down) that stops the
// nozzle higher up the seats than on a 3:2 one.
class CleanInTruckReachTest : public CleanInTruckFrameTest {};

TEST_P(CleanInTruckReachTest, TheNozzleReachesEveryPieceOfRubbish) {
    enter();
    KXTouchableSprite* vacuum = m_station->getVacuum();
    ASSERT_NE(vacuum, nullptr);
    // A copy that holds its own references, so the items stay valid through the strokes.
    const std::vector<RefPtr<Sprite>> rubbish = m_station->getRubbish();
    // ... and every piece shows whole, none cut at the window's bottom edge.
    const float bottom = Director::getInstance()->getVisibleOrigin().y;
    for (const RefPtr<Sprite>& item : rubbish)
        EXPECT_GE(item->convertToWorldSpace(Vec2(0, 0)).y, bottom) << fileOf(item.get());
    for (const RefPtr<Sprite>& item : rubbish) {
        // Read again for each item, because an earlier stroke may have taken this one along with
        // its neighbour. For the rest the nozzle starts 8 points above and comes down in two
        // steps.
        const std::vector<Sprite*> done = sucked();
        if (std::find(done.begin(), done.end(), item.get()) == done.end())
            stroke(vacuum, item->getPosition() + Vec2(0, 8), item->getPosition());
    }
    EXPECT_EQ(m_station->getSuckedRubbish().size(), rubbish.size());
}

// From tall to flat: 3:2, 4:3, 16:9 and 20:9.
INSTANTIATE_TEST_SUITE_P(CleanInTruckShapes, CleanInTruckReachTest,
                         ::testing::Values(std::make_pair(480, 320), std::make_pair(480, 360), std::make_pair(480, 270),
                                           std::make_pair(480, 216)));

// Each interior number, forced through the generator's state, with every draw in its place.
class CleanInTruckInteriorTest : public CleanInTruckTest, public ::testing::WithParamInterface<int> {
protected:
    // Looks for a generator state whose first draw gives the wanted interior. The draw's remainder
    // by 4 is one less than the number, so interior 3 needs remainder 2. Each candidate is tried
    // on a copy, and the state is installed before that draw, which leaves it for the station to
    // make.
    void SetUp() override {
        CleanInTruckTest::SetUp();
        m_saved = Rand48::now();
        Rand48 s{{0x330e, 0, 0}};
        for (unsigned short k = 1;; ++k) {
            s.x[1] = k;
            Rand48 probe = s;
            if (probe.next() % 4 == GetParam() - 1) break;
        }
        seed48(s.x);
    }
    // The old state goes back after the station and driver are gone, so draws made while they
    // close do not shift the tests that follow.
    void TearDown() override {
        CleanInTruckTest::TearDown();
        seed48(m_saved.x);
    }
    Rand48 m_saved;
};

TEST_P(CleanInTruckInteriorTest, DrawsPicturesAndRubbishInOrder) {
    enter();
    const Layout want = expectedLayout(m_before, lowestNozzle());
    ASSERT_EQ(want.interior, GetParam());
    EXPECT_EQ(m_station->getInteriorNumber(), GetParam());
    EXPECT_EQ(fileOf(m_station->getInteriorSprite()), "cn" + std::to_string(GetParam()) + ".png");

    // Each dirt layer holds exactly its picture hung from the top border.
    auto expectDirt = [](RenderTexture* layer, const std::string& file) {
        RefPtr<RenderTexture> rt = RenderTexture::create(480, 320);
        Sprite* dirt = Sprite::create(file);
        ASSERT_NE(dirt, nullptr) << file;
        dirt->setAnchorPoint(Vec2(0.5f, 1));
        dirt->setPosition(240, 320);
        rt->beginWithClear(0, 0, 0, 0);
        dirt->visit();
        rt->end();
        EXPECT_EQ(pixelsOf(layer).px, pixelsOf(rt).px) << file;
    };
    expectDirt(m_station->getDirtTextureA(), want.dirtA);
    expectDirt(m_station->getDirtTextureB(), want.dirtB);

    const auto& rubbish = m_station->getRubbish();
    ASSERT_EQ(rubbish.size(), std::size_t(CT::kRubbishCount));
    const float w = kSizeDevice.width, h = kSizeDevice.height;
    const float top = (GetParam() == 1 ? 0.14f : 0.08f) * h;
    for (int i = 0; i < CT::kRubbishCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fileOf(rubbish[i].get()), want.files[i]);
        EXPECT_NEAR(rubbish[i]->getPositionX(), want.positions[i].x, 1e-3);
        EXPECT_NEAR(rubbish[i]->getPositionY(), want.positions[i].y, 1e-3);
        EXPECT_EQ(rubbish[i]->getParent(), m_station);
        if (i < CT::kDashboardRubbish) continue;
        EXPECT_LE(rubbish[i]->getPositionY(), std::max(top, lowestNozzle() + 2 - 2 * rubbish[i]->getContentSize().height) + 1e-3);
        const float x = rubbish[i]->getPositionX() / w;
        if (i < CT::kDashboardRubbish + CT::kSeatRubbish) {
            EXPECT_TRUE(x >= 0.08f - 1e-4f && x <= 0.32f + 1e-4f) << x;
        } else {
            EXPECT_TRUE(x >= 0.68f - 1e-4f && x <= 0.92f + 1e-4f) << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CleanInTruckInteriors, CleanInTruckInteriorTest, ::testing::Values(1, 2, 3, 4));

// Across the dashboard and back: the items whose boxes held the nozzle at a move, each once.
TEST_F(CleanInTruckTest, VacuumSucksWhatItsNozzleReachesOnceEach) {
    enter();
    const Picture a0 = pixelsOf(m_station->getDirtTextureA());
    KXTouchableSprite* vacuum = m_station->getVacuum();
    const float y = 0.65f * kSizeDevice.height;
    std::set<Sprite*> want;
    std::vector<Sprite*> order;
    std::vector<Vec2> suckedAt;
    grab(vacuum);
    auto moveTo = [&](Vec2 q) {
        const std::vector<Sprite*> hit = boxesHolding(q, want);
        tipTo(q);
        for (Sprite* s : hit) {
            want.insert(s);
            order.push_back(s);
            suckedAt.push_back(vacuum->getPosition());
        }
        ASSERT_EQ(sucked(), order);
    };
    for (float x = 120; x <= 0.6f * kSizeDevice.width; x += 4) moveTo(Vec2(x, y));
    ASSERT_GE(order.size(), 2u) << "the first two dashboard items lie on the way";
    const std::size_t after = order.size();
    for (float x = 0.6f * kSizeDevice.width; x >= 120; x -= 4) moveTo(Vec2(x, y));
    EXPECT_EQ(order.size(), after) << "the way back finds nothing new";
    EXPECT_EQ(count(m_trace, "playEffect suck.wav"), int(order.size())) << "a slurp for every item";

    m_driver->runSeconds(0.35);
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(order[i]->getScale(), 0, 1e-4) << "shrunk to nothing";
        EXPECT_NEAR(order[i]->getPositionX(), suckedAt[i].x, 1e-3) << "into the nozzle";
        EXPECT_NEAR(order[i]->getPositionY(), suckedAt[i].y, 1e-3);
        EXPECT_EQ(order[i]->getParent(), m_station) << "it stays in the layer";
        EXPECT_EQ(order[i]->numberOfRunningActions(), 0u);
    }
    // Passing over a sucked item's old place again starts nothing.
    moveTo(m_station->getRubbish()[0]->getPosition() + Vec2(0, 0.5f));
    for (Sprite* s : order) EXPECT_EQ(s->numberOfRunningActions(), 0u);
    release();

    // Everything else lies where it was put, untouched; only dashboard items were on the way.
    const Layout placed = expectedLayout(m_before, lowestNozzle());
    for (int i = 0; i < CT::kRubbishCount; ++i) {
        SCOPED_TRACE(i);
        Sprite* item = m_station->getRubbish()[i].get();
        if (want.count(item)) {
            EXPECT_LT(i, CT::kDashboardRubbish);
            continue;
        }
        EXPECT_EQ(item->getScale(), 1.0f);
        EXPECT_EQ(item->numberOfRunningActions(), 0u);
        EXPECT_NEAR(item->getPositionX(), placed.positions[i].x, 1e-3);
        EXPECT_NEAR(item->getPositionY(), placed.positions[i].y, 1e-3);
    }
    EXPECT_EQ(pixelsOf(m_station->getDirtTextureA()).px, a0.px);
}

// The stars wait for the interior to look clean: no rubbish left and no mud on the glass, in
// either order.
TEST_F(CleanInTruckTest, TheStarsComeOnceTheRubbishIsGoneAndTheGlassIsClean) {
    const auto bursts = [] { return probe::countRewards(Director::getInstance()->getRunningScene()); };
    for (const bool rubbishFirst : {true, false}) {
        SCOPED_TRACE(rubbishFirst ? "rubbish first" : "glass first");
        enter();
        m_trace.clear();
        ASSERT_FALSE(m_station->glassClean()) << "the car comes in muddy";
        const auto& rubbish = m_station->getRubbish();
        auto suckAll = [&] {
            grab(m_station->getVacuum());
            for (std::size_t i = 0; i < rubbish.size(); ++i) {
                if (m_station->isSucked(rubbish[i].get())) continue;  // went with a neighbour
                EXPECT_EQ(bursts(), 0) << "not while rubbish is left: " << i;
                tipTo(rubbish[i]->getPosition());
            }
            release();
            ASSERT_EQ(m_station->getSuckedRubbish().size(), rubbish.size());
        };
        // Wipes row after row down from the top, as a child would, until the glass is clean.
        auto wipeAll = [&] {
            for (float y = 318; y > 0 && !m_station->glassClean(); y -= 8) {
                EXPECT_EQ(bursts(), 0) << "not over a muddy windscreen: " << y;
                stroke(m_station->getCloth(), Vec2(0, y), Vec2(480, y));
                m_driver->runSeconds(0.4);  // the cloth back home, clear of the next button
            }
            ASSERT_TRUE(m_station->glassClean());
        };
        if (rubbishFirst) {
            suckAll();
            EXPECT_EQ(bursts(), 0) << "the rubbish is gone but the glass is muddy";
            wipeAll();
        } else {
            wipeAll();
            EXPECT_EQ(bursts(), 0) << "the glass is clean but rubbish is left";
            suckAll();
        }
        EXPECT_EQ(bursts(), 1);
        // The next button shows whole through the burst, and each tool once it is back at rest.
        Scene* running = Director::getInstance()->getRunningScene();
        RefPtr<Node> burst;
        probe::forEach(running, [&](Node* n) {
            if (dynamic_cast<SHReward*>(n)) burst = n;
        });
        ASSERT_NE(burst, nullptr);
        for (; burst->getParent(); m_driver->step(1)) {
            std::vector<Node*> clear{m_station->getNextItem()};
            for (KXTouchableSprite* tool : {m_station->getVacuum(), m_station->getCloth()})
                if (tool->getPosition() == m_station->restPosition(tool)) clear.push_back(tool);
            const carcare::Picture screen = carcare::drawInWindow(running, m_driver->windowInPoints());
            for (Node* piece : clear) {
                const carcare::Shown shown = carcare::shownPixels(running, screen, piece);
                EXPECT_EQ(shown.seen, shown.own) << "points of " << piece->className() << " under the stars at frame "
                                                 << traceFrame();
            }
        }
        EXPECT_EQ(count(m_trace, "playEffect yay.wav"), 1);
        stroke(m_station->getCloth(), Vec2(0, 270), Vec2(480, 270));
        EXPECT_EQ(count(m_trace, "playEffect yay.wav"), 1) << "once a visit";
        m_driver->runSeconds(1.3);
        EXPECT_EQ(bursts(), 0) << "the burst removes itself";
        EXPECT_NE(probe::onStage<CT>(), nullptr) << "and the station goes on as before";
    }
}

TEST_F(CleanInTruckTest, TwoItemsUnderTheNozzleAreSuckedInTheSameMove) {
    enter();
    // Index 10 belongs to the left seat and 25 to the right, so the two do not start out as
    // neighbours.
    Sprite* first = m_station->getRubbish()[10].get();
    Sprite* second = m_station->getRubbish()[25].get();
    // Moved to a clear spot between the seats, below the dashboard.
    first->setPosition(240, 120);
    second->setPosition(252, 120);
    // The nozzle will be 6 points from either item, well within two widths of it. The exact list
    // also proves that no third piece reaches this spot.
    ASSERT_EQ(boxesHolding(Vec2(246, 120), {}), (std::vector<Sprite*>{first, second}));
    grab(m_station->getVacuum());
    // The first move parks the nozzle high above the rubbish, so the jump down that follows is a
    // single move into both boxes at once.
    tipTo(Vec2(246, 300));
    ASSERT_TRUE(m_station->getSuckedRubbish().empty());
    tipTo(Vec2(246, 120));
    EXPECT_EQ(sucked(), (std::vector<Sprite*>{first, second}));
    // One action for each item: being taken in the same move must not start a second one on
    // either.
    EXPECT_EQ(first->numberOfRunningActions(), 1u);
    EXPECT_EQ(second->numberOfRunningActions(), 1u);
    release();
}

TEST_F(CleanInTruckTest, VacuumSoundRepeatsWhileHeldAndStopsAtRelease) {
    enter();
    KXTouchableSprite* vacuum = m_station->getVacuum();
    // The second round shows that releasing clears the repeat and a new grab starts it afresh.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_trace.clear();
        grab(vacuum);
        const long grabbed = long(traceFrame());
        // Room for the sound at 0 and 3 s but not for the one at 6 s, hence two plays.
        m_driver->runSeconds(3.2);
        const std::vector<long> plays = traceFrames("playEffect cleaner.wav");
        ASSERT_EQ(plays.size(), 2u);
        EXPECT_NEAR(plays[0], grabbed, 1);
        // 180 frames are 3 s at 60 frames a second.
        EXPECT_NEAR(plays[1] - plays[0], 180, 2);
        // The id changes with every play, so the release has to stop the latest one; an older id
        // would leave the sound running.
        const unsigned last = m_station->getCleanerSoundId();
        EXPECT_EQ(count(m_trace, "playEffect cleaner.wav -> " + std::to_string(last)), 1);
        const long released = long(traceFrame());
        release();
        const std::vector<long> stops = traceFrames("stopEffect " + std::to_string(last));
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_NEAR(stops[0], released, 1) << "at once";
        // Longer than the 3 s between plays, so a repeat that outlived the release would show up
        // as a third play.
        m_driver->runSeconds(4);
        EXPECT_EQ(traceFrames("playEffect cleaner.wav").size(), 2u) << "the repeat ends with the release";
    }
    // The cloth makes no vacuum sound.
    m_trace.clear();
    stroke(m_station->getCloth(), Vec2(100, 270), Vec2(140, 270));
    EXPECT_EQ(count(m_trace, "cleaner.wav"), 0);
    EXPECT_GE(count(m_trace, "playEffect cloth.wav"), 1) << "the cloth rubs with a sound of its own";
}

TEST_F(CleanInTruckTest, NextLeadsOnOnceForADoublePress) {
    enter();
    RefPtr<Node> car = Node::create();
    // Something for the shared state to hold, to see that it comes through the change of station.
    GameSharedService::getGameInstance()->m_pCarNode = car.get();
    m_log.clear();
    m_trace.clear();
    pressNext();
    m_driver->step(1);
    pressNext();  // a second press within 0.1 s
    m_driver->runSeconds(1);
    // Both presses are heard although only one of them leads on, so the button itself is not what
    // holds back the second.
    EXPECT_EQ(count(m_trace, "playEffect sub_button.wav"), 2);
    EXPECT_EQ(count(m_log, "~~~~~~~~~~~~~~~1"), 1) << "one next station was built";
    EXPECT_NE(probe::onStage<OilScene>(), nullptr);
    bool stillHere = false;
    // The running scene must have no station of the old kind left among its children.
    for (Node* child : Director::getInstance()->getRunningScene()->getChildren())
        stillHere |= dynamic_cast<CT*>(child) != nullptr;
    EXPECT_FALSE(stillHere);
    EXPECT_EQ(GameSharedService::getGameInstance()->m_pCarNode.get(), car.get()) << "the car node is not touched";
}

TEST_F(CleanInTruckTest, BackKeyAsksForTheExitDialogAndChangesNothing) {
    GameSharedService* state = GameSharedService::getGameInstance();
    RefPtr<Node> car = Node::create();
    // Values that differ from one another, set before the station is built, so that entering is
    // covered by the check as well as the back key.
    state->m_nCarSeries = 4;
    state->m_nSelectedCar = 3;
    state->m_nAutoWashPhase = 2;
    state->m_pCarNode = car.get();
    enter();
    Scene* running = Director::getInstance()->getRunningScene();
    m_log.clear();
    m_trace.clear();
    m_driver->key(carcare::Key::Back);
    m_driver->step(30);
    EXPECT_EQ(count(m_trace, "host showExitConfirmDlg"), 1);
    EXPECT_EQ(count(m_log, "~~~~~~~~~~~~~~~2"), 1);
    // The same scene object, so the station was neither left nor built again.
    EXPECT_EQ(Director::getInstance()->getRunningScene(), running);
    EXPECT_EQ(state->m_nCarSeries, 4);
    EXPECT_EQ(state->m_nSelectedCar, 3);
    EXPECT_EQ(state->m_nAutoWashPhase, 2);
    EXPECT_EQ(state->m_pCarNode.get(), car.get());
    // The test holds the car by its own reference, and having no parent shows that the station did
    // not add it.
    EXPECT_EQ(car->getParent(), nullptr) << "the car is not shown here";
    EXPECT_TRUE(m_station->getSuckedRubbish().empty());
}

TEST_F(CleanInTruckTest, LeavingKeepsOnlyWhatTheSharedStateHolds) {
    // An empty scene pushes the old one out and a few frames let it go. Sprite frames are cleared
    // before textures because a frame holds its texture, which would otherwise still count as
    // used.
    auto settle = [this] {
        Director::getInstance()->replaceScene(Scene::create());
        m_driver->step(3);
        SpriteFrameCache::instance().removeUnusedSpriteFrames();
        TextureCache::instance().removeUnusedTextures();
        m_driver->step(1);
    };
    RefPtr<Node> car = Node::create();
    GameSharedService::getGameInstance()->m_pCarNode = car.get();
    // Two full visits: whatever the next screen caches for good is in both counts.
    auto visit = [&] {
        enter();
        stroke(m_station->getVacuum(), Vec2(120, 208), Vec2(300, 208));
        stroke(m_station->getCloth(), kWindscreen.a, kWindscreen.b);
        pressNext();
        m_driver->runSeconds(1);
        // The station goes with its scene, so the pointer is dropped before anything could use it.
        m_station = nullptr;
        settle();
        return Ref::liveObjectCount();
    };
    // Starts from an empty scene so that both visits enter through replaceScene and their counts
    // can be compared.
    Director::getInstance()->runWithScene(Scene::create());
    m_driver->step(1);
    const std::size_t afterFirst = visit();
    // The first visit may fill caches; from the second on, one more live object means a leak.
    EXPECT_EQ(visit(), afterFirst) << "a visit leaves nothing behind";
    EXPECT_EQ(GameSharedService::getGameInstance()->m_pCarNode.get(), car.get());
    // A third reference would mean that a station or scene still holds the car.
    EXPECT_EQ(car->referenceCount(), 2u) << "the shared state and this test";
}

// A copy of the pack without some pictures: logged, and the station keeps running.
struct MissingCase {
    // removed lists the files left out of the pack; logged is how the reported name begins. A
    // beginning such as cn matches whichever of the pictures the draw asked for.
    std::vector<std::string> removed;
    std::string logged;
};

class CleanInTruckMissingTest : public CleanInTruckTest, public ::testing::WithParamInterface<MissingCase> {
protected:
    void SetUp() override {
        m_pack = packWithout(GetParam().removed, "interior");
        ASSERT_FALSE(m_pack.empty());
        startDriver(480, 320, m_pack.string());
    }
    // The driver is closed first, so nothing reads the copied pack when its folder is deleted.
    void TearDown() override {
        CleanInTruckTest::TearDown();
        fs::remove_all(m_pack);
    }
    bool removed(const std::string& file) const {
        return std::count(GetParam().removed.begin(), GetParam().removed.end(), file) > 0;
    }
    fs::path m_pack;
};

TEST_P(CleanInTruckMissingTest, LogsItAndKeepsCleaning) {
    enter();
    m_driver->runSeconds(0.5);
    // A piece whose picture is missing still has its entry, so indices and totals stay as they are
    // with a full pack.
    EXPECT_EQ(m_station->getRubbish().size(), std::size_t(CT::kRubbishCount));
    // A tool without its picture is null, and the branch below allows that only in the case that
    // removed it.
    if (KXTouchableSprite* vacuum = m_station->getVacuum()) {
        Sprite* target = m_station->getRubbish()[1].get();
        // Without pictures the pieces have no size and so no box for the nozzle to meet; the
        // stroke is then left out.
        if (target->getContentSize().width > 0) {
            stroke(vacuum, Vec2(240, 160), target->getPosition());
            EXPECT_FALSE(m_station->getSuckedRubbish().empty());
        }
    } else {
        EXPECT_TRUE(removed("xcq.png"));
    }
    if (KXTouchableSprite* cloth = m_station->getCloth()) {
        const Picture a0 = pixelsOf(m_station->getDirtTextureA());
        stroke(cloth, kWindscreen.a, kWindscreen.b);
        const Picture a1 = pixelsOf(m_station->getDirtTextureA());
        // Without mouth.png the cloth wipes nothing, and without the dirt pictures there is
        // nothing to wipe: either way the layer must stay as it was. wuzi-1.png stands for the
        // whole set, since the one case that removes it removes all five.
        if (removed("mouth.png") || removed("wuzi-1.png")) {
            EXPECT_EQ(a1.px, a0.px);
        } else {
            EXPECT_LT(kWindscreen.coreDirt(a1), 0.1 * kWindscreen.coreDirt(a0));
        }
    } else {
        EXPECT_TRUE(removed("maojinD.png"));
    }
    EXPECT_GE(count(m_log, "interior cleaning: missing picture " + GetParam().logged), 1);
    std::vector<std::string> missing;
    for (const auto& line : m_log)
        if (line.find("missing picture") != std::string::npos) missing.push_back(line);
    // A set drops repeats, so equal sizes mean that no line came twice.
    const std::set<std::string> distinct(missing.begin(), missing.end());
    EXPECT_EQ(distinct.size(), missing.size()) << "each file is logged once";
    m_log.clear();
    pressNext();
    m_driver->runSeconds(1);
    EXPECT_EQ(count(m_log, "~~~~~~~~~~~~~~~1"), 1) << "next still leads on";
}

// All five go together because the draws may pick any of them, and a single missing one would be
// noticed only in some runs.
const std::vector<std::string> kAllDirt = {"wuzi.png", "wuzi-1.png", "wuzi-2.png", "wuzi-3.png", "wuzi-4.png"};

INSTANTIATE_TEST_SUITE_P(CleanInTruckPack, CleanInTruckMissingTest,
                         ::testing::Values(MissingCase{{"xcq.png"}, "xcq.png"},
                                           MissingCase{{"maojinD.png"}, "maojinD.png"},
                                           MissingCase{{"mouth.png"}, "mouth.png"},
                                           MissingCase{{"cn1.png", "cn2.png", "cn3.png", "cn4.png"}, "cn"},
                                           MissingCase{kAllDirt, "wuzi"},
                                           MissingCase{std::vector<std::string>(rubishPi, rubishPi + 12), ""}),
                         [](const ::testing::TestParamInfo<MissingCase>& info) {
                             // gtest accepts no dots or dashes in these names, so the first
                             // removed file is stripped to letters and digits: xcq.png becomes
                             // xcqpng. Two cases must not begin with the same file, as names have
                             // to be unique.
                             std::string name;
                             for (char c : info.param.removed.front())
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

}  // namespace

namespace {
// Whether at least 44 points (or half) of the tool's picture lie on the visible screen each way.
bool reachable(const KXTouchableSprite* tool) {
    const Rect box = tool->worldBox();
    const Vec2 o = Director::getInstance()->getVisibleOrigin();
    const Size v = Director::getInstance()->getVisibleSize();
    // The length of the overlap between picture and screen across; it is negative when they do not
    // meet, which fails the check below.
    const float inX = std::min(box.maxX(), o.x + v.width) - std::max(box.minX(), o.x);
    const float inY = std::min(box.maxY(), o.y + v.height) - std::max(box.minY(), o.y);
    const float k = KXTouchableSprite::kMinOnScreen;
    // A picture 120 wide must show 44 points, one 60 wide only 30, because half of it is less than
    // 44. The small allowance takes up rounding.
    return inX >= std::min(k, box.size.width / 2) - 1e-3f && inY >= std::min(k, box.size.height / 2) - 1e-3f;
}
}  // namespace

// Held by a corner of its picture and dragged into the screen's corner, a tool keeps enough of
// its picture on the screen to be grabbed again; let go there, it goes back to its rest place.
TEST_F(CleanInTruckTest, ToolsStayOnTheScreenAndGoBackToTheirRestPlace) {
    enter();
    for (KXTouchableSprite* tool : {m_station->getVacuum(), m_station->getCloth()}) {
        ASSERT_NE(tool, nullptr);
        const Vec2 rest = m_station->restPosition(tool);
        EXPECT_EQ(tool->getPosition(), rest);
        const Size s = tool->getContentSize();
        // Two points inside the picture's upper right corner, dragged to one point inside the
        // screen's lower left: without a limit only about 3 points of the tool would remain in
        // view.
        const Vec2 from = world(tool, Vec2(s.width - 2, s.height - 2));
        const Vec2 corner = Director::getInstance()->getVisibleOrigin() + Vec2(1, 1);
        m_driver->drag(from, corner, 0.3);
        // Checked before time runs on, while the tool is still near the corner; the way back comes
        // in the 0.4 s after it.
        EXPECT_TRUE(reachable(tool)) << probe::centre(tool).x << "," << probe::centre(tool).y;
        m_driver->runSeconds(0.4);
        EXPECT_EQ(tool->getPosition(), rest);
    }
}
