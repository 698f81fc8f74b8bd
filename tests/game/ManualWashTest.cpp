// The manual wash played as a child would: tool-bar taps, drags over the car, time. Checks the
// car node's layout, the render textures' pixels, the drops, the sounds and what outlives it.
#include <gtest/gtest.h>

#include <cctype>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"
#include "game/app/GameSharedService.h"
#include "PackWithout.h"
#include "RewardProbe.h"
#include "ScreenProbe.h"
#include "game/scenes/CleanInTruckScene.h"
#include "game/scenes/ManualWashCarScene.h"
#include "game/sprites/ToeSprite.h"
#include "game/support/Constants.h"

using namespace engine;
namespace fs = std::filesystem;
using MW = ManualWashCarScene;

namespace {

// Just enough JSON to read the driver's scene dump.
namespace json {
// One struct serves every kind of value, and only the member that belongs to kind is filled. The
// accessors do not check kind: number() of a string or of a missing field is 0, and string() of a
// number is empty.
struct Value {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool b = false;
    double n = 0;
    std::string s;
    std::vector<Value> items;
    std::map<std::string, Value> fields;
    const Value& at(const std::string& key) const {
        // A missing field gives this shared empty value, so lookups can be chained without a check
        // at each step. It is static because a reference to it is returned.
        static const Value none;
        auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
    double number() const { return n; }
    const std::string& string() const { return s; }
    bool boolean() const { return b; }
};

// A recursive reader with a single cursor, i. Each function leaves the cursor just behind what it
// has read. It keeps a reference to the text, which must therefore outlive the parser, and it
// expects the well-formed output of the driver rather than checking it.
struct Parser {
    const std::string& t;
    std::size_t i = 0;
    void ws() { while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i; }
    std::string str() {
        std::string out;
        // Called with the cursor on the opening quote, which the first ++i steps over. A backslash
        // is dropped and the character after it taken as it is: \" gives a quote, but \n gives the
        // letter n.
        for (++i; i < t.size() && t[i] != '"'; ++i) {
            if (t[i] == '\\' && i + 1 < t.size()) ++i;
            out += t[i];
        }
        ++i;
        return out;
    }
    // The first character after white space decides the kind. Objects and arrays call back into
    // this function for their contents, so nesting goes as deep as the dump does.
    Value value() {
        ws();
        Value v;
        const char c = i < t.size() ? t[i] : '\0';
        if (c == '{') {
            v.kind = Value::Object;
            // White space is skipped before each test for the closing brace, so "{ }" ends at
            // once. For {"tag": 3, "z": 1} a round reads the key, steps over the colon, reads the
            // value and takes the comma if there is one.
            for (++i, ws(); i < t.size() && t[i] != '}'; ws()) {
                std::string key = (ws(), str());
                ws();
                ++i;  // ':'
                v.fields[key] = value();
                ws();
                if (t[i] == ',') ++i;
            }
            ++i;
        } else if (c == '[') {
            v.kind = Value::Array;
            for (++i, ws(); i < t.size() && t[i] != ']'; ws()) {
                v.items.push_back(value());
                ws();
                if (t[i] == ',') ++i;
            }
            ++i;
        } else if (c == '"') {
            v.kind = Value::String;
            v.s = str();
        } else if (t.compare(i, 4, "true") == 0 || t.compare(i, 5, "false") == 0) {
            v.kind = Value::Bool;
            // The comparison above has already matched a whole word, so its first letter is enough
            // to tell true from false and how far to move on.
            v.b = t[i] == 't';
            i += v.b ? 4 : 5;
        } else if (t.compare(i, 4, "null") == 0) {
            i += 4;
        } else {
            v.kind = Value::Number;
            char* end = nullptr;
            // strtod finds the end of the number itself, whether it is 12, -4 or 1.5e3, and the
            // cursor continues from there.
            v.n = std::strtod(t.c_str() + i, &end);
            i = std::size_t(end - t.c_str());
        }
        return v;
    }
};

Value parse(const std::string& text) {
    // The parser only borrows the text while the Value it returns owns copies, so a temporary
    // string may be passed in.
    Parser p{text};
    return p.value();
}

const Value* childWithTag(const Value& node, int tag) {
    // Looks at direct children only and returns the first match. The pointer leads into the parsed
    // tree and is good for as long as that tree lives unchanged.
    for (const Value& c : node.at("children").items)
        if (c.at("tag").number() == tag) return &c;
    return nullptr;
}

// Depth first, the first node that satisfies pred.
const Value* findNode(const Value& node, const std::function<bool(const Value&)>& pred) {
    // The node itself is tested before its children, so a match higher up wins over one below it.
    // Null means that nothing in this subtree matched.
    if (pred(node)) return &node;
    for (const Value& c : node.at("children").items)
        if (const Value* hit = findNode(c, pred)) return hit;
    return nullptr;
}
}  // namespace json

void expectNear(Vec2 a, Vec2 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

// The dirt left, counted over both whole dirt textures (what the station keeps per cell).
long wholeDirtCount(ManualWashCarScene* wash) {
    long n = 0;
    // Reads the textures at their full pixel size, because the station's own count, which a test
    // below compares with this one, is in pixels too. Every fourth byte from index 3 is an alpha
    // value; above 24 it counts as dirt.
    for (RenderTexture* rt : {wash->getDirtTextureA(), wash->getDirtTextureB()}) {
        const std::vector<uint8_t> px = rt->readPixels();
        for (std::size_t i = 3; i < px.size(); i += 4) n += px[i] > 24;
    }
    return n;
}

// Pixels of a 480 × 320 render texture, addressed in the car node's points.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    // Gives the four channels of one pixel without a range check, so x and y must lie inside the
    // picture. With w = 480, (3, 2) is pixel 963 and starts at byte 3852.
    const uint8_t* at(int x, int y) const { return &px[(std::size_t(y) * w + x) * 4]; }
};

Picture pixelsOf(const RenderTexture* rt) {
    // Takes the probe's picture by points instead of readPixels, so the same coordinates serve a
    // 480 × 320 frame and a 1920 × 1080 one.
    probe::PointPixels p = probe::pointPixels(rt);
    return {p.w, p.h, std::move(p.px)};
}

// What `node` draws on its own, in its parent's space.
Picture render(Node* node) {
    RefPtr<RenderTexture> rt = RenderTexture::create(int(kSizeDevice.width), int(kSizeDevice.height));
    // Cleared to full transparency, so alpha stays 0 wherever the node draws nothing and the
    // picture can be compared with the station's own layers.
    rt->beginWithClear(0, 0, 0, 0);
    node->visit();
    rt->end();
    return pixelsOf(rt);
}

int maxDiff(const uint8_t* a, const uint8_t* b) {
    // The largest difference in a single channel, alpha included: (10, 20, 30, 255) against (12,
    // 20, 25, 255) gives 5.
    int d = 0;
    for (int i = 0; i < 4; ++i) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
    return d;
}

// Distance of (x, y) from the segment a-b.
float distance(float x, float y, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a, ap = Vec2(x, y) - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    // t is the place of the nearest point along a-b, clamped so that it stays on the segment. For
    // a = (0, 0), b = (10, 0) and the point (13, 4), t is 1.3 and becomes 1, so the distance is
    // measured to b: 5. When a equals b the length is 0 and t stays 0, which gives the distance to
    // a.
    const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0;
    const Vec2 q = a + ab * t - Vec2(x, y);
    return std::sqrt(q.x * q.x + q.y * q.y);
}

// Shares over the car body's box: pixels right on the stroke, and pixels well clear of it
// (the eraser is 40 points wide, so 30 leaves a margin).
struct Band {
    Vec2 a, b;
    Size body;
    // The half point moves the test to the middle of the pixel. Pixels more than 6 and up to 30
    // points away are neither core nor clear: the eraser's edge falls there, so no test relies on
    // them.
    bool core(int x, int y) const { return distance(x + 0.5f, y + 0.5f, a, b) <= 6; }
    bool clear(int x, int y) const { return distance(x + 0.5f, y + 0.5f, a, b) > 30; }
    template <class In, class Pred>
    double share(In in, Pred pred) const {
        // n counts the pixels that `in` selects and hit those among them that satisfy pred: 50 of
        // 200 gives 0.25. An empty selection gives 0, which would also pass a "less than" check,
        // so the tests first assert that the starting share is large enough.
        int n = 0, hit = 0;
        for (int y = 0; y < int(body.height); ++y)
            for (int x = 0; x < int(body.width); ++x)
                if (in(x, y)) {
                    ++n;
                    hit += pred(x, y);
                }
        return n ? double(hit) / n : 0;
    }
    double coreShare(const std::function<bool(int, int)>& pred) const {
        return share([this](int x, int y) { return core(x, y); }, pred);
    }
    double clearShare(const std::function<bool(int, int)>& pred) const {
        return share([this](int x, int y) { return clear(x, y); }, pred);
    }
    int clearMismatches(const Picture& p, const Picture& q) const {
        // No tolerance here: a difference of 1 in one channel counts, because a stroke must leave
        // pixels clear of it exactly as they were.
        int n = 0;
        for (int y = 0; y < int(body.height); ++y)
            for (int x = 0; x < int(body.width); ++x) n += clear(x, y) && maxDiff(p.at(x, y), q.at(x, y)) > 0;
        return n;
    }
};

// A cover pixel shows dirt when it is opaque and not the plain body.
auto dirtIn(const Picture& cover, const Picture& body) {
    // Two conditions: alpha above 128 leaves out glass and empty places, and a difference above 24
    // from the plain body leaves out small blending differences. The pictures are captured by
    // reference and must outlive the returned function.
    return [&cover, &body](int x, int y) { return cover.at(x, y)[3] > 128 && maxDiff(cover.at(x, y), body.at(x, y)) > 24; };
}
auto opaqueIn(const Picture& layer) {
    // The picture is held by reference. A temporary may be passed when the share is computed in
    // the same expression, since it lives until that expression ends.
    return [&layer](int x, int y) { return layer.at(x, y)[3] > 16; };
}
// Where the foam picture is solid, does the cover show exactly that foam?
auto foamIn(const Picture& cover, const Picture& foam) {
    // Both tests are needed: the foam's alpha of at least 250 picks places where nothing shines
    // through, and only there can the cover be expected to have the foam's own colour, to within
    // 4.
    return [&cover, &foam](int x, int y) { return foam.at(x, y)[3] >= 250 && maxDiff(cover.at(x, y), foam.at(x, y)) <= 4; };
}
auto solidFoam(const Picture& foam) {
    return [&foam](int x, int y) { return foam.at(x, y)[3] >= 250; };
}

std::vector<Node*> drops(Node* carNode) {
    // Drops come out in tag order and missing ones are left out, so the size says how many are on
    // the car, while an index matches the tag offset only when none is missing.
    std::vector<Node*> out;
    for (int i = 0; i < CarNodeTag::kDropCount; ++i)
        if (Node* d = carNode->getChildByTag(CarNodeTag::kFirstDrop + i)) out.push_back(d);
    return out;
}

class ManualWashTest : public StationFixture {
protected:
    void SetUp() override { startDriver(480, 320); }
    void TearDown() override {
        StationFixture::TearDown();
    }

    void startDriver(int w, int h, const std::string& assets = "") {
        StationFixture::startDriver(w, h, assets);
        GameSharedService::getGameInstance()->reset();
    }

    // Series and car index as the start and selection screens leave them, then the station.
    void enter(int series = 3, int carIndex = 1) {
        // Series and car are set before the scene is built, because the station picks its car from
        // them: series 3 with index 1 gives car 12.
        GameSharedService* shared = GameSharedService::getGameInstance();
        shared->m_nCarSeries = series;
        shared->m_nSelectedCar = carIndex;
        Scene* scene = MW::scene();
        // The station is a layer inside the scene, so it is looked up among the children. m_wash
        // does not own it: once the scene is replaced the pointer must not be used again.
        for (Node* child : scene->getChildren())
            if (auto* wash = dynamic_cast<MW*>(child)) m_wash = wash;
        ASSERT_NE(m_wash, nullptr);
        Director* d = Director::getInstance();
        // A second visit in the same test has to replace the running scene; only the first one can
        // start the director with it. The two frames after that let the change take effect.
        if (d->getRunningScene()) d->replaceScene(scene);
        else d->runWithScene(scene);
        m_driver->step(2);
    }

    Vec2 world(const Node* n, Vec2 local) const { return n->convertToWorldSpace(local); }

    void selectTool(int tool) {
        // Taps the middle of the icon in world coordinates, so it works wherever the tool bar
        // sits. At 60 frames a second the slide takes 18 frames, and stepping 25 leaves some to
        // spare.
        MenuItem* item = m_wash->getToolItem(tool);
        const Size s = item->getContentSize();
        m_driver->tap(world(item, Vec2(s.width / 2, s.height / 2)));
        m_driver->step(25);  // the 0.3 s slide to the rest position
    }

    // Takes hold of the tool at its middle; the finger then keeps that offset to the tool's tip.
    void grab(KXTouchableSprite* tool) {
        const Size s = tool->getContentSize();
        const Vec2 finger = world(tool, Vec2(s.width / 2, s.height / 2));
        m_grabOffset = finger - world(tool, tool->getAnchorPointInPoints());
        m_finger = finger;
        m_driver->down(finger);
    }
    // Moves the finger so the tool's tip lands on q (car node space), one frame per move.
    void tipTo(Vec2 q) {
        m_finger = m_wash->getCarNode()->convertToWorldSpace(q) + m_grabOffset;
        m_driver->move(m_finger);
        m_driver->step(1);
    }
    // Lets go, and waits while the cover is baked again (a band a frame after a large stroke).
    void release() {
        m_driver->up(m_finger);
        m_driver->step(1);
        for (int i = 0; i < 120 && m_wash->isBaking(); ++i) m_driver->step(1);
        EXPECT_FALSE(m_wash->isBaking());
    }
    // A whole drag of the tool's tip from a to b in steps of about 4 points.
    void stroke(KXTouchableSprite* tool, Vec2 a, Vec2 b, bool letGo = true) {
        grab(tool);
        const Vec2 d = b - a;
        const int steps = std::max(1, int(std::sqrt(d.x * d.x + d.y * d.y) / 4));
        for (int i = 0; i <= steps; ++i) tipTo(a + d * (float(i) / steps));
        if (letGo) release();
    }

    // Frames at which the trace shows `text`.
    std::vector<long> traceFrames(const std::string& text) const {
        std::vector<long> frames;
        for (const auto& line : m_trace)
            if (line.find(text) != std::string::npos) frames.push_back(std::strtol(line.c_str(), nullptr, 10));
        return frames;
    }
    int logCount(const std::string& text) const {
        int n = 0;
        for (const auto& line : m_log) n += line.find(text) != std::string::npos;
        return n;
    }

    Band bandAcrossCar() const {
        const Size body = m_wash->getCarSprite()->getContentSize();
        // A level line at half the car's height over the middle 70 percent of its width: for a
        // body of 300 × 100 from (45, 50) to (255, 50). The car node's origin is the lower left
        // corner of the body, so these are car node points as well.
        return {Vec2(0.15f * body.width, 0.5f * body.height), Vec2(0.85f * body.width, 0.5f * body.height), body};
    }

    MW* m_wash = nullptr;
    Vec2 m_grabOffset, m_finger;
};

TEST_F(ManualWashTest, SeriesThreeCarIndexOneBuildsCarTwelveWithTheLayoutTable) {
    // Stands in for the car of an earlier visit. The test and the shared state both hold it; after
    // enter() a count of 1 means that only the test still does.
    RefPtr<Node> previous = Node::create();
    GameSharedService::getGameInstance()->m_pCarNode = previous.get();
    enter(3, 1);
    EXPECT_EQ(m_wash->carNumber(), 12);
    Node* car = m_wash->getCarNode();
    EXPECT_EQ(GameSharedService::getGameInstance()->m_pCarNode.get(), car);
    EXPECT_EQ(previous->referenceCount(), 1u) << "the shared state let go of the previous car node";

    json::Value dump = json::parse(m_driver->dumpJson());
    // The car node is recognised by its contents, as the one node that has both a body and a cover
    // among its direct children.
    const json::Value* carJson = json::findNode(dump, [](const json::Value& n) {
        return json::childWithTag(n, CarNodeTag::kBody) && json::childWithTag(n, CarNodeTag::kCover);
    });
    ASSERT_NE(carJson, nullptr);
    // The parent is part of the row because body pictures and tyres hang below the body and the
    // wheels, not below the car node. A null texture means that the name is not checked.
    struct Row {
        const json::Value* parent;
        int tag, z;
        const char* texture;
    };
    const json::Value* body = json::childWithTag(*carJson, CarNodeTag::kBody);
    ASSERT_NE(body, nullptr);
    const json::Value* wheels[3] = {json::childWithTag(*carJson, CarNodeTag::kWheel1),
                                    json::childWithTag(*carJson, CarNodeTag::kWheel2),
                                    json::childWithTag(*carJson, CarNodeTag::kWheel3)};
    // Has to hold before the table is built, since its last rows use the wheels as parents.
    for (auto* w : wheels) ASSERT_NE(w, nullptr);
    // The z values carry the effect: dirt at 6 and 7 and foam at 16 lie below the cover at 17, and
    // the wheels lie above them. The negative ones put their pictures behind the body they belong
    // to.
    const Row rows[] = {
        {carJson, CarNodeTag::kBody, 2, "sm_12.png"},     {body, CarNodeTag::kMaskPicture, -4, "dm_12.png"},
        {body, CarNodeTag::kUnderPicture, -2, "dm_12_1.png"}, {body, CarNodeTag::kPaint, -1, nullptr},
        {carJson, CarNodeTag::kDirtA, 6, nullptr},        {carJson, CarNodeTag::kDirtB, 7, nullptr},
        {carJson, CarNodeTag::kFoam, 16, nullptr},        {carJson, CarNodeTag::kCover, 17, nullptr},
        {carJson, CarNodeTag::kWheel1, 28, "lz1.png"},    {carJson, CarNodeTag::kWheel2, 27, "lz1.png"},
        {carJson, CarNodeTag::kWheel3, 27, "lz1.png"},    {wheels[0], CarNodeTag::kTyre1, 21, nullptr},
        {wheels[1], CarNodeTag::kTyre2, 21, nullptr},     {wheels[2], CarNodeTag::kTyre3, 21, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        const json::Value* node = json::childWithTag(*row.parent, row.tag);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->at("z").number(), row.z);
        if (row.texture) {
            EXPECT_EQ(node->at("texture").string(), row.texture);
        }
    }
    // Both nodes exist from the start and are only hidden, so code that looks them up by tag gets
    // a node for any car.
    EXPECT_FALSE(json::childWithTag(*carJson, CarNodeTag::kFoam)->at("visible").boolean());
    EXPECT_FALSE(wheels[2]->at("visible").boolean()) << "car 12 has two axles";

    // Wheel centres: sizeScale × X + half the wheel, half its height + 1, in the body's frame.
    const Size ws = m_wash->getWheel(1)->getContentSize();
    // Unscaled left edges of the wheels. A wheel is placed by its middle, so the first one belongs
    // at sizeScale × 113 plus half a wheel. Wheels are numbered from 1, hence k + 1.
    const float x[3] = {113, 594, 288};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(m_wash->getWheel(k + 1)->getPositionX(), sizeScale * x[k] + ws.width / 2, 1e-3) << k;
        EXPECT_NEAR(m_wash->getWheel(k + 1)->getPositionY(), ws.height / 2 + 1, 1e-3) << k;
    }
    // The car picture is centred on (240, 170) of the car layer.
    const Size bs = m_wash->getCarSprite()->getContentSize();
    EXPECT_NEAR(car->getPositionX() + bs.width / 2, 240, 1e-3);
    EXPECT_NEAR(car->getPositionY() + bs.height / 2, 170, 1e-3);
}

TEST_F(ManualWashTest, ToolBarOrderAndRestPositions) {
    enter();
    // Sprayer, sponge, water gun, cloth, brush from left to right, 2 points apart (the picked
    // button's highlight stands 2 points proud of it).
    const int order[5] = {MW::kSprayer, MW::kSponge, MW::kWaterGun, MW::kCloth, MW::kBrush};
    for (int i = 0; i + 1 < 5; ++i) {
        MenuItem* a = m_wash->getToolItem(order[i]);
        MenuItem* b = m_wash->getToolItem(order[i + 1]);
        EXPECT_NEAR(b->rect().minX() - a->rect().maxX(), 2, 1e-3);
        EXPECT_EQ(a->getTag(), 5000 + order[i] - 1);
    }
    for (int t : order) {
        SCOPED_TRACE(t);
        selectTool(t);
        EXPECT_EQ(m_wash->getSelectedTool(), t);
        ASSERT_NE(m_wash->getTool(t), nullptr);
        expectNear(m_wash->getTool(t)->getPosition(), m_wash->restPosition(t));
        EXPECT_EQ(m_wash->getToolHighlight()->getParent(), m_wash->getToolItem(t));
    }
    // Every other tool has left to the right; the chosen one pressed again stays put.
    for (int t : order)
        if (t != MW::kBrush) {
            EXPECT_NEAR(m_wash->getTool(t)->getPositionX(), 2 * kSizeDevice.width, 1e-3);
        }
    selectTool(MW::kBrush);
    expectNear(m_wash->getTool(MW::kBrush)->getPosition(), m_wash->restPosition(MW::kBrush));
}

class ManualWashFrameTest : public ManualWashTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    // Replaces the base class's SetUp instead of adding to it, so one driver is started, at the
    // frame size of the parameter. Shares and distances are in points and hold for both sizes.
    void SetUp() override { startDriver(GetParam().first, GetParam().second); }
};

TEST_P(ManualWashFrameTest, SpongeStrokeLowersDirtOnlyAlongItsPath) {
    enter();
    selectTool(MW::kSponge);
    const Band band = bandAcrossCar();
    // The plain body is the yardstick for the cover: what differs from it is counted as dirt. All
    // pictures are read before the first stroke so that later ones can be set against them.
    const Picture body = render(m_wash->getCarSprite());
    const Picture cover0 = pixelsOf(m_wash->getCoverTexture()), dirtA0 = pixelsOf(m_wash->getDirtTextureA()),
                  dirtB0 = pixelsOf(m_wash->getDirtTextureB());
    const double coverDirt0 = band.coreShare(dirtIn(cover0, body));
    const double dirtB0Core = band.coreShare(opaqueIn(dirtB0));
    // The later limits are fractions of these two shares. Without a real starting amount, a drop
    // to a tenth would prove nothing.
    ASSERT_GT(coverDirt0, 0.1) << "the car starts dirty";
    ASSERT_GT(dirtB0Core, 0.03);

    // The sponge stays held: the cover must already be cleaned during the drag, before the release
    // composes it anew.
    stroke(m_wash->getTool(MW::kSponge), band.a, band.b, false);
    EXPECT_TRUE(m_wash->getFoamTexture()->isVisible()) << "foam shows while the sponge is held";
    const Picture cover1 = pixelsOf(m_wash->getCoverTexture());
    EXPECT_LT(band.coreShare(dirtIn(cover1, body)), 0.1 * coverDirt0);
    EXPECT_EQ(band.clearMismatches(cover0, cover1), 0);

    release();
    EXPECT_FALSE(m_wash->getFoamTexture()->isVisible());
    const Picture cover2 = pixelsOf(m_wash->getCoverTexture()), dirtA2 = pixelsOf(m_wash->getDirtTextureA()),
                  dirtB2 = pixelsOf(m_wash->getDirtTextureB());
    // Dirt B loses over 70 percent of its share along the path and keeps every pixel clear of it.
    EXPECT_LT(band.coreShare(opaqueIn(dirtB2)), 0.3 * dirtB0Core);
    EXPECT_EQ(band.clearMismatches(dirtB0, dirtB2), 0);
    EXPECT_EQ(dirtA0.px, dirtA2.px) << "the sponge leaves dirt A";
    // Off the path the re-bake gives the same picture wherever the cover was solid (translucent
    // glass is composed over itself, so only solid pixels are compared).
    int changedSolid = 0;
    for (int y = 0; y < int(band.body.height); ++y)
        for (int x = 0; x < int(band.body.width); ++x)
            changedSolid += band.clear(x, y) && cover0.at(x, y)[3] == 255 && maxDiff(cover0.at(x, y), cover2.at(x, y)) > 1;
    EXPECT_EQ(changedSolid, 0);
    expectNear(m_wash->getTool(MW::kSponge)->getPosition(), m_wash->restPosition(MW::kSponge));
}

INSTANTIATE_TEST_SUITE_P(Frames, ManualWashFrameTest,
                         ::testing::Values(std::make_pair(480, 320), std::make_pair(1920, 1080)));

TEST_F(ManualWashTest, ReleasedFoamIsBakedIntoTheCoverAndTheClothWipesItOut) {
    enter();
    selectTool(MW::kSponge);
    const Band band = bandAcrossCar();
    stroke(m_wash->getTool(MW::kSponge), band.a, band.b);
    const Picture foam = pixelsOf(m_wash->getFoamTexture());
    ASSERT_GT(band.coreShare(solidFoam(foam)), 0.05);
    const Picture baked = pixelsOf(m_wash->getCoverTexture());
    // Looks only at core pixels where the foam picture is solid, and asks how many of them show
    // that foam in the cover. More than nine in ten must, since the release draws the foam in
    // along the sponge's path.
    const double foamAfterSponge = band.share(
        [&](int x, int y) { return band.core(x, y) && foam.at(x, y)[3] >= 250; }, foamIn(baked, foam));
    EXPECT_GT(foamAfterSponge, 0.9);
    // The limit is half of the first share and not zero, because a pixel that never had foam can
    // still come within 4 of the foam's colour.
    EXPECT_LT(band.share([&](int x, int y) { return band.clear(x, y) && foam.at(x, y)[3] >= 250; },
                         foamIn(baked, foam)),
              0.5 * foamAfterSponge)
        << "foam is baked only where the sponge went";

    selectTool(MW::kCloth);
    // The same path again, so the cloth passes over the very pixels that were just shown to hold
    // foam.
    stroke(m_wash->getTool(MW::kCloth), band.a, band.b);
    const Picture wiped = pixelsOf(m_wash->getCoverTexture());
    EXPECT_LT(band.share([&](int x, int y) { return band.core(x, y) && foam.at(x, y)[3] >= 250; },
                         foamIn(wiped, foam)),
              0.1);
    // The cloth stays where it was dropped.
    const Vec2 tip = m_wash->getCarNode()->convertToWorldSpace(band.b);
    const Vec2 clothTip = m_wash->getToolLayer()->convertToWorldSpace(m_wash->getTool(MW::kCloth)->getPosition());
    EXPECT_NEAR(clothTip.x, tip.x, 0.01);
    EXPECT_NEAR(clothTip.y, tip.y, 0.01);
}

TEST_F(ManualWashTest, BrushCleansOnlyTheTyres) {
    enter();
    selectTool(MW::kBrush);
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(m_wash->getWheelHint(k)->isVisible()) << "hints blink for the brush";
    const Picture cover0 = pixelsOf(m_wash->getCoverTexture()), a0 = pixelsOf(m_wash->getDirtTextureA()),
                  b0 = pixelsOf(m_wash->getDirtTextureB());
    Picture tyres0[3];
    for (int k = 0; k < 3; ++k) tyres0[k] = pixelsOf(m_wash->getTyreTexture(k + 1));
    // Adds up alpha instead of counting pixels, so half-transparent dirt counts by its weight and
    // a thin remainder shows in the figure.
    auto alphaSum = [](const Picture& p) {
        long s = 0;
        for (std::size_t i = 3; i < p.px.size(); i += 4) s += p.px[i];
        return s;
    };
    ASSERT_GT(alphaSum(tyres0[0]), 0);
    ASSERT_GT(alphaSum(tyres0[1]), 0);

    // The sweep runs from 24 points before the first wheel to 24 behind the second, with three
    // heights at each x to cover the tyres. It also crosses the body between them, so the later
    // comparisons show that dirt A and dirt B ignore the brush.
    const float y = m_wash->getWheel(1)->getPositionY();
    grab(m_wash->getTool(MW::kBrush));
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(m_wash->getWheelHint(k)->isVisible()) << "grabbing hides the hints";
    for (float x = m_wash->getWheel(1)->getPositionX() - 24; x <= m_wash->getWheel(2)->getPositionX() + 24; x += 4)
        for (float dy : {-12.0f, 0.0f, 12.0f}) tipTo(Vec2(x, y + dy));
    EXPECT_EQ(pixelsOf(m_wash->getCoverTexture()).px, cover0.px) << "the cover waits for the release";
    release();

    EXPECT_LT(alphaSum(pixelsOf(m_wash->getTyreTexture(1))), alphaSum(tyres0[0]) / 4);
    EXPECT_LT(alphaSum(pixelsOf(m_wash->getTyreTexture(2))), alphaSum(tyres0[1]) / 4);
    // The hidden third wheel stands between the other two (288 lies between 113 and 594 in the
    // layout test), so the brush has gone over it and must still have left its tyre alone.
    EXPECT_EQ(pixelsOf(m_wash->getTyreTexture(3)).px, tyres0[2].px) << "no third axle on car 12";
    EXPECT_EQ(pixelsOf(m_wash->getDirtTextureA()).px, a0.px);
    EXPECT_EQ(pixelsOf(m_wash->getDirtTextureB()).px, b0.px);
    expectNear(m_wash->getTool(MW::kBrush)->getPosition(), m_wash->restPosition(MW::kBrush));
}

TEST_F(ManualWashTest, WaterGunStaysAtOrBelowTheLineAndPlaysTheShower) {
    enter();
    selectTool(MW::kWaterGun);
    KXTouchableSprite* gun = m_wash->getTool(MW::kWaterGun);
    // 0.83 × 320 = 265.6 points in the tool layer's space, the space the gun's position is in.
    const float line = 0.83f * kSizeDevice.height;
    grab(gun);
    // The number of the current frame, to be compared with the stamps in the trace.
    const long grabbed = long(traceFrame());
    Node* layer = m_wash->getToolLayer();
    // Pushes the finger up to 0.98 × 320 = 313.6, well past the limit, in steps of 3 points. The
    // height is checked after each move, so a gun that jumps over the line and comes back would be
    // noticed.
    for (float y = gun->getPositionY(); y <= 0.98f * kSizeDevice.height; y += 3) {
        m_finger = world(layer, Vec2(200, y)) + m_grabOffset;
        m_driver->move(m_finger);
        m_driver->step(1);
        ASSERT_LE(gun->getPositionY(), line + 1e-3f);
    }
    EXPECT_NEAR(gun->getPositionY(), line, 1e-3);
    // The spray starts one frame after the grab; the shower sound every 5 s while held.
    bool spraying = false;
    for (Node* child : gun->getChildren()) spraying |= dynamic_cast<ParticleSystem*>(child) != nullptr;
    EXPECT_TRUE(spraying);
    // Together with the moves above this passes the five second mark once, so two showers are due,
    // 300 frames apart.
    m_driver->runSeconds(5.2);
    const std::vector<long> showers = traceFrames("playEffect shower.mp3");
    ASSERT_EQ(showers.size(), 2u);
    EXPECT_NEAR(showers[0], grabbed, 1);
    EXPECT_NEAR(showers[1] - showers[0], 300, 2);
    release();
    // The sound is stopped by the id it got when it was played, and exactly once.
    EXPECT_EQ(traceFrames("stopEffect " + std::to_string(m_wash->getShowerSoundId())).size(), 1u);
    EXPECT_EQ(gun->getChildrenCount(), 0u);
    expectNear(gun->getPosition(), m_wash->restPosition(MW::kWaterGun));
    // Longer than the five seconds between showers, so a repeat that was still scheduled would
    // show in the count.
    m_driver->runSeconds(6);
    EXPECT_EQ(traceFrames("playEffect shower.mp3").size(), 2u) << "the repeat ends with the release";
}

TEST_F(ManualWashTest, ReleasingTheGunTwiceLeavesEightDropsFromTheSecondRelease) {
    enter();
    selectTool(MW::kWaterGun);
    KXTouchableSprite* gun = m_wash->getTool(MW::kWaterGun);
    const Vec2 over(150, 100);
    stroke(gun, over, over + Vec2(20, 0));
    // Holding the old drops keeps their memory in use. A new drop cannot get the same address,
    // which is what makes the pointer comparison below mean something.
    std::vector<RefPtr<Node>> first;
    for (Node* d : drops(m_wash->getCarNode())) first.emplace_back(d);
    ASSERT_EQ(first.size(), 8u);
    m_driver->runSeconds(0.5);
    stroke(gun, over, over + Vec2(20, 0));
    const std::vector<Node*> second = drops(m_wash->getCarNode());
    ASSERT_EQ(second.size(), 8u);
    for (const auto& old : first) {
        EXPECT_EQ(old->getParent(), nullptr);
        EXPECT_EQ(std::count(second.begin(), second.end(), old.get()), 0);
    }
    // Two drops below left of the centre, one above left, five above right.
    m_driver->runSeconds(1.1);
    const Size body = m_wash->getCarSprite()->getContentSize();
    // The drops are spread around this point, a little left of the middle and below half the
    // height of the body.
    const Vec2 c(0.45f * body.width, 0.355f * body.height);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        Node* d = m_wash->getCarNode()->getChildByTag(CarNodeTag::kFirstDrop + i);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getZOrder(), 27);
        EXPECT_EQ(d->getOpacity(), 255);
        // Adds back 6 points, the distance a drop has come to lie below the place it was given. By
        // tag, 0 to 2 are left of the centre and 0 and 1 below it, which makes two below left, one
        // above left and five above right.
        const Vec2 off = d->getPosition() - c + Vec2(0, 6);
        EXPECT_GE(std::abs(off.x), 10);
        EXPECT_LE(std::abs(off.x), 80);
        EXPECT_EQ(off.x < 0, i <= 2);
        EXPECT_EQ(off.y < 0, i <= 1);
        // The scale is picked between 0.8 and 1; the small margin allows for float rounding.
        EXPECT_GE(d->getScale(), 0.8f - 1e-4f);
        EXPECT_LE(d->getScale(), 1.0f + 1e-4f);
    }
}

TEST_F(ManualWashTest, AFadingDropIsNotStartedAgainAndAHiddenOneIsNeverWiped) {
    enter();
    selectTool(MW::kWaterGun);
    stroke(m_wash->getTool(MW::kWaterGun), Vec2(150, 100), Vec2(170, 100));
    // Waits until the drops have finished appearing. After that the fade is the one action that
    // can be running on the target.
    m_driver->runSeconds(1.1);
    Node* car = m_wash->getCarNode();
    // Held here: the wiped drop removes itself from the car, and the test looks at it after.
    RefPtr<Node> target = car->getChildByTag(CarNodeTag::kFirstDrop + 3);
    // Moved onto the target, so the sponge reaches both at the same moment and visibility is the
    // only thing that tells them apart.
    RefPtr<Node> hidden = car->getChildByTag(CarNodeTag::kFirstDrop + 4);
    hidden->setPosition(target->getPosition());
    hidden->setVisible(false);

    selectTool(MW::kSponge);
    KXTouchableSprite* sponge = m_wash->getTool(MW::kSponge);
    grab(sponge);
    tipTo(target->getPosition());
    ASSERT_EQ(target->numberOfRunningActions(), 1u);
    // At least one and not exactly one, since other drops may lie under the sponge too. The number
    // is kept to compare with the second pass.
    const std::size_t fading = m_wash->fadingDropCount();
    EXPECT_GE(fading, 1u);
    // Half of the 0.8 s fade, where the opacity is near 127; 200 is a generous limit.
    m_driver->runSeconds(0.4);
    const uint8_t halfWay = target->getOpacity();
    EXPECT_LT(halfWay, 200);
    // Goes 120 points away and comes back, so the drop is touched anew. A fade begun again would
    // lift the opacity above halfWay or add to the count.
    tipTo(target->getPosition() + Vec2(120, 0));
    tipTo(target->getPosition());  // over it again while it fades
    EXPECT_EQ(m_wash->fadingDropCount(), fading);
    EXPECT_LE(target->getOpacity(), halfWay);
    // 0.4 + 0.45 s is just over the 0.8 s of one fade. Had the second pass started it again, the
    // drop would still be on the car here.
    m_driver->runSeconds(0.45);
    EXPECT_EQ(target->getParent(), nullptr) << "gone 0.8 s after the first wipe";
    EXPECT_EQ(hidden->getParent(), car);
    EXPECT_EQ(hidden->numberOfRunningActions(), 0u);
    release();
    EXPECT_EQ(m_wash->fadingDropCount(), 0u);
}

TEST_F(ManualWashTest, AHeldSprayerStartsItsDeadPuffsAgainInsteadOfMakingNewOnes) {
    enter();
    selectTool(MW::kSprayer);
    KXTouchableSprite* sprayer = m_wash->getTool(MW::kSprayer);
    m_trace.clear();
    grab(sprayer);
    // Ten seconds held: fourteen puffs from a few particle systems (kept alive here, so each
    // one made is counted once), and each new puff has particles in the air.
    std::vector<RefPtr<ParticleSystem>> made;
    unsigned emittingAfterPuff = 0;
    std::size_t puffsBefore = 0;
    // 600 frames are ten seconds. With a puff every 42 frames the last one falls near frame 588,
    // so about fifteen are due and at least fourteen are asked for.
    for (int i = 0; i < 600; ++i) {
        // Keeps the sprayer moving: 200 points to the right, then back to the start.
        tipTo(Vec2(100 + float(i % 200), 80));
        std::size_t particles = 0;
        for (Node* child : sprayer->getChildren())
            if (auto* p = dynamic_cast<ParticleSystem*>(child)) {
                particles += p->getParticleCount();
                // Compares by address, which works because `made` keeps every system it has seen
                // alive, so no address can be used twice.
                if (std::none_of(made.begin(), made.end(), [p](const RefPtr<ParticleSystem>& m) { return m.get() == p; }))
                    made.emplace_back(p);
            }
        const std::size_t puffs = traceFrames("playEffect ranfa.mp3").size();
        // A rise in the number of sounds marks the frame of a new puff, and only those frames are
        // checked for living particles. The check at the end allows for one puff without any.
        if (puffs != puffsBefore && particles > 0) ++emittingAfterPuff;
        puffsBefore = puffs;
    }
    EXPECT_GE(puffsBefore, 14u);
    EXPECT_LE(made.size(), 3u) << "finished puffs are started again";
    EXPECT_GE(emittingAfterPuff, unsigned(puffsBefore) - 1);
    release();
}

TEST_F(ManualWashTest, HoldingTheSprayerPuffsWithASoundEverySevenTenths) {
    enter();
    selectTool(MW::kSprayer);
    KXTouchableSprite* sprayer = m_wash->getTool(MW::kSprayer);
    m_trace.clear();
    grab(sprayer);
    const long grabbed = long(traceFrame());
    bool puffing = false;
    // 90 frames are 1.5 s, long enough for puffs at 0, 42 and 84; the fourth would come at 126.
    for (int i = 0; i < 90; ++i) {
        tipTo(Vec2(100 + 2 * i, 80));
        for (Node* child : sprayer->getChildren()) puffing |= dynamic_cast<ParticleSystem*>(child) != nullptr;
    }
    EXPECT_TRUE(puffing);
    const std::vector<long> puffs = traceFrames("playEffect ranfa.mp3");
    ASSERT_EQ(puffs.size(), 3u);
    const long expected[3] = {0, 42, 84};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(puffs[i] - grabbed, expected[i], 2) << i;
    release();
    EXPECT_EQ(sprayer->getChildrenCount(), 0u);
    expectNear(sprayer->getPosition(), m_wash->restPosition(MW::kSprayer));
    // Two more intervals after the release, in which no further puff may sound.
    m_driver->runSeconds(1.5);
    EXPECT_EQ(traceFrames("playEffect ranfa.mp3").size(), 3u);
}

// Every hand tool sounds while it works; the sprayer's hiss loops from grab to release.
TEST_F(ManualWashTest, EachToolSoundsWhileItWorksAndFallsSilentWhenLetGo) {
    enter();
    const struct {
        int tool;
        const char* sound;
        bool loop;
    } cases[] = {{MW::kSponge, "sponge.wav", false}, {MW::kCloth, "cloth.wav", false},
                 {MW::kBrush, "brush.wav", false}, {MW::kSprayer, "spray_loop.wav", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        selectTool(c.tool);
        m_trace.clear();
        const bool brush = c.tool == MW::kBrush;  // the brush scrubs the front tyre
        const Vec2 from = brush ? m_wash->getWheel(1)->getPosition() - Vec2(20, 0) : Vec2(120, 90);
        stroke(m_wash->getTool(c.tool), from, from + Vec2(60, 0), false);
        const std::vector<long> plays = traceFrames(std::string("playEffect ") + c.sound);
        ASSERT_FALSE(plays.empty());
        if (c.loop) EXPECT_EQ(plays.size(), 1u) << "one loop for the whole stroke";
        else EXPECT_LE(plays.size(), 3u) << "played again only after it ended, never every frame";
        release();
        if (c.loop) { EXPECT_EQ(traceFrames("stopEffect").size(), 1u) << "the hiss ends with the stroke"; }
    }
}

// The stars wait for the car to look clean: the dirt off, and the sponge's foam rinsed off too.
TEST_F(ManualWashTest, ACleanCarGetsItsStarsOnceNoDirtAndNoFoamShow) {
    enter();
    auto dirt = [this] { return wholeDirtCount(m_wash); };
    const long start = dirt();
    ASSERT_GT(start, 0);
    const Rect car = m_wash->getCarSprite()->boundingBox();
    auto sweep = [&](int tool) {
        selectTool(tool);
        for (float y = car.minY() + 4; y < car.maxY() && !probe::rewardsOnStage(); y += 8)
            stroke(m_wash->getTool(tool), Vec2(car.minX(), y), Vec2(car.maxX(), y));
    };
    // The share of the foam picture's solid pixels that the cover shows as foam.
    auto foamShowing = [this] {
        const Picture foam = pixelsOf(m_wash->getFoamTexture());
        const Picture cover = pixelsOf(m_wash->getCoverTexture());
        const Band whole{Vec2(), Vec2(), m_wash->getCoverTexture()->getSprite()->getContentSize()};
        return whole.share(solidFoam(foam), foamIn(cover, foam));
    };
    selectTool(MW::kSprayer);
    stroke(m_wash->getTool(MW::kSprayer), Vec2(car.minX(), car.midY()), Vec2(car.maxX(), car.midY()));
    EXPECT_EQ(probe::countContaining(m_trace, "playEffect yay.wav"), 0) << "one stroke is not a clean car";
    sweep(MW::kSprayer);
    sweep(MW::kSponge);
    EXPECT_EQ(probe::rewardsOnStage(), 0) << "not while foam covers the car";
    EXPECT_GT(foamShowing(), 0.5);
    EXPECT_GT(m_wash->foamPixels(), 0);
    sweep(MW::kWaterGun);
    ASSERT_EQ(probe::rewardsOnStage(), 1);
    EXPECT_LE(dirt() * 50, start) << "the dirt is gone";
    EXPECT_LT(foamShowing(), 0.02) << "and the foam rinsed off";
    EXPECT_EQ(probe::countContaining(m_trace, "playEffect yay.wav"), 1);
    stroke(m_wash->getTool(MW::kWaterGun), Vec2(car.minX(), car.midY()), Vec2(car.maxX(), car.midY()));
    EXPECT_EQ(probe::countContaining(m_trace, "playEffect yay.wav"), 1) << "once a visit";
}

// The stars wait for a count that is kept up to date by reading back only what the tools went
// over; after every tool's strokes it must be the count of the whole textures.
TEST_F(ManualWashTest, TheDirtLeftIsCountedExactlyAfterEveryToolsStrokes) {
    // Replaces the driver from SetUp, and has to come before enter(), which builds the station for
    // the driver now running.
    startDriver(720, 480);  // two pixels a point: the count's cells are in pixels
    enter();
    auto wholeCount = [this] { return wholeDirtCount(m_wash); };
    const long start = wholeCount();
    ASSERT_EQ(m_wash->dirtPixels(), start);
    const Rect car = m_wash->getCarSprite()->boundingBox();
    const struct {
        int tool;
        float y;  // share of the car's height
    } cases[] = {{MW::kSprayer, 0.3f}, {MW::kWaterGun, 0.5f}, {MW::kSponge, 0.7f}};  // each goes over the last one's cells too
    for (const auto& c : cases) {
        selectTool(c.tool);
        const float y = car.minY() + c.y * car.size.height;
        // Starts 10 points before the car and ends 10 behind it, falling by 20 on the way, so the
        // stroke cuts across cells and passes the edges of the textures. Checking after each tool
        // tells which one made the count drift.
        stroke(m_wash->getTool(c.tool), Vec2(car.minX() - 10, y), Vec2(car.maxX() + 10, y - 20));
        EXPECT_EQ(m_wash->dirtPixels(), wholeCount()) << "tool " << c.tool;
    }
    EXPECT_LT(m_wash->dirtPixels(), start);
}

TEST_F(ManualWashTest, NextWithDropsOnTheCarHandsOnACarWithoutDropsOrHints) {
    enter();
    selectTool(MW::kWaterGun);
    stroke(m_wash->getTool(MW::kWaterGun), Vec2(150, 100), Vec2(170, 100));
    ASSERT_EQ(drops(m_wash->getCarNode()).size(), 8u);
    // Keeps the car node alive on its own, as the station that built it goes away during this
    // test.
    RefPtr<Node> car = m_wash->getCarNode();
    MenuItem* next = m_wash->getNextItem();
    const Vec2 p = world(next, Vec2(next->getContentSize().width / 2, next->getContentSize().height / 2));
    // The two taps are one frame apart, about 0.017 s, so the second arrives before the scene has
    // changed. It must not start another change.
    m_driver->tap(p);
    m_driver->step(1);
    m_driver->tap(p);  // a second press within 0.1 s
    m_driver->runSeconds(1);

    EXPECT_EQ(GameSharedService::getGameInstance()->m_pCarNode.get(), car.get());
    EXPECT_TRUE(drops(car).empty());
    for (int tag : {CarNodeTag::kWheel1, CarNodeTag::kWheel2, CarNodeTag::kWheel3}) {
        Node* wheel = car->getChildByTag(tag);
        ASSERT_NE(wheel, nullptr);
        // A wheel must be left with its tyre and nothing else, which is how the test knows that
        // the blinking hint has been taken off.
        ASSERT_EQ(wheel->getChildrenCount(), 1u);
        EXPECT_EQ(wheel->getChildren()[0]->getTag(), tag == CarNodeTag::kWheel1   ? CarNodeTag::kTyre1
                                                     : tag == CarNodeTag::kWheel2 ? CarNodeTag::kTyre2
                                                                                  : CarNodeTag::kTyre3);
    }
    for (int tag : {CarNodeTag::kBody, CarNodeTag::kDirtA, CarNodeTag::kDirtB, CarNodeTag::kFoam, CarNodeTag::kCover})
        EXPECT_NE(car->getChildByTag(tag), nullptr) << tag;
    bool washStillRuns = false;
    for (Node* child : Director::getInstance()->getRunningScene()->getChildren())
        washStillRuns |= dynamic_cast<MW*>(child) != nullptr;
    EXPECT_FALSE(washStillRuns);
    EXPECT_EQ(logCount("~~~~~~~~~~~~~~~1"), 2) << "the wash and one interior cleaning: one scene change";
    EXPECT_NE(probe::onStage<CleanInTruckScene>(), nullptr);
}

// A copy of the pack without some pictures: the station logs them and the other tools still work.
// Files taken out of the pack, and what the log must then name.
struct MissingCase {
    // `removed` lists files to leave out of the copy; `logged` is the text that must follow
    // "missing picture " in the log. The first removed file also gives the test its name.
    std::vector<std::string> removed;
    std::string logged;
};

class ManualWashMissingTest : public ManualWashTest, public ::testing::WithParamInterface<MissingCase> {
protected:
    void SetUp() override {
        // The copy must be ready before the driver starts, since the driver is given it as its
        // asset folder.
        m_pack = packWithout(GetParam().removed, "wash");
        ASSERT_FALSE(m_pack.empty());
        startDriver(480, 320, m_pack.string());
    }
    void TearDown() override {
        // The driver is shut down first, so the folder is deleted when nothing reads from it any
        // more.
        ManualWashTest::TearDown();
        fs::remove_all(m_pack);
    }
    bool missingFile(const std::string& file) const {
        return std::count(GetParam().removed.begin(), GetParam().removed.end(), file) > 0;
    }
    fs::path m_pack;
};

TEST_P(ManualWashMissingTest, LogsTheMissingPictureAndKeepsWashing) {
    enter();
    const bool noEraser = missingFile("mouth.png");
    // Without either picture the layer still exists but is transparent throughout, so every byte
    // is 0.
    if (missingFile("wuzi-1.png")) {
        const Picture dirtA = pixelsOf(m_wash->getDirtTextureA());
        EXPECT_TRUE(std::all_of(dirtA.px.begin(), dirtA.px.end(), [](uint8_t v) { return v == 0; }))
            << "no picture, no dirt A";
    }
    const Band band = bandAcrossCar();
    const double dirt0 = band.coreShare(opaqueIn(pixelsOf(m_wash->getDirtTextureB())));
    ASSERT_GT(dirt0, 0.03);
    // Goes through the whole tool bar, so a tool without its picture is chosen too and must not
    // stop the ones after it.
    for (int t : {MW::kSprayer, MW::kSponge, MW::kWaterGun, MW::kCloth, MW::kBrush}) {
        SCOPED_TRACE(t);
        selectTool(t);
        KXTouchableSprite* tool = m_wash->getTool(t);
        // A tool whose picture is missing may not exist; there is then nothing to drag.
        if (!tool) continue;
        stroke(tool, band.a, band.b);
        if (t == MW::kWaterGun) {
            EXPECT_EQ(drops(m_wash->getCarNode()).size(), 8u) << "the gun still leaves drops";
        }
    }
    m_driver->runSeconds(1);
    EXPECT_GE(logCount("missing picture " + GetParam().logged), 1);
    ASSERT_NE(m_wash->getTool(MW::kCloth), nullptr);
    const double dirt1 = band.coreShare(opaqueIn(pixelsOf(m_wash->getDirtTextureB())));
    if (noEraser) {
        // With the eraser's picture gone no stroke can remove anything, so the share must be
        // exactly the one from before.
        EXPECT_EQ(dirt1, dirt0);
    } else {
        EXPECT_LT(dirt1, 0.3 * dirt0) << "the remaining tools still clean";
    }
}

// Dirt A is one of two pictures, so both go to be sure it is missing.
INSTANTIATE_TEST_SUITE_P(Pack, ManualWashMissingTest,
                         ::testing::Values(MissingCase{{"wuzi-1.png", "wuzi-2.png"}, "wuzi-"},
                                           MissingCase{{"haimianD.png"}, "haimianD.png"},
                                           MissingCase{{"penwuD.png", "penwu.png"}, "penwuD.png"},
                                           MissingCase{{"mouth.png"}, "mouth.png"}),
                         [](const ::testing::TestParamInfo<MissingCase>& info) {
                             // Keeps letters and digits only, as test names require: "wuzi-1.png"
                             // becomes "wuzi1png".
                             std::string name;
                             for (char c : info.param.removed.front())
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

TEST_F(ManualWashTest, LeavingKeepsOnlyTheCarNodeInTheSharedState) {
    // Brings the engine to a comparable state before objects are counted. The empty scene pushes
    // the old one out, and a few frames let it go. Sprite frames are dropped before textures
    // because a frame holds on to its texture.
    auto settle = [this] {
        Director::getInstance()->replaceScene(Scene::create());
        m_driver->step(3);
        SpriteFrameCache::instance().removeUnusedSpriteFrames();
        TextureCache::instance().removeUnusedTextures();
        m_driver->step(1);
    };
    // Two full visits, each leaving by next: whatever the next screen caches for good is in both
    // counts, and the second visit's car node replaces the first.
    auto visit = [&] {
        // Uses the sponge, gun and sprayer and leaves with the brush chosen, so foam, drops,
        // particles and blinking hints have all been in play when the visit ends.
        enter();
        selectTool(MW::kSponge);
        stroke(m_wash->getTool(MW::kSponge), Vec2(60, 75), Vec2(300, 75));
        selectTool(MW::kWaterGun);
        stroke(m_wash->getTool(MW::kWaterGun), Vec2(150, 100), Vec2(170, 100));
        selectTool(MW::kSprayer);
        stroke(m_wash->getTool(MW::kSprayer), Vec2(150, 100), Vec2(170, 100));
        selectTool(MW::kBrush);
        MenuItem* next = m_wash->getNextItem();
        m_driver->tap(world(next, Vec2(next->getContentSize().width / 2, next->getContentSize().height / 2)));
        m_driver->runSeconds(1);
        m_wash = nullptr;
        settle();
        return Ref::liveObjectCount();
    };
    // An empty scene runs first, so both visits come in by replacing a scene and differ in nothing
    // but their order.
    Director::getInstance()->runWithScene(Scene::create());
    m_driver->step(1);
    const std::size_t afterFirst = visit();
    const std::size_t afterSecond = visit();
    EXPECT_EQ(afterSecond, afterFirst) << "a visit leaves nothing behind but the car node";

    Node* car = GameSharedService::getGameInstance()->m_pCarNode.get();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->referenceCount(), 1u) << "only the shared state holds the car node";
    EXPECT_EQ(car->getParent(), nullptr);
    std::size_t carNodes = 0;
    // A std::function, because the lambda has to call itself by name to walk down the tree. The
    // car node itself is counted as well.
    std::function<void(Node*)> countTree = [&](Node* n) {
        ++carNodes;
        for (Node* c : n->getChildren()) countTree(c);
    };
    countTree(car);
    GameSharedService::getGameInstance()->m_pCarNode = nullptr;
    settle();
    // At least as many objects must vanish as the tree had nodes. More may go, since nodes hold
    // textures and other objects of their own.
    EXPECT_GE(afterSecond - Ref::liveObjectCount(), carNodes) << "the car node's tree went with it";
}

}  // namespace

// A second finger lands while the first holds the water gun: off the tool (a palm), or on the
// gun itself. The first finger keeps the gun until it lifts; the second neither moves nor stops it.
// A drag that starts on a tool-bar icon takes that tool along: it sits under the finger, works
// on the way and goes home when the finger lifts, as a grab of the tool itself would.
TEST_F(ManualWashTest, ADragFromAToolBarIconCarriesTheToolAndItWorks) {
    // Counts points with alpha above 16, a measure of how much dirt a layer still has.
    auto opaque = [](RenderTexture* rt) {
        const probe::PointPixels p = probe::pointPixels(rt);
        long n = 0;
        for (std::size_t i = 3; i < p.px.size(); i += 4) n += p.px[i] > 16;
        return n;
    };
    // staysPut marks the cloth, which remains where it is let go while the others slide home.
    const struct {
        int tool;
        const char* sound;
        bool staysPut;
    } cases[] = {{MW::kSprayer, "spray_loop.wav", false}, {MW::kSponge, "sponge.wav", false},
                 {MW::kWaterGun, "shower.mp3", false}, {MW::kCloth, "cloth.wav", true},
                 {MW::kBrush, "brush.wav", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        m_trace.clear();
        // Entering again for each tool gives it a freshly dirty car, so its count is not affected
        // by the tool before it.
        enter();
        MenuItem* item = m_wash->getToolItem(c.tool);
        Node* carNode = m_wash->getCarNode();
        const bool brush = c.tool == MW::kBrush;
        // The layer on which this tool's work is measured: the front tyre for the brush, dirt A
        // for the sprayer and dirt B for the rest.
        RenderTexture* worked = brush ? m_wash->getTyreTexture(1)
                                      : c.tool == MW::kSprayer ? m_wash->getDirtTextureA() : m_wash->getDirtTextureB();
        const long before = opaque(worked);
        // Down on the icon, then down and across the car (or along the front tyre) a frame a move.
        const Vec2 from = probe::centre(item);
        const Vec2 on = carNode->convertToWorldSpace(brush ? m_wash->getWheel(1)->getPosition() : Vec2(100, 60));
        ASSERT_TRUE(m_driver->down(from));
        // A frame between the press and the first move, so the icon sees the press on its own
        // before the drag begins.
        m_driver->step(1);
        Vec2 at = from;
        for (int i = 1; i <= 12; ++i) {
            at = from + (on - from) * (float(i) / 12);
            m_driver->move(at);
            m_driver->step(1);
        }
        KXTouchableSprite* tool = m_wash->getTool(c.tool);
        // Looked up only now, because it is the drag from the icon that brings the tool out.
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(m_wash->getSelectedTool(), c.tool);
        EXPECT_EQ(m_wash->getToolHighlight()->getParent(), item);
        EXPECT_TRUE(tool->isMoving()) << "the finger holds the tool";
        for (int i = 1; i <= 10; ++i) {
            at = on + Vec2(4.0f * i, 0);
            m_driver->move(at);
            m_driver->step(1);
            // The tool's anchor sits right under the finger, within half a point. A grab of the
            // tool itself would keep the distance between the finger and the tip instead.
            expectNear(tool->getParent()->convertToWorldSpace(tool->getPosition()), at, 0.5f);
        }
        EXPECT_LT(opaque(worked), before) << "the tool cleaned on its way";
        EXPECT_GE(probe::countContaining(m_trace, std::string("playEffect ") + c.sound), 1);
        m_driver->up(at);
        // Enough frames for the 0.3 s slide home to finish.
        m_driver->step(25);
        EXPECT_FALSE(tool->isMoving());
        if (!c.staysPut) expectNear(tool->getPosition(), m_wash->restPosition(c.tool));
        EXPECT_EQ(probe::countContaining(m_trace, "playEffect sub_button.wav"), 1) << "one press, none on the lift";
    }
}

TEST_F(ManualWashTest, TheFirstFingerOnAToolOwnsItUntilItLifts) {
    struct Case {
        const char* name;
        bool secondOnTheGun;
    };
    for (const Case c : {Case{"palm elsewhere", false}, Case{"second finger on the gun", true}}) {
        SCOPED_TRACE(c.name);
        m_trace.clear();
        enter();
        selectTool(MW::kWaterGun);
        KXTouchableSprite* gun = m_wash->getTool(MW::kWaterGun);
        grab(gun);
        // The palm lands at (40, 40) in the tool layer; the other case puts the second finger 6
        // points right of and 4 above the first, on the gun itself.
        const Vec2 second = c.secondOnTheGun ? m_finger + Vec2(6, 4) : world(m_wash->getToolLayer(), Vec2(40, 40));
        ASSERT_TRUE(m_driver->down(second, 2));
        m_driver->step(1);
        m_driver->move(second + Vec2(-60, -30), 2);
        m_driver->step(1);
        const Vec2 before = gun->getPosition();
        // The first finger goes right and down by (20, -10) and the gun must follow by just that
        // much. Going down keeps the gun's height limit from shortening the move. m_finger is not
        // updated, so the lift below adds the same offset.
        m_driver->move(m_finger + Vec2(20, -10));  // finger 1 still drives it
        m_driver->step(1);
        expectNear(gun->getPosition(), before + Vec2(20, -10));
        m_driver->up(second + Vec2(-60, -30), 2);
        m_driver->step(1);
        EXPECT_TRUE(gun->isMoving()) << "lifting the second finger ends nothing";
        EXPECT_TRUE(traceFrames("stopEffect").empty());
        EXPECT_EQ(traceFrames("playEffect shower.mp3").size(), 1u) << "one grab, one shower";
        m_driver->up(m_finger + Vec2(20, -10));
        m_driver->step(1);
        EXPECT_FALSE(gun->isMoving());
        EXPECT_EQ(traceFrames("stopEffect " + std::to_string(m_wash->getShowerSoundId())).size(), 1u);
        expectNear(gun->getPosition(), m_wash->restPosition(MW::kWaterGun));
    }
}

// Leaving while a finger holds a tool (a second finger on next): the drag ends, the station's
// sounds stop and the car node handed on shows no foam. A back press on the way asks once.
TEST_F(ManualWashTest, LeavingWhileAToolIsHeldEndsTheDragAndHandsOnACleanCar) {
    for (int tool : {MW::kSponge, MW::kWaterGun}) {
        SCOPED_TRACE(tool);
        m_trace.clear();
        enter();
        selectTool(tool);
        KXTouchableSprite* held = m_wash->getTool(tool);
        grab(held);
        tipTo(Vec2(150, 100));
        // Read while the station is still alive, since m_wash is gone by the time the trace is
        // checked.
        const unsigned shower = m_wash->getShowerSoundId();
        RefPtr<Node> car = m_wash->getCarNode();
        MenuItem* next = m_wash->getNextItem();
        // Finger 2 presses next while finger 1 goes on holding the tool; no release comes before
        // the scene changes.
        m_driver->tap(world(next, Vec2(next->getContentSize().width / 2, next->getContentSize().height / 2)), 2);
        // One back press while both stations are on stage during the fade: one dialog.
        for (int i = 0; i < 30 && !dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene()); ++i)
            m_driver->step(1);
        // The loop above waits at most 30 frames for the fade to begin. Back has to be pressed
        // during it, when both stations could answer.
        ASSERT_NE(dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene()), nullptr);
        m_driver->key(carcare::Key::Back);
        m_driver->runSeconds(1);
        EXPECT_EQ(traceFrames("host showExitConfirmDlg").size(), 1u);
        ASSERT_NE(probe::onStage<CleanInTruckScene>(), nullptr);
        m_wash = nullptr;  // gone with its scene
        ASSERT_EQ(GameSharedService::getGameInstance()->m_pCarNode.get(), car.get());
        Node* foam = car->getChildByTag(CarNodeTag::kFoam);
        ASSERT_NE(foam, nullptr);
        EXPECT_FALSE(foam->isVisible());
        if (tool == MW::kWaterGun) {
            EXPECT_EQ(traceFrames("stopEffect " + std::to_string(shower)).size(), 1u) << "the shower stops";
        }
        m_driver->up(m_finger);  // the finger lifts on the next screen: nothing happens
        // Six seconds are longer than the gap between two showers, so a repeat that outlived the
        // station would be heard. The gun has played one by then and the sponge none.
        m_driver->runSeconds(6);
        EXPECT_EQ(traceFrames("playEffect shower.mp3").size(), tool == MW::kWaterGun ? 1u : 0u);
    }
}

// Drops taken off the car while they fade (the gun is let go again) leave no trace behind.
TEST_F(ManualWashTest, ADropTakenAwayWhileItFadesIsForgotten) {
    enter();
    selectTool(MW::kWaterGun);
    stroke(m_wash->getTool(MW::kWaterGun), Vec2(150, 100), Vec2(170, 100));
    m_driver->runSeconds(1.1);
    Node* car = m_wash->getCarNode();
    // Held by the test so that its parent can still be read after the gun's release has taken the
    // drop off the car.
    RefPtr<Node> target = car->getChildByTag(CarNodeTag::kFirstDrop + 3);
    ASSERT_NE(target.get(), nullptr);
    selectTool(MW::kSponge);
    grab(m_wash->getTool(MW::kSponge));
    tipTo(target->getPosition());
    release();
    ASSERT_GE(m_wash->fadingDropCount(), 1u);
    // Choosing the gun takes 25 frames and the short stroke with its release 3 more, about 30
    // since the wipe. The fade needs 48, so the drop is removed in the middle of it and the
    // station must forget it without waiting for the end.
    selectTool(MW::kWaterGun);
    stroke(m_wash->getTool(MW::kWaterGun), Vec2(150, 100), Vec2(152, 100));
    EXPECT_EQ(target->getParent(), nullptr);
    EXPECT_EQ(m_wash->fadingDropCount(), 0u);
    EXPECT_EQ(drops(car).size(), 8u) << "the new drops of this release";
}

// A release after a stroke over the whole car at 1920 × 1080 (four pixels a point) bakes a band
// of the cover and each frame after it one more: the cover and the window end as one bake at the
// release leaves them, pixel for pixel, and the release itself fills only a band's worth.
class ManualWashBakeTest : public ManualWashTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { startDriver(1920, 1080); }

    struct Baked {
        std::vector<uint8_t> cover, window;
        double releasePixels = 0;
        int frames = 0;  // frames until the bake was done
        bool foamWhileBaking = false, foamAfter = true;
    };
    Baked scrubAndRelease(int tool, float bandPixels) {
        srand48(11);  // the same dirt pictures in both runs
        enter();
        m_wash->setBakeBandPixels(bandPixels);
        selectTool(tool);
        grab(m_wash->getTool(tool));
        const Size body = m_wash->getCarSprite()->getContentSize();
        for (int row = 0; row < 3; ++row) {
            const float y = body.height * (0.25f + 0.25f * float(row));
            for (float x = 0.1f; x <= 0.9f; x += 0.04f) tipTo(Vec2(body.width * (row % 2 ? 1 - x : x), y));
        }
        const double before = Renderer::instance().thisFrameStats().pixelsFilled;
        m_driver->up(m_finger);
        Baked b;
        b.releasePixels = Renderer::instance().thisFrameStats().pixelsFilled - before;
        b.foamWhileBaking = m_wash->isBaking() && m_wash->getFoamTexture()->isVisible();
        for (; m_wash->isBaking() && b.frames < 100; ++b.frames) m_driver->step(1);
        // Both runs look at the same frame after the release (the gun's drops are still running).
        m_driver->step(40 - b.frames);
        b.foamAfter = m_wash->getFoamTexture()->isVisible();
        b.cover = m_wash->getCoverTexture()->readPixels();
        b.window = m_driver->readWindow();
        return b;
    }
};

TEST_P(ManualWashBakeTest, AStrokeOverTheWholeCarIsBakedInBandsToTheSamePixels) {
    const int tool = GetParam();
    const Baked whole = scrubAndRelease(tool, 1e12f);
    const Baked banded = scrubAndRelease(tool, MW::kBakeBandPixels);
    EXPECT_EQ(whole.frames, 0) << "one bake at the release";
    EXPECT_GT(banded.frames, 2);
    EXPECT_LT(banded.frames, 30);
    // Six drawing passes over a band at most (foam, old cover; car, both dirt layers, the bake).
    EXPECT_LE(banded.releasePixels, 6 * MW::kBakeBandPixels);
    EXPECT_GT(whole.releasePixels, 3 * banded.releasePixels);
    EXPECT_TRUE(whole.cover == banded.cover) << "the cover, pixel for pixel";
    EXPECT_TRUE(whole.window == banded.window) << "the window, pixel for pixel";
    EXPECT_FALSE(banded.foamAfter);
    EXPECT_FALSE(whole.foamAfter);
    EXPECT_EQ(banded.foamWhileBaking, tool == MW::kSponge) << "foam to be baked shows until it is";
}

INSTANTIATE_TEST_SUITE_P(Tools, ManualWashBakeTest, ::testing::Values(MW::kSponge, MW::kWaterGun));

// The sponge zigzagged over the whole car, as a child scrubs: the screen shows the car through
// one picture of it, so no frame of the stroke fills more than two window-fulls (the body, both
// dirt layers and the foam under all the stroke opened filled far more), and the window shows
// what the layers under the opened cover show, during the stroke and after it.
struct StrokeCase {
    int width, height;
};

class ManualWashShownCarTest : public ManualWashTest, public ::testing::WithParamInterface<StrokeCase> {
protected:
    void SetUp() override { startDriver(GetParam().width, GetParam().height); }

    struct Scrubbed {
        std::vector<uint8_t> midway, after, cover;
        double most = 0;  // the largest frame's overdraw from the grab until the bake is done
    };
    Scrubbed scrub(bool onePicture) {
        srand48(11);  // the same dirt pictures in both runs
        enter();
        if (!onePicture) m_wash->letShownCarGo();
        EXPECT_EQ(m_wash->getShownCar() != nullptr, onePicture);
        selectTool(MW::kSponge);
        Scrubbed s;
        auto frame = [&] { s.most = std::max(s.most, m_driver->lastFrame().overdraw); };
        grab(m_wash->getTool(MW::kSponge));
        const Size body = m_wash->getCarSprite()->getContentSize();
        for (int row = 0; row < 4; ++row) {
            const float y = body.height * (0.2f + 0.2f * float(row));
            for (float x = 0.05f; x <= 0.95f; x += 0.03f) {
                tipTo(Vec2(body.width * (row % 2 ? 1 - x : x), y));
                frame();
            }
            if (row == 1) s.midway = m_driver->readWindow();
        }
        m_driver->up(m_finger);
        for (int i = 0; i < 40; ++i) {
            m_driver->step(1);
            frame();
        }
        EXPECT_FALSE(m_wash->isBaking());
        s.after = m_driver->readWindow();
        s.cover = m_wash->getCoverTexture()->readPixels();
        return s;
    }
    // Window pixels that differ by more than `levels` in a channel.
    static long differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int levels) {
        long n = 0;
        for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            n += maxDiff(&a[i], &b[i]) > levels;
        return n;
    }
};

TEST_P(ManualWashShownCarTest, AWholeCarStrokeFillsAtMostTwoWindowFullsAndLooksAsTheLayersDo) {
    const Scrubbed layers = scrub(false);
    const Scrubbed shown = scrub(true);
    const long window = long(GetParam().width) * GetParam().height;
    std::printf("largest frame %.2f window-fulls (%.2f drawing the layers); midway %ld pixels differ\n", shown.most,
                layers.most, differing(shown.midway, layers.midway, 2));
    EXPECT_LE(shown.most, 2.0);
    EXPECT_GT(layers.most, shown.most + 0.3) << "the layers under the opened cover cost more";
    EXPECT_TRUE(shown.cover == layers.cover) << "the cover, pixel for pixel";
    // After it the window is the cover's: the picture is shown in the car's own pieces, not in
    // the cover's blocks, and a few hundred of its pixels interpolate one or two levels apart.
    EXPECT_EQ(differing(shown.after, layers.after, 2), 0) << "the window after the stroke";
    EXPECT_LT(differing(shown.after, layers.after, 0), window / 10000);
    // Midway the picture composes the layers itself: rounding, and the car's soft outline,
    // where the cover alone shows once the picture holds it.
    EXPECT_LT(differing(shown.midway, layers.midway, 2), window / 250);
    EXPECT_GT(differing(shown.midway, layers.after, 2), window / 100) << "midway is not the end";
}

INSTANTIATE_TEST_SUITE_P(Windows, ManualWashShownCarTest,
                         ::testing::Values(StrokeCase{960, 640}, StrokeCase{2400, 1080}),
                         [](const auto& info) { return std::to_string(info.param.width); });

// A child who takes each tool over the car in turn, a stroke about a tool's width apart, until
// the stars come: the doors then look as the clean car's do. The count that brings the stars
// lets a fiftieth of the dirt and every faint film through; on the doors the child sees them.
TEST_F(ManualWashTest, WhenTheStarsComeTheDoorsLookAsTheCleanCarsDo) {
    // The car's doors: the middle of its body, clear of roof, lamps and sills.
    auto doorsDiffer = [this](const Picture& shown, const Picture& clean, int levels) {
        const Size body = m_wash->getCarSprite()->getContentSize();
        int n = 0, all = 0;
        for (int y = int(0.15f * body.height); y < int(0.6f * body.height); ++y)
            for (int x = int(0.2f * body.width); x < int(0.8f * body.width); ++x) {
                if (clean.at(x, y)[3] < 250) continue;
                ++all;
                n += maxDiff(shown.at(x, y), clean.at(x, y)) > levels;
            }
        return std::make_pair(n, all);
    };
    const struct {
        int series, index;
    } cars[] = {{3, 1}, {2, 2}};
    for (const auto& c : cars) {
        SCOPED_TRACE("car " + std::to_string((c.series - 1) * 5 + c.index + 1));
        srand48(7);  // the same dirt pictures each run
        enter(c.series, c.index);
        Node* carNode = m_wash->getCarNode();
        unlimitUnderCover(carNode);
        const Picture clean = render(m_wash->getCarSprite());
        limitUnderCover(carNode);
        const auto dirty = doorsDiffer(pixelsOf(m_wash->getCoverTexture()), clean, 8);
        ASSERT_GT(dirty.first, dirty.second / 3) << "the doors start dirty";
        const int stars = probe::countContaining(m_trace, "playEffect yay.wav");
        auto starred = [&] { return probe::countContaining(m_trace, "playEffect yay.wav") > stars; };
        const Rect car = m_wash->getCarSprite()->boundingBox();
        for (int tool : {MW::kSprayer, MW::kWaterGun, MW::kSponge, MW::kCloth}) {
            selectTool(tool);
            for (float y = car.minY() + 4; y < car.maxY() && !starred(); y += 26)
                stroke(m_wash->getTool(tool), Vec2(car.minX(), y), Vec2(car.maxX(), y));
        }
        ASSERT_TRUE(starred()) << "the car came clean";
        m_driver->runSeconds(0.5);
        const auto left = doorsDiffer(pixelsOf(m_wash->getCoverTexture()), clean, 8);
        EXPECT_LE(left.first, left.second / 1000) << "door pixels that differ from the clean car's";
        EXPECT_EQ(m_wash->dirtPixels(), 0);
        EXPECT_EQ(m_wash->foamPixels(), 0);
    }
}
