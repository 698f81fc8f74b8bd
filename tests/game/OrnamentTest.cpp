// The decoration station played with a finger: the car driving in, the tool bar and its pickers,
// brush strokes that uncover the new colour or pattern, stickers fixed into the paint, new
// wheels, and the way on to the showcase.
#include <cmath>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PackWithout.h"
#include "ScreenProbe.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Trace.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/BakedBackdrop.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "game/app/GameSharedService.h"
#include "game/scenes/DisplayScene.h"
#include "game/scenes/ManualWashCarScene.h"
#include "game/scenes/OrnamentCarScene.h"
#include "game/sprites/ToeSprite.h"
#include "game/support/SHBgLayer.h"
#include "game/support/SHMenu.h"
#include "game/support/SHScrollView.h"
#include "hosts/desktop/driver/SceneQuery.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Car 10 (series 2, fifth car): its mask is opaque and its body picture clear in these body
// points, so paint there is what the child sees.
const Vec2 kStrokeFrom(280, 60), kStrokeTo(60, 60), kOnStroke(150, 60), kOffStroke(240, 30);

// The axes are checked one by one, so a failure names the coordinate that is off. The default half
// point takes up float rounding from converting between body and world space.
void expectNearPoint(Vec2 a, Vec2 b, float tolerance = 0.5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

// Fixture for one visit at a time. SetUp starts a driver with an empty scene, enter() puts the
// station on stage, arrive() waits out the drive, and then choose() and stroke() or dragSprite()
// act as the finger. A test that skips arrive() works on a moving car.
class OrnamentTest : public StationFixture {
protected:
    void SetUp() override { startDriver(); }
    void TearDown() override {
        // Cleared before the base fixture takes the engine down, because the raw pointer does not
        // keep the station alive.
        m_station = nullptr;
        StationFixture::TearDown();
    }
    void startDriver(const std::string& assets = "", int width = 960, int height = 640) {
        StationFixture::startDriver(width, height, assets);
        // A failed ASSERT in the base start returns from that function alone, so the failure has
        // to be looked up here before the engine is used.
        if (!HasFatalFailure()) runEmptyScene();
    }
    // Both arguments go into the shared state before the scene is built. The series counts from 1
    // and the car from 0, with five cars to a series: (2, 4) gives car 10 and (3, 1) gives car 12.
    void enter(int series = 2, int carIndex = 4) {
        GameSharedService* shared = GameSharedService::getGameInstance();
        shared->m_nCarSeries = series;
        shared->m_nSelectedCar = carIndex;
        Scene* scene = OrnamentCarScene::scene();
        m_station = probe::find<OrnamentCarScene>(scene);
        // This ends enter() but not the test that called it; the test goes on with a null
        // m_station.
        ASSERT_NE(m_station, nullptr);
        Director::getInstance()->replaceScene(scene);
        // Two frames bring the new scene on stage. The drive-in test still expects the car at its
        // starting place after them, so more frames here would break it.
        m_driver->step(2);
    }
    // Long enough for the car to reach its end position, after which body points stay at fixed
    // places in the window.
    void arrive() { m_driver->runSeconds(4.1); }

    void pressTool(int category) {
        m_driver->tap(probe::centre(m_station->getToolItem(category)));
        // Gives the picker time to open before anything searches it for items.
        m_driver->runSeconds(0.35);
    }
    void closePicker() {
        SHScrollView* view = SHScrollView::openPicker();
        ASSERT_NE(view, nullptr);
        // Relies on child order: the first child of the scrolled container is the closing menu,
        // and that menu's first child is its button.
        auto* closeMenu = dynamic_cast<SHMenu*>(view->getContainer()->getChildren().front());
        ASSERT_NE(closeMenu, nullptr);
        m_driver->tap(probe::centre(closeMenu->getChildren().front()));
        m_driver->runSeconds(0.4);
    }
    // Scrolls item `tag` of the open picker into the middle of the view and taps it.
    void pickItem(int tag) {
        SHScrollView* view = SHScrollView::openPicker();
        ASSERT_NE(view, nullptr);
        Node* item = view->getItemMenu()->getChildByTag(tag);
        ASSERT_NE(item, nullptr) << tag;
        // The item's position is its top edge, so half its height is taken off to get its middle,
        // and 160 is the middle of the 320 point high view. An item at y 1000 and 80 high has its
        // middle at 960, so the offset becomes -800. Without this, items further down would lie
        // outside the window and the tap would miss them.
        view->setContentOffset(Vec2(0, 160 - (item->getPositionY() - item->getContentSize().height / 2)));
        m_driver->tap(probe::centre(item));
        m_driver->runSeconds(0.4);
        // A pick has to close the picker by itself, so each call of this helper checks that too.
        EXPECT_EQ(SHScrollView::openPicker(), nullptr);
    }
    void choose(int category, int n) {
        pressTool(category);
        // Item tags carry the category in front: colour 33 is 1 * 10000 + 33 = 10033.
        pickItem(category * OrnamentCarScene::kItemTagFactor + n);
    }

    // Worked out afresh on each call, since the body's place in the world changes while the car
    // drives.
    Vec2 bodyToWorld(Vec2 p) const { return m_station->getCarSprite()->convertToWorldSpace(p); }
    // Grabs the sprite at its middle and drags it, ten frames a leg, so that its position (or,
    // with fingerOnPath, the finger) travels along the body points of the path.
    void dragSprite(KXTouchableSprite* sprite, std::vector<Vec2> bodyPath, bool fingerOnPath = false) {
        const Vec2 grab = probe::centre(sprite);
        // The gap between the grabbed middle and the sprite's own position. Added to each target,
        // it makes the position arrive there: if the middle is 10 points right of the position,
        // the finger ends 10 points right of the path point.
        const Vec2 offset =
            fingerOnPath ? Vec2(0, 0) : grab - sprite->getParent()->convertToWorldSpace(sprite->getPosition());
        Vec2 at = grab;
        m_driver->down(at);
        for (Vec2 p : bodyPath) {
            // Converted when its leg starts, so a leg aims at where the body stands at that
            // moment.
            const Vec2 end = bodyToWorld(p) + offset;
            const Vec2 from = at;
            for (int i = 1; i <= 10; ++i) {
                m_driver->step(1);
                // The cast matters: i / 10 in integers would be 0 until the last step, and the
                // finger would jump. From kStrokeFrom to kStrokeTo the finger covers 220 body
                // points, 22 a frame.
                at = from + (end - from) * (float(i) / 10);
                m_driver->move(at);
            }
        }
        // Lifted exactly where the last move ended, so the release adds no movement; the extra
        // frame lets its effects settle.
        m_driver->up(at);
        m_driver->step(1);
    }
    // The finger is down from the brush's resting place onward, so the way to `from` belongs to
    // the same drag as the stroke itself.
    void stroke(KXTouchableSprite* brush, Vec2 from, Vec2 to) {
        ASSERT_NE(brush, nullptr);
        // The finger goes along the stroke: the brush's tip is under it.
        dragSprite(brush, {from, to}, true);
    }

    // RGBA (premultiplied) of a render texture at a body point (the texture keeps the screen's
    // pixels per point).
    static std::vector<int> texel(RenderTexture* rt, Vec2 p) {
        // Reads back the whole texture for a single point, so use it for samples and
        // clearPaintPixels() for counts.
        const std::vector<uint8_t> px = rt->readPixels();
        const float k = rt->getPixelScale();
        // Row times width plus column, four bytes a pixel. With 2 pixels a point and a texture 700
        // pixels wide, (150, 60) lies at (120 * 700 + 300) * 4 = 337200. Row 0 is the body's y 0,
        // so nothing is flipped, unlike in screenAt(). The point must lie inside the texture, as
        // the index is not checked.
        const std::size_t i =
            (std::size_t(p.y * k) * std::size_t(rt->getPixelsWide()) + std::size_t(p.x * k)) * 4;
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }
    // 0 means there is no paint at the point: either a brush took it off and the layers below show
    // through, or the point lies outside the car's outline.
    int paintAlpha(Vec2 p) const { return texel(m_station->getPaintTexture(), p)[3]; }
    std::size_t clearPaintPixels() const {
        const std::vector<uint8_t> px = m_station->getPaintTexture()->readPixels();
        std::size_t n = 0;
        // Starts at byte 3 to visit just the alpha values. The count includes the empty area
        // around the car, so it has meaning only against an earlier count.
        for (std::size_t i = 3; i < px.size(); i += 4) n += px[i] == 0;
        return n;
    }
    // The window's RGB at a body point (two pixels a point, rows top to bottom).
    std::vector<int> screenAt(Vec2 body) {
        // Draws a frame first, so the window holds what the last action changed.
        m_driver->step(1);
        const Vec2 w = bodyToWorld(body);
        const std::vector<uint8_t> px = m_driver->readWindow();
        // World y grows upwards while the rows run downwards, hence the flip: world (150, 60) is
        // row 640 - 1 - 120 = 519, column 300. The 960 by 640 window is built into the sum, so a
        // test that starts another size cannot use this.
        const std::size_t i = (std::size_t(640 - 1 - int(w.y * 2)) * 960 + std::size_t(w.x * 2)) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    // Counts from the start of the trace, or from the last m_trace.clear(), so tests that look at
    // one action clear it first or compare with an earlier count.
    int countTrace(const std::string& text) const { return probe::countContaining(m_trace, text); }

    // Borrowed from the scene on stage. Tests set it to null before they leave the station, so
    // that nothing reaches through it afterwards.
    OrnamentCarScene* m_station = nullptr;
};

TEST_F(OrnamentTest, CarTenIsBuiltWithItsPaintLayersAndThreeWheels) {
    enter(2, 4);
    EXPECT_EQ(m_station->carNumber(), 10);
    EXPECT_EQ(countTrace("host showAD true"), 1);
    Scene* scene = Director::getInstance()->getRunningScene();
    // Asserted rather than expected, because the lines below index the children up to 7.
    ASSERT_EQ(scene->getChildrenCount(), 8u);
    const auto& layers = scene->getChildren();
    EXPECT_NE(dynamic_cast<BakedBackdrop*>(layers[0]), nullptr) << "the sky, clouds and ground from one picture first";
    EXPECT_NE(dynamic_cast<SHBgLayer*>(layers[1]), nullptr) << "sky";
    EXPECT_EQ(layers[3], m_station);
    EXPECT_EQ(layers[4], m_station->getCarLayer());
    EXPECT_EQ(layers[5], m_station->getToolLayer());
    // The item sits in a menu and the menu in the tool bar layer, hence two steps up.
    EXPECT_EQ(layers[7], m_station->getNextItem()->getParent()->getParent()) << "the tool bar draws last";

    Node* car = m_station->getCarLayer()->getChildByTag(OrnamentTag::kCarNode);
    ASSERT_EQ(car, m_station->getCarNode());
    EXPECT_EQ(car->getZOrder(), 1);
    // This hold in the shared state is what lets the car outlive the station and reach the
    // showcase.
    EXPECT_EQ(GameSharedService::getGameInstance()->m_pCarNode.get(), car);
    ToeSprite* body = m_station->getCarSprite();
    EXPECT_EQ(car->getChildByTag(OrnamentTag::kBody), body);
    EXPECT_EQ(body->getZOrder(), 2);
    EXPECT_EQ(body->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(body->getPosition(), Vec2(0, 0));
    // Compares texture pointers, so the body must use the very texture cached under this name.
    EXPECT_EQ(body->getTexture(), TextureCache::instance().textureForKey("sm_10.png"));
    const Size bs = body->getContentSize();
    struct Layer_ {
        int tag, z;
        const char* file;
        bool visible;
    };
    // Negative orders draw beneath the body picture. From the bottom: the tinted mask (-4), the
    // pattern layer (-3), the hidden under-picture (-2) and the paint (-1). Taking paint away
    // therefore shows the pattern if there is one, and the mask's tint otherwise. Changing one
    // order changes what a stroke uncovers.
    for (const Layer_& l : {Layer_{CarNodeTag::kMaskPicture, -4, "dm_10.png", true},
                            Layer_{CarNodeTag::kUnderPicture, -2, "dm_10_1.png", false}}) {
        auto* s = dynamic_cast<Sprite*>(body->getChildByTag(l.tag));
        ASSERT_NE(s, nullptr) << l.tag;
        EXPECT_EQ(s->getZOrder(), l.z);
        EXPECT_EQ(s->getTexture(), TextureCache::instance().textureForKey(l.file));
        EXPECT_EQ(s->getPosition(), Vec2(bs.width / 2, bs.height / 2));
        EXPECT_EQ(s->isVisible(), l.visible);
    }
    EXPECT_EQ(body->getChildByTag(CarNodeTag::kPaint), m_station->getPaintTexture());
    EXPECT_EQ(m_station->getPaintTexture()->getZOrder(), -1);
    // The paint's pixel grid is the body's points, and it holds the body's box, no more.
    const Size paintBox = m_station->getPaintTexture()->getSprite()->getContentSize();
    EXPECT_EQ(m_station->getPaintTexture()->getPosition(), Vec2(paintBox.width / 2, paintBox.height / 2));
    EXPECT_GE(paintBox.width, bs.width);
    EXPECT_GE(paintBox.height, bs.height);
    // Leaves room for two points each way over the body's box, so a texture as large as the window
    // would fail.
    EXPECT_LE(paintBox.width * paintBox.height, (bs.width + 2) * (bs.height + 2));
    EXPECT_EQ(m_station->getPatternTexture()->getParent(), body);
    EXPECT_EQ(m_station->getPatternTexture()->getZOrder(), -3);
    // The paint starts as the car arrived: the under-picture's colours where the car is.
    const std::vector<int> start = texel(m_station->getPaintTexture(), kOnStroke);
    EXPECT_EQ(start[3], 255);
    EXPECT_LT(start[0], 120) << "dm_10_1.png's dark blue, not the pale mask";
    EXPECT_EQ(paintAlpha(Vec2(200, 130)), 0) << "above the car's outline";

    // Tags and x values are parallel arrays from 0, while getWheel() counts from 1, hence k - 1.
    const int tags[3] = {CarNodeTag::kWheel1, CarNodeTag::kWheel2, CarNodeTag::kWheel3};
    const int xs[3] = {57, 622, 220};
    for (int k = 1; k <= 3; ++k) {
        Sprite* wheel = m_station->getWheel(k);
        EXPECT_EQ(car->getChildByTag(tags[k - 1]), wheel);
        EXPECT_EQ(wheel->getZOrder(), 18);
        EXPECT_TRUE(wheel->isVisible()) << "car 10 has three axles";
        const Size ws = wheel->getContentSize();
        // The x values are halved to points and mark the wheel's left edge: 57 becomes 28.5, 622
        // becomes 311 and 220 becomes 110, each plus half the wheel's width. The height is half
        // the wheel plus one point.
        EXPECT_EQ(wheel->getPosition(), Vec2(0.5f * xs[k - 1] + ws.width / 2, ws.height / 2 + 1));
    }
    enter(3, 1);  // car 12: two axles, the third wheel hidden at X 288
    EXPECT_FALSE(m_station->getWheel(3)->isVisible());
    // 144 is 288 halved like the values above. The wheel gets its place even though it is hidden.
    EXPECT_EQ(m_station->getWheel(3)->getPositionX(), 144 + m_station->getWheel(3)->getContentSize().width / 2);
}

TEST_F(OrnamentTest, TheCarDrivesInWithTurningWheelsAndNewWheelsGoOnAllThree) {
    enter();
    Node* car = m_station->getCarNode();
    const Size bs = m_station->getCarSprite()->getContentSize();
    // One body width to the left of the window, so the car's right edge just touches the window's
    // left edge. Vertically its middle is at 170.
    EXPECT_EQ(car->getPosition(), Vec2(-bs.width + 0, 170 - bs.height / 2)) << "no time has passed for the move yet";
    m_driver->runSeconds(2);
    EXPECT_GT(car->getPositionX(), -bs.width);
    // Two seconds in, the car must be on its way but not yet there, which rules out a jump to the
    // end.
    EXPECT_LT(car->getPositionX(), 240 - bs.width / 2);
    const float turning = m_station->getWheelAngle();
    EXPECT_GT(turning, 100);
    // The angle grows in whole steps of 3 degrees. The cast is needed because % takes integers.
    EXPECT_EQ(int(turning) % 3, 0);
    for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(m_station->getWheel(k)->getRotation(), turning);

    arrive();
    EXPECT_EQ(car->getPosition(), m_station->carEndPosition());
    // Puts the body's middle at (240, 170), half way across the 480 point wide stage.
    EXPECT_EQ(m_station->carEndPosition(), Vec2(240 - bs.width / 2, 170 - bs.height / 2));
    const float stopped = m_station->getWheelAngle();
    m_driver->runSeconds(1);
    EXPECT_EQ(m_station->getWheelAngle(), stopped) << "the wheels stand still once the car has arrived";

    choose(OrnamentCarScene::kWheels, 7);
    Texture2D* lz7 = TextureCache::instance().textureForKey("lz7.png");
    // Without this, a picture that failed to load would compare as null against null and pass.
    ASSERT_NE(lz7, nullptr);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(m_station->getWheel(k)->getTexture(), lz7) << k;
        // Changing the picture must leave the angle alone, or the wheels would jump when a new set
        // goes on.
        EXPECT_FLOAT_EQ(m_station->getWheel(k)->getRotation(), stopped);
    }
    EXPECT_EQ(m_station->getSelectedCategory(), OrnamentCarScene::kWheels);
}

TEST_F(OrnamentTest, EachToolBarButtonOpensItsPickerWithTaggedItems) {
    struct Case {
        int category, count, perRow;
        float cell;
        const char* format;
    };
    // Each row of cells fills the 480 point width: 6 * 80 or 4 * 120. Colours and wheels share a
    // format, yet the colour items show a tinted swatch instead of that picture.
    const Case cases[] = {{1, 80, 6, 80, "lz%d.png"},
                          {2, 20, 4, 120, "p%d.png"},
                          {3, 20, 6, 80, "tuan_%d.png"},
                          {4, 20, 6, 80, "lz%d.png"}};
    enter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        MenuItem* button = m_station->getToolItem(c.category);
        // The buttons are tagged 5000 to 5003 for categories 1 to 4, a range apart from the item
        // tags.
        EXPECT_EQ(button->getTag(), 4999 + c.category);
        // The trace keeps growing through the loop, so the sound is counted against its value
        // before this press.
        const int playedBefore = countTrace("playEffect main_button.wav");
        pressTool(c.category);
        EXPECT_EQ(countTrace("playEffect main_button.wav"), playedBefore + 1);
        EXPECT_EQ(m_station->getPickerCategory(), c.category);
        EXPECT_EQ(m_station->getPickerCellFormat(), c.format);
        SHScrollView* view = SHScrollView::openPicker();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getCellCount(), c.count);
        EXPECT_EQ(view->getCellSize(), Size(c.cell, c.cell));
        // Item numbers start at 1: the colour picker runs from 10001 to 10080.
        const int base = c.category * 10000;
        Node* first = view->getItemMenu()->getChildByTag(base + 1);
        Node* last = view->getItemMenu()->getChildByTag(base + c.count);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(first->getPositionX(), c.cell / 2);
        // With six to a row, item 7 must be back at x 40, the middle of the first cell.
        EXPECT_EQ(view->getItemMenu()->getChildByTag(base + c.perRow + 1)->getPositionX(), c.cell / 2)
            << "the next row starts again on the left";
        // The picture on the item: the tinted swatch for colours, the numbered picture otherwise.
        auto* picture = dynamic_cast<Sprite*>(last->getChildren().back());
        ASSERT_NE(picture, nullptr);
        char name[32];
        std::snprintf(name, sizeof name, c.format, c.count);
        EXPECT_EQ(picture->getTexture(), TextureCache::instance().textureForKey(c.category == 1 ? "yansekuai.png" : name));
        if (c.category == 1) {
            // Fixes two ends of the numbering, since a colour is known by its item number alone:
            // 80 is nearly black and 16 is white. A shifted colour table would fail here.
            EXPECT_EQ(picture->getColor(), (Color3B{27, 27, 27}));
            auto* swatch16 = dynamic_cast<Sprite*>(view->getItemMenu()->getChildByTag(10016)->getChildren().back());
            EXPECT_EQ(swatch16->getColor(), (Color3B{255, 255, 255}));
        }
        closePicker();
    }
    // -100 is the value before the first pick, so opening and closing all four pickers must leave
    // it as it was.
    EXPECT_EQ(m_station->getSelectedCategory(), -100) << "closing without a pick chooses nothing";
}

TEST_F(OrnamentTest, AColourStrokeShowsTheTintOnlyWhereTheBrushWent) {
    enter();
    arrive();
    choose(OrnamentCarScene::kColour, 33);
    EXPECT_EQ(m_station->getSelectedCategory(), 1);
    KXTouchableSprite* brush = m_station->getColourBrush();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->getParent(), m_station->getToolLayer());
    EXPECT_EQ(brush->getZOrder(), 7);
    EXPECT_EQ(brush->getPosition(), m_station->brushRestPosition());
    // One pick colours two things alike, the brush's tip and the mask picture under the paint. The
    // child then sees on the tip what the stroke will uncover.
    EXPECT_EQ(m_station->getColourBrushTip()->getColor(), (Color3B{230, 0, 19}));
    auto* colour = dynamic_cast<Sprite*>(m_station->getCarSprite()->getChildByTag(CarNodeTag::kMaskPicture));
    EXPECT_EQ(colour->getColor(), (Color3B{230, 0, 19}));
    // A brush comes into being with the first pick of its kind, so callers must expect null before
    // that.
    EXPECT_EQ(m_station->getPatternBrush(), nullptr);

    const std::vector<int> offBefore = texel(m_station->getPaintTexture(), kOffStroke);
    stroke(brush, kStrokeFrom, kStrokeTo);
    EXPECT_EQ(brush->getPosition(), m_station->brushRestPosition()) << "back at rest on release";
    // The brush was taken by its middle: its tip, and so the paint, went under the finger.
    for (float x = kStrokeTo.x + 10; x <= kStrokeFrom.x - 10; x += 10) {
        EXPECT_EQ(paintAlpha(Vec2(x, 60)), 0) << x;
        EXPECT_GT(paintAlpha(Vec2(x, 90)), 0) << "nothing 30 points above the finger at " << x;
    }
    // Compares all four channels, so a stroke that merely tinted this point would be noticed too.
    EXPECT_EQ(texel(m_station->getPaintTexture(), kOffStroke), offBefore);
    const std::vector<int> seen = screenAt(kOnStroke);
    // Bounds instead of exact values, because the tint (230, 0, 19) is multiplied with the mask
    // picture's own shades.
    EXPECT_GT(seen[0], 170);
    EXPECT_LT(seen[1], 30);
    EXPECT_LT(seen[2], 50);
}

// Painting, a sticker put on and moved, and new wheels each answer with their own sound.
TEST_F(OrnamentTest, EveryDecoratingActionAnswersWithItsSound) {
    enter();
    arrive();
    choose(OrnamentCarScene::kColour, 33);
    m_trace.clear();
    stroke(m_station->getColourBrush(), kStrokeFrom, kStrokeTo);
    EXPECT_GE(countTrace("playEffect roller.wav"), 1);
    // The stroke sends twenty moves, so a sound on each of them would give about twenty here.
    EXPECT_LE(countTrace("playEffect roller.wav"), 2) << "not once a frame";

    m_trace.clear();
    choose(OrnamentCarScene::kSticker, 4);
    EXPECT_EQ(countTrace("playEffect sticker.wav"), 1) << "stuck on";
    // New stickers are added at the end of the body's list, so the last one is the one just
    // picked.
    auto* sticker = dynamic_cast<KXTouchableSprite*>(m_station->getCarSprite()->getSprites().back().get());
    ASSERT_NE(sticker, nullptr);
    dragSprite(sticker, {Vec2(150, 60)});
    EXPECT_EQ(countTrace("playEffect sticker.wav"), 2) << "and pressed down in its new place";
    EXPECT_EQ(countTrace("playEffect roller.wav"), 0) << "a sticker does not paint";

    m_trace.clear();
    choose(OrnamentCarScene::kWheels, 3);
    EXPECT_EQ(countTrace("playEffect wheel.wav"), 1);
}

// A drag from a tool-bar button takes the last pick of that kind along: the brush (its tip
// under the finger, painting) or a new copy of the last sticker. Before any pick, and for
// wheels, it stays a press.
TEST_F(OrnamentTest, ADragFromAToolBarButtonTakesTheLastPickAlong) {
    enter();
    // Parking the car first keeps the body points still for the whole test.
    m_station->parkCar();  // the tool bar works while the car drives in; stand it at its place
    m_driver->step(1);
    // Down on the button, then a frame a move to `to` (body points) and along `along`; up there.
    auto dragFrom = [&](int category, Vec2 to, Vec2 along = Vec2(0, 0)) {
        const Vec2 from = probe::centre(m_station->getToolItem(category));
        m_driver->down(from);
        for (int i = 1; i <= 6; ++i) {
            m_driver->step(1);
            m_driver->move(from + (bodyToWorld(to) - from) * (float(i) / 6));
        }
        for (int i = 1; i <= 10; ++i) {
            m_driver->step(1);
            m_driver->move(bodyToWorld(to + along * (float(i) / 10)));
        }
    };
    // Waits as long as pressTool() does, so a picker that was going to open would be open when the
    // test looks for it.
    auto lift = [&](Vec2 at) {
        m_driver->up(bodyToWorld(at));
        m_driver->runSeconds(0.35);
    };

    // Taken before any drag, to show that a drag with nothing picked removes no paint.
    const std::size_t unpainted = clearPaintPixels();
    dragFrom(OrnamentCarScene::kColour, kStrokeFrom, kStrokeTo - kStrokeFrom);
    lift(kStrokeTo);
    EXPECT_EQ(SHScrollView::openPicker(), nullptr);
    EXPECT_EQ(m_station->getColourBrush(), nullptr) << "nothing picked yet, nothing to take";
    EXPECT_TRUE(m_station->getCarSprite()->getSprites().empty());
    EXPECT_EQ(clearPaintPixels(), unpainted);

    choose(OrnamentCarScene::kColour, 33);
    choose(OrnamentCarScene::kPattern, 1);  // the colour brush is sent away
    // Being sent away only moves the brush: the same object must come back when it is dragged out
    // later.
    KXTouchableSprite* brush = m_station->getColourBrush();
    dragFrom(OrnamentCarScene::kColour, kStrokeFrom, kStrokeTo - kStrokeFrom);
    EXPECT_TRUE(brush->isMoving());
    EXPECT_EQ(m_station->getSelectedCategory(), OrnamentCarScene::kColour);
    // The brush's position is its painting tip, so it is the position, not the middle of the
    // picture, that must be under the finger.
    expectNearPoint(m_station->getToolLayer()->convertToWorldSpace(brush->getPosition()), bodyToWorld(kStrokeTo));
    lift(kStrokeTo);
    EXPECT_EQ(brush->getPosition(), m_station->brushRestPosition());
    // Taking one brush along sends the other away, just as a pick would.
    EXPECT_EQ(m_station->getPatternBrush()->getPosition(), m_station->brushAwayPosition());
    for (float x = kStrokeTo.x + 10; x <= kStrokeFrom.x - 10; x += 20) EXPECT_EQ(paintAlpha(Vec2(x, 60)), 0) << x;
    EXPECT_GT(screenAt(kOnStroke)[0], 170) << "red, the last colour";

    choose(OrnamentCarScene::kSticker, 4);
    m_trace.clear();
    dragFrom(OrnamentCarScene::kSticker, Vec2(120, 40));
    lift(Vec2(120, 40));
    // One sticker from the pick and one from the drag: dragging makes a copy and leaves the first
    // where it is.
    ASSERT_EQ(m_station->getCarSprite()->getSprites().size(), 2u);
    auto* copy = dynamic_cast<Node*>(m_station->getCarSprite()->getSprites().back().get());
    expectNearPoint(copy->getPosition(), Vec2(120, 40));
    EXPECT_EQ(countTrace("playEffect sticker.wav"), 2) << "stuck on, then put down";

    const std::size_t wheelsBefore = countTrace("playEffect wheel.wav");
    dragFrom(OrnamentCarScene::kWheels, Vec2(120, 40));
    lift(Vec2(120, 40));
    // The finger left the button before it was lifted, so the press neither opens the picker nor
    // puts the last wheels on again.
    EXPECT_EQ(countTrace("playEffect wheel.wav"), int(wheelsBefore));
    EXPECT_EQ(SHScrollView::openPicker(), nullptr);
}

TEST_F(OrnamentTest, ATinyMoveErasesNothingAndTheNextMeasuresFromIt) {
    enter();
    arrive();
    choose(OrnamentCarScene::kColour, 33);
    KXTouchableSprite* brush = m_station->getColourBrush();
    ASSERT_NE(brush, nullptr);
    // Down on the brush and over to the car in one drag, so the tip (under the finger) stands
    // on fresh paint.
    const Vec2 grab = probe::centre(brush);
    const Vec2 at = bodyToWorld(kStrokeFrom);
    m_driver->down(grab);
    for (int i = 1; i <= 10; ++i) {
        m_driver->step(1);
        m_driver->move(grab + (at - grab) * (float(i) / 10));
    }
    // Counted once the tip stands on the car, since the way there may already have taken paint
    // off.
    const std::size_t before = clearPaintPixels();
    for (int i = 1; i <= 3; ++i) {
        m_driver->step(1);
        // The steps add up to 2.4 points from `at`, and still nothing may go: each move is
        // measured from the event before it, not from the last place that was erased.
        m_driver->move(at + Vec2(0.8f * i, 0));
        EXPECT_EQ(clearPaintPixels(), before) << "0.8 points from the last event, step " << i;
    }
    m_driver->step(1);
    // Lands at 5.4, which is 3 points from the last event at 2.4. The limit for erasing thus lies
    // somewhere from 0.8 to 3 points.
    m_driver->move(at + Vec2(2.4f + 3, 0));
    EXPECT_GT(clearPaintPixels(), before) << "3 points erase";
    m_driver->up(at + Vec2(5.4f, 0));
}

TEST_F(OrnamentTest, ABrushSentAwayLeavesEvenA20by9Window) {
    // SetUp has already started a driver, so that one is destroyed before another starts with the
    // new window size.
    m_driver.reset();
    startDriver("", 480, 216);
    enter();
    arrive();
    choose(OrnamentCarScene::kColour, 1);
    choose(OrnamentCarScene::kPattern, 1);
    KXTouchableSprite* colourBrush = m_station->getColourBrush();
    ASSERT_NE(colourBrush, nullptr);
    EXPECT_EQ(colourBrush->getPosition(), m_station->brushAwayPosition());
    // Tests the left edge of the brush's whole bounds, as a check of its position alone could
    // leave part of the picture in view.
    EXPECT_GE(carcare::worldBounds(colourBrush).minX(), 480) << "nothing of it on the window";
}

TEST_F(OrnamentTest, EarlierStrokesStayUnderANewColourOrPattern) {
    enter();
    arrive();
    // A pattern stroke, then the colour button: the stroke is flattened into the paint.
    choose(OrnamentCarScene::kPattern, 1);
    KXTouchableSprite* patternBrush = m_station->getPatternBrush();
    ASSERT_NE(patternBrush, nullptr);
    EXPECT_EQ(patternBrush->getPosition(), m_station->brushRestPosition());
    // Kept for the comparison below: what lies in the pattern layer here must later be found,
    // texel for texel, in the paint.
    const std::vector<int> patterned = texel(m_station->getPatternTexture(), kOnStroke);
    EXPECT_EQ(patterned[3], 255) << "the pattern layer holds paint and pattern where the car is";
    EXPECT_EQ(texel(m_station->getPatternTexture(), Vec2(200, 130))[3], 0) << "clipped to the car";
    stroke(patternBrush, kStrokeFrom, kStrokeTo);
    // The stroke itself just opens the paint; what the window now shows comes from the pattern
    // layer beneath.
    EXPECT_EQ(paintAlpha(kOnStroke), 0);
    const std::vector<int> shownPattern = screenAt(kOnStroke);

    pressTool(OrnamentCarScene::kColour);
    // Flattening copies the uncovered pattern back into the paint, which is opaque again at this
    // point. The picker being open does not matter, as nothing has been picked yet.
    EXPECT_EQ(texel(m_station->getPaintTexture(), kOnStroke), patterned) << "flattened before the picker opens";
    pickItem(10033);
    EXPECT_EQ(texel(m_station->getPatternTexture(), kOnStroke)[3], 0) << "a colour pick empties the pattern layer";
    // The pattern layer is empty and the mask is red by now, yet the window looks the same,
    // because the flattened paint covers both. Without flattening first, the old stroke would turn
    // red.
    EXPECT_EQ(screenAt(kOnStroke), shownPattern);
    // Time for the pattern brush to finish sliding out, beyond what pickItem() has waited.
    m_driver->runSeconds(0.4);
    EXPECT_EQ(patternBrush->getPosition(), m_station->brushAwayPosition());

    // A red stroke, then a blue one lower down: the red one stays.
    stroke(m_station->getColourBrush(), kStrokeFrom, kStrokeTo);
    const std::vector<int> red = screenAt(kOnStroke);
    EXPECT_GT(red[0], 170);
    EXPECT_LT(red[2], 50);
    choose(OrnamentCarScene::kColour, 41);
    stroke(m_station->getColourBrush(), Vec2(270, 25), Vec2(180, 25));
    // The mask is blue now, so this point stays red only if the red stroke was put into the paint
    // before the mask changed.
    EXPECT_EQ(screenAt(kOnStroke), red);
    // On the second stroke, which runs from x 270 to 180 at y 25, well clear of the first one at y
    // 60.
    const std::vector<int> blue = screenAt(Vec2(220, 25));
    EXPECT_LT(blue[0], 40);
    EXPECT_GT(blue[2], 170);
}

TEST_F(OrnamentTest, OnlyTheColourAndPatternButtonsFlattenEvenWithoutAPick) {
    enter();
    arrive();
    choose(OrnamentCarScene::kColour, 33);
    stroke(m_station->getColourBrush(), kStrokeFrom, kStrokeTo);
    // Neither button changes what lies under the paint, so the stroke can stay an open hole.
    for (int category : {OrnamentCarScene::kSticker, OrnamentCarScene::kWheels}) {
        pressTool(category);
        closePicker();
        EXPECT_EQ(paintAlpha(kOnStroke), 0) << category;
    }
    pressTool(OrnamentCarScene::kPattern);
    closePicker();
    const std::vector<int> flat = texel(m_station->getPaintTexture(), kOnStroke);
    // Opaque again and still red: the button alone flattened the stroke, though the picker was
    // closed without a pick.
    EXPECT_EQ(flat[3], 255);
    EXPECT_GT(flat[0], 170);
    EXPECT_LT(flat[1], 30);
    EXPECT_EQ(m_station->getSelectedCategory(), OrnamentCarScene::kColour);
}

TEST_F(OrnamentTest, StickersAreDraggedFreelyNeverEraseAndAreCutAtTheOutlineWhenFixed) {
    enter();
    arrive();
    choose(OrnamentCarScene::kSticker, 1);
    ToeSprite* body = m_station->getCarSprite();
    ASSERT_EQ(body->getSprites().size(), 1u);
    // Held: fixing the sticker into the paint frees it, and the test looks at it after.
    RefPtr<KXTouchableSprite> sticker = dynamic_cast<KXTouchableSprite*>(body->getSprites()[0].get());
    ASSERT_NE(sticker, nullptr);
    // The sticker hangs on the car node, not on the body that lists it. As the body stands at (0,
    // 0) in that node, its position can still be read as a body point.
    EXPECT_EQ(sticker->getParent(), m_station->getCarNode());
    EXPECT_EQ(sticker->getZOrder(), 20);
    EXPECT_EQ(sticker->getPosition(), Vec2(200, 75));

    choose(OrnamentCarScene::kColour, 33);  // a brush category does not make stickers paint
    const std::size_t clear = clearPaintPixels();
    // Two legs cross the painted body, with the colour brush chosen, so any erasing by the drag
    // would change the count.
    dragSprite(sticker, {Vec2(150, 60), Vec2(150, 100)});
    EXPECT_EQ(clearPaintPixels(), clear);
    EXPECT_EQ(sticker->getPosition(), Vec2(150, 100)) << "stays where it was dropped";
    ASSERT_EQ(body->getSprites().size(), 1u);

    // Half over the roof line: the half above the car is cut off when fixed.
    const std::vector<int> inside = texel(m_station->getPaintTexture(), Vec2(150, 90));
    m_driver->tap(probe::centre(m_station->getNextItem()));
    EXPECT_TRUE(body->getSprites().empty());
    // Fixing takes the sticker node off the car, so its picture must be in the paint by then.
    EXPECT_EQ(sticker->getParent(), nullptr);
    EXPECT_NE(texel(m_station->getPaintTexture(), Vec2(150, 90)), inside) << "the sticker is in the paint";
    // Four points above the roof that the loose sticker covered. They stay empty because fixing
    // keeps to the car's outline.
    for (float y = 110; y <= 125; y += 5) EXPECT_EQ(paintAlpha(Vec2(150, y)), 0) << y;
}

// A child who picks a colour while the car still drives in from beyond the left edge paints a
// car wholly in the window: it comes the rest of the way as the brush slides in.
TEST_F(OrnamentTest, APickWhileTheCarDrivesInBringsItToItsPlaceAtOnce) {
    enter();
    m_driver->runSeconds(0.5);
    Node* car = m_station->getCarNode();
    const Rect window(0, 0, 480, 320);
    // Makes sure the pick really comes during the drive; with the car already in, the checks below
    // would prove nothing.
    ASSERT_LT(carcare::worldBounds(m_station->getCarSprite()).minX(), window.minX()) << "still coming in";
    pressTool(OrnamentCarScene::kColour);
    SHScrollView* view = SHScrollView::openPicker();
    ASSERT_NE(view, nullptr);
    // Tapped directly, without the scrolling of pickItem(): item 8 is in the second row and in
    // view when the picker opens.
    m_driver->tap(probe::centre(view->getItemMenu()->getChildByTag(OrnamentCarScene::kItemTagFactor + 8)));
    m_driver->runSeconds(0.35);
    EXPECT_EQ(car->getPosition(), m_station->carEndPosition());
    const Rect body = carcare::worldBounds(m_station->getCarSprite());
    EXPECT_GE(body.minX(), window.minX());
    EXPECT_LE(body.maxX(), window.maxX());
    const float stopped = m_station->getWheelAngle();
    m_driver->runSeconds(0.5);
    EXPECT_EQ(m_station->getWheelAngle(), stopped) << "arrived: the wheels stand still";
}

TEST_F(OrnamentTest, NextWhileDrivingStandsTheCarAtItsPlaceAndLeavesOnce) {
    enter();
    m_driver->runSeconds(1);
    Node* car = m_station->getCarNode();
    MenuItem* next = m_station->getNextItem();
    // Placed by its middle, so its edges touch the top right corner of the 480 by 320 stage.
    EXPECT_EQ(next->getPosition(),
              Vec2(480 - next->getContentSize().width / 2, 320 - next->getContentSize().height / 2));
    m_driver->tap(probe::centre(next));
    // The second tap comes while the first is still being answered. Both make the sound, but the
    // station may be left just once.
    m_driver->tap(probe::centre(next));
    EXPECT_EQ(car->getPosition(), m_station->carEndPosition());
    m_driver->step(3);
    // A few more frames would show the drive still running: it would pull the car back onto its
    // path.
    EXPECT_EQ(car->getPosition(), m_station->carEndPosition()) << "the entrance move no longer pulls it";
    EXPECT_EQ(countTrace("playEffect sub_button.wav"), 2);
    // Fetched while the station is still there. The layer itself moves on to the showcase, which
    // the pointer comparison below checks.
    Layer* carLayer = m_station->getCarLayer();
    m_station = nullptr;
    m_driver->runSeconds(1);
    EXPECT_EQ(probe::onStage<OrnamentCarScene>(), nullptr);
    EXPECT_NE(probe::onStage<DisplayScene>(), nullptr);
    EXPECT_EQ(probe::onStage<OrnamentCarScene>(), nullptr);
    EXPECT_EQ(probe::findIf<Layer>(Director::getInstance()->getRunningScene(), [&](Layer* l) { return l == carLayer; }),
              carLayer)
        << "the showcase shows this car layer";
    EXPECT_EQ(carLayer->getChildByTag(OrnamentTag::kCarNode), car);
    EXPECT_EQ(GameSharedService::getGameInstance()->m_pCarNode.get(), car) << "the shared state keeps the car";
}

TEST_F(OrnamentTest, TheBackKeyAsksForTheExitDialogAndChangesNothing) {
    enter();
    arrive();
    // Gives the station a sticker, a chosen category and an open picker, so that there is
    // something the key could wrongly undo.
    choose(OrnamentCarScene::kSticker, 2);
    pressTool(OrnamentCarScene::kColour);
    m_driver->key(carcare::Key::Back);
    m_driver->runSeconds(0.5);
    EXPECT_EQ(countTrace("host showExitConfirmDlg"), 1);
    EXPECT_EQ(probe::onStage<OrnamentCarScene>(), m_station);
    EXPECT_NE(SHScrollView::openPicker(), nullptr) << "the picker stays open";
    EXPECT_EQ(m_station->getSelectedCategory(), OrnamentCarScene::kSticker);
    EXPECT_EQ(m_station->getCarSprite()->getSprites().size(), 1u);
}

TEST_F(OrnamentTest, AVisitLeavesNothingBehind) {
    // One full visit: it uses both brushes and a sticker, leaves for an empty scene, clears the
    // caches and returns how many engine objects are still alive.
    auto visit = [&] {
        enter();
        arrive();
        choose(OrnamentCarScene::kColour, 5);
        stroke(m_station->getColourBrush(), kStrokeFrom, kStrokeTo);
        choose(OrnamentCarScene::kPattern, 2);
        choose(OrnamentCarScene::kSticker, 3);
        pressTool(OrnamentCarScene::kWheels);  // left with the picker open
        m_station = nullptr;
        Director::getInstance()->replaceScene(Scene::create());
        m_driver->step(3);
        // Frames go before textures, because a cached frame can keep its texture in use.
        SpriteFrameCache::instance().removeUnusedSpriteFrames();
        TextureCache::instance().removeUnusedTextures();
        m_driver->step(1);
        return Ref::liveObjectCount();
    };
    // The first visit also creates what is meant to stay, such as the shared state and its car
    // node. The second is therefore compared with the first, not with the count before it.
    const std::size_t first = visit();
    EXPECT_EQ(visit(), first);
    // Resetting the shared state lets go of the car node, so the count must now fall below that of
    // a finished visit.
    GameSharedService::getGameInstance()->reset();
    m_driver->step(1);
    TextureCache::instance().removeUnusedTextures();
    EXPECT_LT(Ref::liveObjectCount(), first) << "the car node was the shared state's";
}

// A copy of the pack without some pictures: the station logs them and keeps running.
struct MissingCase {
    std::vector<std::string> removed;
    std::string logged;
};

class OrnamentMissingTest : public OrnamentTest, public ::testing::WithParamInterface<MissingCase> {
protected:
    void SetUp() override {
        // The reduced pack has to exist before the driver starts. The parent's SetUp is not
        // called, since it would start a driver on the full pack.
        m_pack = packWithout(GetParam().removed, "ornament");
        ASSERT_FALSE(m_pack.empty());
        startDriver(m_pack.string());
    }
    void TearDown() override {
        // The engine goes first, so that nothing is using the pack's files when the folder is
        // deleted.
        OrnamentTest::TearDown();
        fs::remove_all(m_pack);
    }
    fs::path m_pack;
};

TEST_P(OrnamentMissingTest, LogsTheMissingPictureAndKeepsRunning) {
    enter();
    arrive();
    choose(OrnamentCarScene::kColour, 1);
    // With its picture missing the brush may not exist, and stroke() would fail on null. The
    // missing brush is accepted here; the log line is what counts.
    if (m_station->getColourBrush()) stroke(m_station->getColourBrush(), kStrokeFrom, kStrokeTo);
    choose(OrnamentCarScene::kPattern, 1);
    choose(OrnamentCarScene::kSticker, 1);
    choose(OrnamentCarScene::kWheels, 1);
    EXPECT_GE(probe::countContaining(m_log, GetParam().logged), 1);
    m_driver->key(carcare::Key::Back);
    EXPECT_EQ(countTrace("host showExitConfirmDlg"), 1);
    // Leaving must work as well, as this is where stickers are fixed into the paint and the car is
    // handed on, with pictures missing.
    m_driver->tap(probe::centre(m_station->getNextItem()));
    m_station = nullptr;
    m_driver->runSeconds(1);
    EXPECT_EQ(probe::onStage<OrnamentCarScene>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Pack, OrnamentMissingTest,
                         ::testing::Values(MissingCase{{"sm_10.png"}, "sm_10.png"},
                                           MissingCase{{"mouth.png", "peihui_1.png", "tuan_1.png"}, "mouth.png"},
                                           MissingCase{{"penqishuazi.png", "tuanshuazi.png", "lz1.png", "dm_10.png"},
                                                       "penqishuazi.png"}),
                         [](const ::testing::TestParamInfo<MissingCase>& info) {
                             // Named after the first removed file, so "sm_10.png" becomes
                             // "sm10png". GoogleTest takes only letters, digits and underscores in
                             // these names and needs them unique, so each case must start with a
                             // different file.
                             std::string name = info.param.removed.front();
                             name.erase(
                                 std::remove_if(name.begin(), name.end(),
                                                [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }),
                                 name.end());
                             return name;
                         });

}  // namespace
