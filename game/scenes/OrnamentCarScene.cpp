/*
 * Sets up the decoration station and turns presses, picks and drags into changes to the car,
 * leaving the paint drawing to m_tPaint. A picked cell and a drag off a tool-bar button both end
 * in applyPick(), which records the category in m_nSelectedCategory; the drag callbacks and the
 * idle hint read it to decide what a brush does. The paint is flattened before a new colour or
 * pattern is picked, because that pick reuses the upper layers. On leaving, the stickers are fixed
 * and the car is parked before goNext() hands m_pCarLayer to the showcase.
 */
#include "game/scenes/OrnamentCarScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/action/Actions.h"
#include "engine/core/Log.h"
#include "engine/platform/Audio.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "game/app/GameSharedService.h"
#include "game/app/StationFactory.h"
#include "game/bridge/DDAD.h"
#include "game/scenes/CarNode.h"
#include "game/scenes/DisplayScene.h"
#include "game/sprites/ToeSprite.h"
#include "game/support/Constants.h"
#include "game/support/SHIdleHint.h"
#include "game/support/SHUtilities.h"

using namespace engine;

namespace {

// Seconds for the whole drive; hurryIn() also works out the car's remaining time from it.
constexpr float kEntranceDuration = 4;
// How long the rest of the entrance takes once the child starts work on the car.
constexpr float kHurriedEntrance = 0.3f;
// Lets hurryIn() and parkCar() find the entrance move. The hurried move carries the same tag, so
// parkCar() stops that one too.
constexpr int kEntranceTag = 7101;

// Picker colour n is entry n - 1, so white, the sixteenth entry, is colour 16. Adding a colour
// means changing kColourCount and the count of 80 in kPickers as well.
constexpr Color3B kColours[OrnamentCarScene::kColourCount] = {
    {242, 155, 118}, {246, 179, 127}, {250, 204, 137}, {255, 247, 153}, {204, 225, 152}, {172, 213, 152},
    {137, 201, 152}, {133, 204, 200}, {126, 206, 244}, {137, 171, 218}, {141, 151, 203}, {143, 130, 188},
    {170, 137, 189}, {196, 144, 191}, {241, 158, 194}, {255, 255, 255}, {236, 104, 65},  {241, 145, 73},
    {247, 181, 81},  {255, 244, 91},  {179, 212, 101}, {127, 194, 105}, {49, 176, 108},  {18, 180, 177},
    {0, 183, 238},   {68, 137, 201},  {85, 111, 181},  {95, 82, 160},   {137, 87, 160},  {173, 93, 161},
    {234, 104, 162}, {170, 170, 170}, {230, 0, 19},    {235, 97, 1},    {243, 152, 0},   {255, 241, 0},
    {143, 195, 31},  {35, 172, 57},   {0, 153, 68},    {0, 158, 151},   {0, 160, 233},   {0, 105, 183},
    {0, 71, 157},    {29, 32, 136},   {96, 25, 134},   {147, 8, 131},   {228, 0, 127},   {111, 111, 111},
    {164, 0, 1},     {168, 66, 0},    {172, 107, 0},   {182, 170, 0},   {100, 140, 12},  {13, 124, 37},
    {0, 113, 48},    {0, 115, 109},   {0, 117, 169},   {0, 74, 134},    {0, 47, 115},    {17, 11, 100},
    {69, 1, 98},     {106, 0, 95},    {164, 0, 91},    {67, 67, 61},    {125, 0, 0},     {127, 46, 0},
    {131, 79, 0},    {138, 129, 0},   {73, 106, 0},    {0, 94, 21},     {0, 86, 32},     {0, 87, 83},
    {0, 89, 130},    {0, 53, 103},    {0, 29, 88},     {5, 0, 76},      {50, 0, 74},     {80, 0, 71},
    {126, 0, 67},    {27, 27, 27},
};

// Per category (1..4): item count, items per row, cell side, item picture format.
struct PickerConfig {
    int count, perRow;
    float cell;
    // A printf pattern with one %d, filled with the item's number counted from 1.
    const char* format;
};
// Read at category - 1, so the rows must stay in the order of the Category enum.
constexpr PickerConfig kPickers[4] = {
    {80, 6, 80, "lz%d.png"},
    {20, 4, 120, "p%d.png"},
    {20, 6, 80, "tuan_%d.png"},
    {20, 6, 80, "lz%d.png"},
};

// The pattern must hold exactly one int conversion. A name longer than 63 characters is cut to fit
// the buffer.
std::string format(const std::string& pattern, int n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern.c_str(), n);
    return name;
}

}  // namespace

// n counts from 1: 1 reads the first entry and 80 the last, while 0 and 81 fall back to white.
Color3B OrnamentCarScene::setNailPolishColor(int n) {
    if (n < 1 || n > kColourCount) return Color3B{255, 255, 255};
    return kColours[n - 1];
}

// The backdrop is baked only after the layer has joined the scene. If create() fails, the scene
// still comes back, with just what beginStationScene() put in it.
Scene* OrnamentCarScene::scene() {
    Scene* scene = beginStationScene("xunhuanyun.png");
    if (OrnamentCarScene* layer = create()) {
        layer->addToScene(scene);
        bakeBackdrop(scene, layer->m_tFixedBackdrop);
    }
    return scene;
}

OrnamentCarScene* OrnamentCarScene::create() {
    return createStation<OrnamentCarScene>();
}

OrnamentCarScene::~OrnamentCarScene() = default;

// The order matters: the layers must exist before the builders fill them, and buildCarNode() must
// attach the car to m_tPaint before initRenderTextureLayer() starts the paint.
bool OrnamentCarScene::init() {
    if (!SHStageScene::init()) return false;
    setStationName("ornament", "decoration");
    // Its tool bar runs along the top.
    showBanner(BannerEdge::kBottom);

    // The background strip draws under the station's ground; then the car, its tools, the
    // foreground strip and the tool bar.
    m_pBackgroundLayer = holdLayer(-1);
    m_pUILayer = holdLayer(4);
    m_pCarLayer = holdLayer(1);
    m_pToolLayer = holdLayer(2);
    m_pForegroundLayer = holdLayer(3);
    // Outside every Category value, so until the first pick no drag paints and the idle hint finds
    // no brush.
    m_nSelectedCategory = -100;
    m_pRanSeTool = m_pPenHuiTool = nullptr;
    m_fWheelAngle = 0;
    anchorLayers();

    buildStrips();
    buildToolBar();
    buildCarNode();
    // The interval is shorter than a frame, so the wheels turn on every frame; the callback
    // unschedules itself once the car is in place.
    schedule(&OrnamentCarScene::CheLunRotationSchedule, 0.001f);

    initRenderTextureLayer();

    m_pEraser = loadSprite("mouth.png");
    // With this blend, drawing the sprite removes what the layer holds instead of adding to it.
    // Without the picture, didMoveSprite() draws no strokes.
    if (m_pEraser) m_pEraser->setBlendFunc(BlendFunc::erase());
    buildNextButton();

    // Idle: the hand takes the brush at rest to the car; with none in play, it presses the
    // colour button.
    m_pUILayer->addChild(SHIdleHint::create([this](Vec2& from, Vec2& to) {
        // False means there is nothing to show now: the scene is being left or a picker is open.
        if (m_bLeaving || SHScrollView::openPicker()) return false;
        // Stickers, wheels and the starting value -100 give no brush, which leads to the colour
        // button below.
        KXTouchableSprite* brush = m_nSelectedCategory == kColour    ? m_pRanSeTool
                                   : m_nSelectedCategory == kPattern ? m_pPenHuiTool
                                                                     : nullptr;
        if (brush && !brush->isMoving()) {
            // Its tip, which a grab puts under the finger.
            from = m_pUILayer->convertToNodeSpace(brush->getParent()->convertToWorldSpace(brush->getPosition()));
            const Size body = m_pCarSprite->getContentSize();
            to = m_pUILayer->convertToNodeSpace(m_pCarSprite->convertToWorldSpace(Vec2(body.width / 2, body.height / 2)));
            return true;
        }
        MenuItem* colour = getToolItem(kColour);
        if (!colour) return false;
        const Size s = colour->getContentSize();
        // Equal start and end points make the hint a press on the spot. The button's centre goes
        // through world space because it hangs under another parent than the hint.
        from = to = m_pUILayer->convertToNodeSpace(colour->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
        return true;
    }), 100);
    // Comes last because it places the tool bar and the next button, which the builders have made
    // by now.
    layout();
    return true;
}

void OrnamentCarScene::buildStrips() {
    const float h = m_tDesignSize.height;
    // Each strip piece starts where the previous one ends.
    auto row = [](Node* parent, const char* file, float y, int z, bool lastCentred) {
        std::vector<Node*> pieces;
        float x = 0;
        for (int i = 0; i < 3; ++i) {
            Sprite* piece = SHUtilities::spriteOrEmpty(file);
            const bool centred = lastCentred && i == 2;
            // The anchor is at the top, so y is the strip's upper edge. A centred last piece has
            // its middle, not its left side, at x: with pieces 500 wide it covers 750 to 1250
            // instead of 1000 to 1500.
            piece->setAnchorPoint(Vec2(centred ? 0.5f : 0, 1));
            piece->setPosition(x, y);
            parent->addChild(piece, z);
            x += piece->getContentSize().width;
            pieces.push_back(piece);
        }
        return pieces;
    };
    m_tFixedBackdrop = row(this, "down2.png", 0.46f * h, 5, false);
    // The sky, the clouds and the ground stay put here: one picture (see scene()).
    m_tFixedBackdrop.insert(m_tFixedBackdrop.begin(), m_pBackgroundLayer);
    // The returned pieces need no keeping: they are children of m_pBackgroundLayer, which is
    // already in the backdrop list.
    row(m_pBackgroundLayer, "xunhuanbg.png", h, 0, false);
    // Left out of the backdrop list because this strip draws in front of the car.
    row(m_pForegroundLayer, "down2_zd.png", 0.46f * h, 0, true);
}

// The interface, car and tool layers share one fit, so they keep their places relative to each
// other when the window changes; the scenery is fitted to the left edge instead.
void OrnamentCarScene::anchorLayers() {
    for (Layer* layer : {m_pUILayer, m_pCarLayer, m_pToolLayer}) SHUtilities::scaleLayerToMiddleTop(layer, m_tDesignSize);
    SHUtilities::scaleLayerToLeftTop(m_pBackgroundLayer, m_tDesignSize);
    SHUtilities::scaleLayerToLeftTop(this, m_tDesignSize);
    SHUtilities::scaleLayerToLeftbottom(m_pForegroundLayer, m_tDesignSize);
}

void OrnamentCarScene::layout() {
    anchorLayers();
    m_tToolBar.layout(m_tDesignSize, frame().fitScale);
    placeTopCorner(m_pNextItem, true);
}

void OrnamentCarScene::buildToolBar() {
    // Colours, patterns, stickers, wheels from left to right; tags 5000.. in that order.
    m_tToolBar.build(
        m_pUILayer, 2,
        {{kColour, "shuazi.png"}, {kPattern, "penhuix.png"}, {kSticker, "zhangzi.png"}, {kWheels, "lz3.png", 0.6f}},
        {0, 1, 2, 3}, kToolItemTagBase, 0, [this](const std::string& file) { return loadSprite(file); },
        [this](MenuItem* item, int) { selectToolMenuItemMenuCallFunc(item); },
        [this](MenuItem* item, int, Touch* touch) { return pickUpTool(item, touch); });
}

MenuItem* OrnamentCarScene::getToolItem(int category) const { return m_tToolBar.item(Category(category)); }

void OrnamentCarScene::buildCarNode() {
    GameSharedService* shared = GameSharedService::getGameInstance();
    const CarDescription description = shared->car();
    m_nCarSeries = description.series;
    m_nCarIndex = description.index + 1;
    m_nCarNumber = description.number();
    // The leading :: picks the free function; without it the name would mean this method, which
    // takes no arguments.
    const CarParts car = ::buildCarNode(description, CarLook::kDecoration);
    m_pCarNode = car.node;
    m_pCarSprite = car.body;
    m_pWheel1 = car.wheels[0];
    m_pWheel2 = car.wheels[1];
    m_pWheel3 = car.wheels[2];
    // Must happen before initRenderTextureLayer(), which works on the car attached here.
    m_tPaint.attach(car.body, car.paint, car.bodyMask);
    m_pCarLayer->addChild(m_pCarNode, 1, OrnamentTag::kCarNode);
    shared->m_pCarNode = m_pCarNode;  // the shared state gives up the previous node and keeps this one

    // It drives in from beyond the left edge to where it stands.
    m_pCarNode->setPosition(-m_pCarSprite->getContentSize().width, carEndPosition().y);
    // The time is fixed, so the distance sets the speed. With the centre at x 500 and a body 400
    // wide, the car goes from -400 to 300, which is 700 points in 4 s.
    Action* drive = MoveTo::create(kEntranceDuration, carEndPosition());
    drive->setTag(kEntranceTag);
    m_pCarNode->runAction(drive);
}

// Half the body is taken off so that its middle lands on carCentre(): a centre of (500, 300) and a
// 400 by 200 body give (300, 200). Without a body the size counts as zero and the centre itself is
// returned.
Vec2 OrnamentCarScene::carEndPosition() const {
    const Size body = m_pCarSprite ? m_pCarSprite->getContentSize() : Size();
    return carCentre() - Vec2(body.width / 2, body.height / 2);
}

void OrnamentCarScene::buildNextButton() {
    // In the top-right corner (layout() puts it).
    m_pNextItem = MenuItemImage::create("next1.png", "next2.png", [this](Ref* sender) { OnNextMenuClick(sender); });
    Menu* menu = Menu::createWithItems({m_pNextItem});
    // With the menu at the layer's origin, the item's position is also its position in the
    // interface layer.
    menu->setPosition(0, 0);
    m_pUILayer->addChild(menu);
}

// Tests the position rather than the move, so a hurried or parked car stops the wheels as well.
// The call that unschedules still makes its own 3-degree step. At 60 frames a second the full 4 s
// drive gives about 720 degrees, or two turns.
void OrnamentCarScene::CheLunRotationSchedule(float) {
    if (m_pCarNode->getPositionX() >= carEndPosition().x) unschedule(&OrnamentCarScene::CheLunRotationSchedule);
    m_fWheelAngle += 3;
    for (Sprite* wheel : {m_pWheel1, m_pWheel2, m_pWheel3}) wheel->setRotation(m_fWheelAngle);
}

void OrnamentCarScene::selectToolMenuItemMenuCallFunc(Ref* sender) {
    auto* item = dynamic_cast<MenuItem*>(sender);
    if (!item || m_bLeaving) return;
    AudioEngine::instance().playEffect("main_button.wav");
    m_nPickerCategory = m_tToolBar.toolOf(item);
    // Keeps the index into kPickers within its four rows.
    if (m_nPickerCategory < kColour || m_nPickerCategory > kWheels) return;
    // Must come before the pick, which clears the pattern layer or lays a new pattern; flattening
    // first keeps what is on show. Stickers and wheels leave these layers alone.
    if (m_nPickerCategory == kColour || m_nPickerCategory == kPattern) flattenPaint();

    const PickerConfig& config = kPickers[m_nPickerCategory - 1];
    // These fields must be set before the picker opens, because itemInScrollViewAtIndex() builds
    // every cell from them.
    m_nPickerCellCount = config.count;
    m_nPickerCellsPerRow = config.perRow;
    m_tPickerCellSize = Size(config.cell, config.cell);
    m_strPickerCellFormat = config.format;
    // Patterns get 20000, so pattern 7 carries tag 20007, which
    // selectCellInScrollItemMenuCallFunc() takes apart again.
    m_nPickerTagBase = m_nPickerCategory * kItemTagFactor;
    m_tPickerItems.set(m_nPickerCellCount, m_nPickerCellsPerRow, m_tPickerCellSize,
                       [this](int index) { return itemInScrollViewAtIndex(nullptr, index); });
    SHScrollView::showPopupScrollViewWithDelegate(&m_tPickerItems);
}

// The picker's index starts at 0, while tags, colours and picture names count from 1. The view is
// not used, so callers may pass null.
MenuItem* OrnamentCarScene::itemInScrollViewAtIndex(SHScrollView*, int index) {
    const int n = index + 1;
    auto pick = [this](Ref* sender) { selectCellInScrollItemMenuCallFunc(sender); };
    MenuItem* item = m_nPickerCategory == kColour
                         ? MenuItemImage::create("yansedizi.png", "dianjiy.png", "yansedizi.png", pick)
                         : MenuItemImage::create("ui_xzk_1.png", "ui_xzk_2.png", "ui_xzk_2.png", pick);
    item->setTag(m_nPickerTagBase + n);
    Sprite* picture =
        m_nPickerCategory == kColour ? loadSprite("yansekuai.png") : loadSprite(format(m_strPickerCellFormat, n));
    // A missing picture leaves an empty frame that can still be picked.
    if (picture) {
        // Colour cells share one swatch picture, told apart only by this tint.
        if (m_nPickerCategory == kColour) picture->setColor(setNailPolishColor(n));
        picture->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
        item->addChild(picture);
    }
    return item;
}

// A null brush is accepted, so applyPick() can send both brushes off without knowing which have
// been made.
void OrnamentCarScene::moveBrush(KXTouchableSprite* brush, Vec2 to) {
    if (!brush) return;
    constexpr int kBrushMoveTag = 7102;
    brush->stopActionByTag(kBrushMoveTag);
    Action* move = MoveTo::create(0.3f, to);
    move->setTag(kBrushMoveTag);
    brush->runAction(move);
}

Vec2 OrnamentCarScene::brushRestPosition() const {
    return Vec2(0.82f * m_tDesignSize.width, 0.7f * m_tDesignSize.height);
}

Vec2 OrnamentCarScene::brushAwayPosition() const {
    float x = 1.2f * m_tDesignSize.width;
    // Wholly past the window's right edge: on windows wider than 16:9 the tool layer is narrower
    // than the window, and a brush at 1.2 w of it still shows its grip there.
    if (m_pToolLayer) {
        // The window's right edge in tool-layer units. Adding the anchor's distance from the
        // brush's left side puts that whole side past the edge: with the edge at 1250 and a brush
        // 300 wide held at 0.156, x becomes 1250 + 46.8 + 1 = 1297.8.
        const float right = m_pToolLayer->convertToNodeSpace(Vec2(Director::getInstance()->getWinSize().width, 0)).x;
        for (const KXTouchableSprite* brush : {m_pRanSeTool, m_pPenHuiTool})
            if (brush) x = std::max(x, right + brush->getAnchorPointInPoints().x + 1);
    }
    return Vec2(x, 0.7f * m_tDesignSize.height);
}

void OrnamentCarScene::selectCellInScrollItemMenuCallFunc(Ref* sender) {
    auto* item = dynamic_cast<MenuItem*>(sender);
    if (!item || m_bLeaving) return;
    const int tag = item->getTag();
    // Whole division gives the category and the rest gives the item: 20007 becomes category 2,
    // item 7. Anything outside the four categories is dropped, as applyPick() uses the category as
    // an array index.
    const int category = tag / kItemTagFactor;
    if (category < kColour || category > kWheels) return;
    applyPick(category, tag - category * kItemTagFactor);
}

KXTouchableSprite* OrnamentCarScene::pickUpTool(MenuItem* item, Touch* touch) {
    if (!item || m_bLeaving) return nullptr;
    const int category = m_tToolBar.toolOf(item);
    // The range test comes first because it guards the array index. Wheels are excluded since
    // there is nothing to hold.
    if (category < kColour || category > kSticker || m_nLastPick[category - 1] <= 0) return nullptr;
    if (category == kColour || category == kPattern) flattenPaint();
    applyPick(category, m_nLastPick[category - 1]);
    // For a sticker, applyPick() adds the new copy at the end of the body's list, which is why the
    // last entry is taken.
    KXTouchableSprite* tool = nullptr;
    if (category == kColour) tool = m_pRanSeTool;
    else if (category == kPattern) tool = m_pPenHuiTool;
    else if (!m_pCarSprite->getSprites().empty()) tool = dynamic_cast<KXTouchableSprite*>(m_pCarSprite->getSprites().back().get());
    return tool && tool->grab(touch) ? tool : nullptr;
}

void OrnamentCarScene::hurryIn() {
    // No move with this tag means that the car has arrived or was parked.
    if (!m_pCarNode->getActionByTag(kEntranceTag)) return;
    // Still driving in from beyond the window's left edge, the car would be painted half outside
    // it: it comes the rest of the way as the brush comes to rest.
    const Vec2 end = carEndPosition();
    const float left = end.x - m_pCarNode->getPositionX(), all = end.x + m_pCarSprite->getContentSize().width;
    // The time the normal drive would still need, at most 0.3 s. For a 700-point drive with 175
    // points left that is 4 * 175 / 700 = 1 s, cut to 0.3; with 17.5 left it stays 0.1.
    const float time = all > 0 ? std::min(kHurriedEntrance, kEntranceDuration * left / all) : 0;
    m_pCarNode->stopActionByTag(kEntranceTag);
    // At least one frame at 60 a second, so the move never has zero length.
    Action* drive = MoveTo::create(std::max(time, 1.0f / 60), end);
    drive->setTag(kEntranceTag);
    m_pCarNode->runAction(drive);
}

void OrnamentCarScene::applyPick(int category, int n) {
    hurryIn();
    // Must be set before changeColorRenderTexture(), which tints only while colour is the selected
    // category.
    m_nSelectedCategory = category;
    // Remembered so that pickUpTool() can repeat this pick without opening the picker.
    m_nLastPick[category - 1] = n;
    AudioEngine::instance().playEffect("main_button.wav");
    if (category == kColour) setNewColor();
    SHScrollView::removePopScrollView();

    switch (category) {
        case kColour:
            // The first colour pick makes the brush off screen, so this must come before the move
            // that slides it in.
            initRanSeTool();
            moveBrush(m_pRanSeTool, brushRestPosition());
            moveBrush(m_pPenHuiTool, brushAwayPosition());
            changeColorRenderTexture(n);
            if (m_pRanSeToolTip) m_pRanSeToolTip->setColor(setNailPolishColor(n));
            break;
        case kPattern:
            initPenHuiTool();
            moveBrush(m_pPenHuiTool, brushRestPosition());
            moveBrush(m_pRanSeTool, brushAwayPosition());
            loadPattern(n);
            break;
        case kSticker:
            moveBrush(m_pRanSeTool, brushAwayPosition());
            moveBrush(m_pPenHuiTool, brushAwayPosition());
            addSticker(n);
            break;
        case kWheels: {
            moveBrush(m_pRanSeTool, brushAwayPosition());
            moveBrush(m_pPenHuiTool, brushAwayPosition());
            const std::string file = format("lz%d.png", n);
            Texture2D* texture = TextureCache::instance().addImage(file);
            // A missing picture leaves the old wheels on and plays no sound.
            if (!texture) {
                logOnce("ornament:" + file, "decoration: missing picture %s", file.c_str());
                break;
            }
            for (Sprite* wheel : {m_pWheel1, m_pWheel2, m_pWheel3}) wheel->setTexture(texture);
            playActionSound("wheel.wav");
            break;
        }
        default:
            break;
    }
}

void OrnamentCarScene::OnNextMenuClick(Ref*) {
    AudioEngine::instance().playEffect("sub_button.wav");
    if (m_bLeaving) return;
    // Stickers and position are settled before leaving because goNext() passes on the car layer as
    // it stands.
    fixStickers();
    parkCar();
    leaveOnce(&OrnamentCarScene::goNext);
}

void OrnamentCarScene::parkCar() {
    // The entrance move would otherwise keep pulling the car back along its path.
    m_pCarNode->stopActionByTag(kEntranceTag);
    m_pCarNode->setPosition(carEndPosition());
}

void OrnamentCarScene::goNext(float) {
    // The showcase takes the car layer out of this scene and keeps it.
    if (Scene* next = DisplayScene::scene(m_pCarLayer))
        Director::getInstance()->replaceScene(TransitionFade::create(0.3f, next));
}

// The paint job's steps as the station takes them (OrnamentPaint does the drawing).
void OrnamentCarScene::initRenderTextureLayer() { m_tPaint.startAsArrived(); }

void OrnamentCarScene::setNewColor() { m_tPaint.clearPattern(); }

void OrnamentCarScene::changeColorRenderTexture(int n) {
    if (m_nSelectedCategory == kColour) m_tPaint.tint(setNailPolishColor(n));
}

void OrnamentCarScene::flattenPaint() { m_tPaint.flatten(); }

void OrnamentCarScene::loadPattern(int n) { m_tPaint.layPattern(loadSprite(format("peihui_%d.png", n))); }

void OrnamentCarScene::fixStickers() { m_tPaint.fixStickers(); }

KXTouchableSprite* OrnamentCarScene::makeBrush(const char* file) {
    KXTouchableSprite* brush = KXTouchableSprite::spriteWithFileName(file);
    if (!brush) return nullptr;  // logged by the sprite
    // The tip's place as fractions of the picture: on one 300 by 200 it lies at (46.8, 153.8).
    brush->setAnchorPoint(Vec2(0.156f, 0.769f));
    // The tip paints, so the tip goes under the finger wherever the brush is taken.
    brush->setHeldAtAnchor(true);
    // Starts beyond the right side, so the first moveBrush() slides it into view.
    brush->setPosition(1.5f * m_tDesignSize.width, 0.7f * m_tDesignSize.height);
    m_pToolLayer->addChild(brush, 7);
    brush->setDelegate(this);
    return brush;
}

void OrnamentCarScene::initRanSeTool() {
    if (m_pRanSeTool) return;
    m_pRanSeTool = makeBrush("penqishuazi.png");
    if (!m_pRanSeTool) return;
    // The tip is a picture of its own, so the tint colours it and not the whole brush. When it is
    // missing, applyPick() skips the tint.
    m_pRanSeToolTip = loadSprite("penqishuaziys.png");
    if (m_pRanSeToolTip) {
        const Size s = m_pRanSeTool->getContentSize();
        m_pRanSeToolTip->setPosition(s.width / 2, s.height / 2);
        m_pRanSeTool->addChild(m_pRanSeToolTip, 2);
    }
}

void OrnamentCarScene::initPenHuiTool() {
    if (!m_pPenHuiTool) m_pPenHuiTool = makeBrush("tuanshuazi.png");
}

void OrnamentCarScene::addSticker(int n) {
    const std::string file = format("tuan_%d.png", n);
    KXTouchableSprite* sticker = KXTouchableSprite::spriteWithFileName(file.c_str());
    if (!sticker) return;  // logged by the sprite
    const Size body = m_pCarSprite->getContentSize();
    sticker->setPosition(body.width / 2, body.height / 2);
    // A child of the car's node, so the sticker travels along if the car is still driving in.
    m_pCarNode->addChild(sticker, 20);
    sticker->setDelegate(this);
    playActionSound("sticker.wav");
    m_pCarSprite->getSprites().emplace_back(sticker);
}

// Goes through world space because brushes hang in the tool layer and stickers in the car's node.
// For a sprite without a parent, its position is taken as a world point.
Vec2 OrnamentCarScene::toBodySpace(const Node* sprite) const {
    const Node* parent = sprite->getParent();
    const Vec2 world = parent ? parent->convertToWorldSpace(sprite->getPosition()) : sprite->getPosition();
    return m_pCarSprite->convertToNodeSpace(world);
}

void OrnamentCarScene::didStartMovingSprite(KXTouchableSprite* sprite) {
    // The finger owns the brush now: a slide still running would pull it away.
    if (sprite == m_pRanSeTool || sprite == m_pPenHuiTool) sprite->stopAllActions();
    // Starts the stroke where this drag begins; otherwise the first move would draw a line from
    // the end of the previous one.
    m_tLastPaintPoint = toBodySpace(sprite);
}

void OrnamentCarScene::didMoveSprite(KXTouchableSprite* sprite) {
    const bool positioned = m_nSelectedCategory >= kColour && m_nSelectedCategory <= kSticker;
    const Vec2 p = positioned ? toBodySpace(sprite) : Vec2(0, 0);
    const Vec2 d = p - m_tLastPaintPoint;
    const float dist = std::hypot(d.x, d.y);
    const bool brush = sprite == m_pRanSeTool || sprite == m_pPenHuiTool;
    const bool painting = m_nSelectedCategory == kColour || m_nSelectedCategory == kPattern;
    // Sticker drags pass through here without painting. Moves of 1 point or less draw nothing,
    // while one from (10, 10) to (13, 14) is 5 long and does.
    if (brush && painting && dist > 1 && m_tPaint.paint() && m_pEraser) {
        // Both ends are passed so that the stroke spans the gap between two touch events.
        m_tPaint.stroke(m_tLastPaintPoint, p, m_pEraser);
        m_tToolSound.moved("roller.wav");
    }
    m_tLastPaintPoint = p;
}

void OrnamentCarScene::didEndMovingSprite(KXTouchableSprite* sprite) {
    m_tToolSound.stop();
    // The brush jumps back at once, without the slide that moveBrush() gives, ready for the next
    // stroke.
    if (sprite == m_pRanSeTool || sprite == m_pPenHuiTool) sprite->setPosition(brushRestPosition());
    else playActionSound("sticker.wav");  // a sticker put down in its new place
}
