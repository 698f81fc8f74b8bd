#include "game/draw/DrawScene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/BakedBackdrop.h"
#include "engine/scene/RenderTexture.h"
#include "game/bridge/DDAD.h"
#include "game/bridge/DDLoadingIndicator.h"
#include "game/draw/DoodleLayout.h"
#include "game/draw/DrawStampsMenu.h"
#include "game/draw/ResourcesLoader.h"
#include "game/support/Constants.h"
#include "game/support/StationFrame.h"

namespace VimbleDraw {
namespace {

// init loads this list and the destructor unloads it, so a sheet added here is covered at both
// ends.
const char* const kSheets[] = {"DrawResources/ui/common.plist", "DrawResources/ui/draw.plist",
                               "DrawResources/stamp/stamp.plist"};

const ResourcesLoader* catalogue() { return CPSingleton<ResourcesLoader>::instance(); }

// With 24 entries, index 23 is used as it is, while 24 and -1 both become 0. The sign is tested
// before the cast, because -1 as a size_t would be a huge number. The list must hold at least one
// entry, since the fallback itself reads element 0.
template <class T>
const T& entry(const std::vector<T>& list, int i) {
    // Out-of-range indices take the first entry rather than read past the catalogue.
    return list[i >= 0 && std::size_t(i) < list.size() ? std::size_t(i) : 0];
}

}  // namespace

// The layer is built before the scene, so a failed build leaves no empty scene behind.
engine::Scene* DrawScene::scene(DrawSceneDelegate* delegate) {
    DrawScene* layer = create(delegate);
    // Nothing to show: the caller pushes nothing and stays as it was.
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

// The indicator shown here is hidden on both ways out: by init as its last step on success, and
// below on failure.
DrawScene* DrawScene::create(DrawSceneDelegate* delegate) {
    DDLoadingIndicator::showLoadingIndicator();
    auto* layer = new DrawScene();
    if (!layer->initWithDelegate(delegate)) {
        engine::log("doodle screen: cannot be built, staying where we are");
        // Drops the reference that new gave us, so the destructor runs on a layer that may be half
        // built. That is why the destructor tests the canvas for null.
        layer->release();
        DDLoadingIndicator::hideLoadingIndicator();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The order matters: touch handler off while the canvas still exists, then the children, then the
// sprite frames, and the textures last, once the frames that refer to them are gone.
DrawScene::~DrawScene() {
    if (m_pDrawPenCanvas) engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(m_pDrawPenCanvas);
    // Let the children go first, or the pictures they show still count as used below.
    removeAllChildrenWithCleanup(true);
    m_pDrawPenCanvas = nullptr;
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
    for (const char* sheet : kSheets) frames.removeSpriteFramesFromFile(sheet);
    frames.removeUnusedSpriteFrames();
    engine::TextureCache::instance().removeUnusedTextures();
}

// The delegate has to be set first, because init already asks it for the background and the
// earlier drawing.
bool DrawScene::initWithDelegate(DrawSceneDelegate* delegate) {
    setDrawDelegate(delegate);
    return init();
}

bool DrawScene::init() {
    if (!engine::Layer::init()) return false;
    const float s = DDConstant::s_scale;
    // The band kept for the banner at the top; none where the host shows no banner.
    s_fAdBarHeight = StationFrame::current(BannerEdge::kTop).banner.size.height * s;
    setKeypadEnabled(true);
    s_fTopBarHeight = 97 * s;
    m_nSelectedButtonType = DrawTopBar::kPen;
    m_nPenType = 0;
    m_nNormalPenColorIndex = 3;
    m_nLightPenColorIndex = 6;
    m_nDoubleColorPenColorIndex = 3;
    m_nChalkPenColorIndex = 1;
    m_nStampIndex = 0;
    m_fNormalPenScale = 1.0f;
    m_fLightPenScale = 0.5f;
    m_fDoubleColorPenScale = 0.5f;
    m_fChalkPenScale = 1.0f;
    m_fRandomColorPenScale = 1.0f;
    m_fEraserScale = 3.0f;
    setTouchEnabled(true);

    for (const char* sheet : kSheets) engine::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);

    const engine::Size size = getContentSize();
    const DoodlePlan plan = planDoodle(size, s_fAdBarHeight, engine::Size(), engine::Rect());
    // Nothing to draw on when the bar and the band take the whole window.
    if (plan.barBottom < 1) return false;
    s_fTopBarHeight = plan.barHeight;
    m_pAdBand = bandPicture();
    addChild(m_pAdBand, kAdBarZ);

    DrawTopBar* bar = DrawTopBar::create(size.width, s_fTopBarHeight);
    if (!bar) return false;
    bar->setAnchorPoint(engine::Vec2(0, 0));
    setDrawTopBar(bar);
    loadTopbarPenButton();
    loadTopbarStampButton();
    bar->getBackButton()->addTargetWithActionForControlEvents(this, &DrawScene::backButtonPressedCallback,
                                                              engine::ControlEvent::TouchUpInside);
    bar->getEraserButton()->addTargetWithActionForControlEvents(this, &DrawScene::eraserButtonPressedCallback,
                                                                engine::ControlEvent::TouchUpInside);
    addChild(bar, kTopBarZ);
    // The picture and the canvas over it: one node scales and places both, so a stroke stays
    // where it was on the car whatever the window does.
    m_pBoard = engine::Node::create();
    m_pBoard->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(m_pBoard, kBackgroundZ);

    // Only now are the delegate's picture and drawing taken, so a screen too short to build
    // leaves them as they were.
    loadBackground();
    m_tBox = m_pBackgroundNode && m_pBackgroundNode->getContentSize().width > 0 ? m_pBackgroundNode->getContentSize()
                                                                                : kSizeDevice;
    m_tFocus = m_pDrawDelegate && m_pBackgroundNode ? m_pDrawDelegate->backgroundFocus(this) : engine::Rect();
    m_pBoard->setContentSize(m_tBox);
    if (m_pBackgroundNode) m_pBackgroundNode->setPosition(m_tBox.width / 2, m_tBox.height / 2);
    const engine::Size room = doodleCanvasSize(s_fAdBarHeight, m_tBox, m_tFocus);
    DrawPenCanvas* canvas = DrawPenCanvas::create(int(room.width), int(room.height));
    if (!canvas) {
        // Given back at once: the showcase shows its stage again.
        if (m_pDrawDelegate && m_pBackgroundNode) m_pDrawDelegate->didDoodleFinish(m_pBackgroundNode, nullptr);
        m_pBackgroundNode = nullptr;
        return false;
    }
    canvas->setPosition(m_tBox.width / 2, m_tBox.height / 2);
    DDAD::showAD(true);
    // On the band kept for it at the top, whatever station moved it before.
    DDAD::setADPositionUp();
    engine::Node* cover = nullptr;
    if (m_pDrawDelegate) {
        cover = m_pDrawDelegate->coverDoodleNode(this);
        if (cover) {
            setDoodleCoverNode(cover);
            if (cover->getParent()) cover->removeFromParentAndCleanup(true);
        }
    }
    canvas->setStartNode(cover);
    // The canvas shows (and takes touches) only below the bar.
    m_pCanvasArea = ShownArea::create();
    m_pCanvasArea->addChild(canvas);
    m_pBoard->addChild(m_pCanvasArea, kCanvasZ);
    setDrawPenCanvas(canvas);
    layout();
    // What the picture places by the window (its sky) follows the board.
    m_pBoard->layoutAgain();
    setLayoutHandler([this] { layout(); });

    loadBursh();
    DDLoadingIndicator::hideLoadingIndicator();
    return true;
}

void DrawScene::setBackgroundNode(engine::Node* node) { m_pBackgroundNode = node; }

void DrawScene::setDoodleCoverNode(engine::Node* node) {
    if (node == m_pDoodleCoverNode.get()) return;
    m_pDoodleCoverNode = node;
}

// Mirror image of copyPenSettingsFrom. A new pen setting has to be added to both, or the chooser
// opens with a stale value or its edit is lost.
DrawPensMenu::DataControl DrawScene::getPenSettings() const {
    DrawPensMenu::DataControl d;
    d.m_nPenType = m_nPenType;
    d.m_nNormalPenColorIndex = m_nNormalPenColorIndex;
    d.m_nLightPenColorIndex = m_nLightPenColorIndex;
    d.m_nDoubleColorPenColorIndex = m_nDoubleColorPenColorIndex;
    d.m_nChalkPenColorIndex = m_nChalkPenColorIndex;
    d.m_fNormalPenScale = m_fNormalPenScale;
    d.m_fLightPenScale = m_fLightPenScale;
    d.m_fDoubleColorPenScale = m_fDoubleColorPenScale;
    d.m_fChalkPenScale = m_fChalkPenScale;
    d.m_fRandomColorPenScale = m_fRandomColorPenScale;
    return d;
}

// A sender that is not a pen chooser leaves the settings untouched.
void DrawScene::copyPenSettingsFrom(engine::Ref* sender) {
    auto* menu = dynamic_cast<DrawPensMenu*>(sender);
    if (!menu) return;
    const DrawPensMenu::DataControl& d = menu->getDataControl();
    m_nPenType = d.m_nPenType;
    m_nNormalPenColorIndex = d.m_nNormalPenColorIndex;
    m_nLightPenColorIndex = d.m_nLightPenColorIndex;
    m_nDoubleColorPenColorIndex = d.m_nDoubleColorPenColorIndex;
    m_nChalkPenColorIndex = d.m_nChalkPenColorIndex;
    m_fNormalPenScale = d.m_fNormalPenScale;
    m_fLightPenScale = d.m_fLightPenScale;
    m_fDoubleColorPenScale = d.m_fDoubleColorPenScale;
    m_fChalkPenScale = d.m_fChalkPenScale;
    m_fRandomColorPenScale = d.m_fRandomColorPenScale;
}

// The flag keeps the canvas from being registered twice. onExit clears it, so a layer that enters
// again can register again.
void DrawScene::registerWithTouchDispatcher() {
    if (!m_pDrawPenCanvas || m_bCanvasRegistered) return;
    engine::Director::getInstance()->getTouchDispatcher()->addStandardDelegate(m_pDrawPenCanvas, 0);
    m_bCanvasRegistered = true;
}

void DrawScene::onExit() {
    // The canvas was registered in our name; take it off with us.
    if (m_pDrawPenCanvas && m_bCanvasRegistered)
        engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(m_pDrawPenCanvas);
    m_bCanvasRegistered = false;
    engine::Layer::onExit();
}

void DrawScene::loadBackground() {
    if (m_pBackgroundNode && m_pBackgroundNode->getParent() == m_pBoard) m_pBackgroundNode->removeFromParentAndCleanup(true);
    m_pBackgroundNode = nullptr;
    if (!m_pDrawDelegate) return;
    engine::Node* node = m_pDrawDelegate->backgroundNode(this);
    if (!node) return;
    // Held while it moves from its old parent to us; afterwards our child list holds it.
    engine::RefPtr<engine::Node> keep(node);
    setBackgroundNode(node);
    if (node->getParent()) node->removeFromParentAndCleanup(true);
    // At the board's centre; the board is placed for the window by layout().
    const engine::Size box = m_pBoard->getContentSize();
    node->setPosition(box.width / 2, box.height / 2);
    m_pBoard->addChild(node, kBackgroundZ);
    // The car and the sky stay as they are while the child draws over them: one picture,
    // drawn before anything else of the screen.
    if (!m_pBackdrop) {
        m_pBackdrop = engine::BakedBackdrop::create();
        addChild(m_pBackdrop, kBackdropZ);
    }
    m_pBackdrop->standIn({node});
}

engine::Sprite* DrawScene::bandPicture() {
    // The band beside the banner is the bar's own art reaching up: the strip's top rows,
    // stretched to the band.
    engine::Texture2D* strip = engine::TextureCache::instance().addImage("DrawResources/ui/draw_xdt.png");
    engine::Sprite* band = strip ? engine::Sprite::createWithTexture(strip, engine::Rect(0, 0, strip->getContentSize().width, 2))
                                 : nullptr;
    if (!band) band = engine::Sprite::create();
    band->setAnchorPoint(engine::Vec2(0, 0));
    return band;
}

void DrawScene::layout() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    setContentSize(size);
    const DoodlePlan plan = planDoodle(size, s_fAdBarHeight, m_tBox, m_tFocus);
    s_fTopBarHeight = plan.barHeight;
    // Under the banner nothing shows; where there is none the band is the bar's.
    m_pAdBand->setVisible(plan.band.size.height > 0);
    m_pAdBand->setPosition(plan.band.origin);
    const engine::Size art = m_pAdBand->getContentSize();
    if (art.width > 0 && art.height > 0)
    {
        m_pAdBand->setScaleX(std::max(size.width, 1.0f) / art.width);
        m_pAdBand->setScaleY(std::max(plan.band.size.height, 1.0f) / art.height);
    }
    m_pDrawTopBar->layoutFor(size.width, plan.barHeight);
    m_pDrawTopBar->setPosition(0, plan.barBottom);
    m_pBoard->setScale(plan.boardScale);
    m_pBoard->setPosition(plan.boardCentre);
    if (m_pCanvasArea) m_pCanvasArea->setShownArea(engine::Rect(0, 0, size.width, std::max(0.0f, plan.barBottom)));
    // The bar (and the band over it) hide the picture above the bar's foot: only the rest is
    // baked and drawn (a point more, for the pixel row the bar's edge cuts).
    if (m_pBackdrop) m_pBackdrop->setShownArea(engine::Rect(0, 0, size.width, std::max(0.0f, plan.barBottom) + 1));
    if (m_pDrawPenCanvas)
        m_pDrawPenCanvas->setDrawableTop(m_pDrawPenCanvas->convertToNodeSpace(engine::Vec2(0, plan.barBottom)).y);
    if (m_pPopLayer) {
        // The chooser open at the change stays open, laid out for the new window.
        m_pPopLayer->resizeTo(size);
        if (auto* pens = dynamic_cast<DrawPensMenu*>(m_pPopLayer->getSubNode())) pens->layoutFor(chooserArea());
        if (auto* stamps = dynamic_cast<DrawStampsMenu*>(m_pPopLayer->getSubNode())) stamps->layoutFor(chooserArea());
        m_pPopLayer->fitSubNodeInto(chooserArea());
    }
    if (m_pHidingPopLayer && m_pHidingPopLayer->getParent()) m_pHidingPopLayer->resizeTo(size);
}

void DrawScene::loadTopbarPenButton() {
    m_pDrawTopBar->setSelectedButtonType(m_nSelectedButtonType);
    m_pDrawTopBar->setPenTypeSelectedIndex(m_nPenType);
    // Each pen kind remembers its own colour, so the bar is given the index that belongs to the
    // current kind. Kind 4, the random colour pen, has none and falls to the default.
    switch (m_nPenType) {
        case 0: m_pDrawTopBar->setPenColorSelectedIndex(m_nNormalPenColorIndex); break;
        case 1: m_pDrawTopBar->setPenColorSelectedIndex(m_nLightPenColorIndex); break;
        case 2: m_pDrawTopBar->setPenColorSelectedIndex(m_nDoubleColorPenColorIndex); break;
        case 3: m_pDrawTopBar->setPenColorSelectedIndex(m_nChalkPenColorIndex); break;
        default: break;
    }
    m_pDrawTopBar->reloadPenButton();
    // Attached after the reload, to the button the bar holds by then. Back and eraser are not
    // reloaded here, so init wires them once.
    m_pDrawTopBar->getPenButton()->addTargetWithActionForControlEvents(this, &DrawScene::penButtonPressedCallback,
                                                                       engine::ControlEvent::TouchUpInside);
}

void DrawScene::loadTopbarStampButton() {
    m_pDrawTopBar->setStampSelectedIndex(m_nStampIndex);
    m_pDrawTopBar->reloadStampButton();
    m_pDrawTopBar->getStampButton()->addTargetWithActionForControlEvents(this, &DrawScene::stampButtonPressedCallback,
                                                                         engine::ControlEvent::TouchUpInside);
}

// Picks by tool first and by pen kind second, and makes a new brush each time. Changed settings
// therefore reach the canvas only when this is called again.
void DrawScene::loadBursh() {
    if (!m_pDrawPenCanvas) return;
    const ResourcesLoader* c = catalogue();
    Brush* brush = nullptr;
    if (m_nSelectedButtonType == DrawTopBar::kStamp) {
        Stamp* stamp = Stamp::create();
        stamp->setFileName(entry(c->getStampFiles(), m_nStampIndex).m_sFileName);
        brush = stamp;
    } else if (m_nSelectedButtonType == DrawTopBar::kEraser) {
        brush = Eraser::create();
        brush->setScale(m_fEraserScale);
    } else {
        switch (m_nPenType) {
            case 1: {
                LightPen* pen = LightPen::create();
                // One colour index serves both the main and the shadow colour; the centre is white
                // whatever the choice.
                const engine::Color3B color = entry(c->getUsedColors(), m_nLightPenColorIndex);
                pen->setMainColor(color);
                pen->setShadowColor(color);
                pen->setCenterColor(engine::Color3B{255, 255, 255});
                pen->setScale(m_fLightPenScale);
                brush = pen;
                break;
            }
            case 2: {
                DoubleColorPen* pen = DoubleColorPen::create();
                // For this pen the index selects a pair: first is the outside colour, second the
                // inside.
                const auto& pair = entry(c->getDoubleColors(), m_nDoubleColorPenColorIndex);
                pen->setOutsideColor(pair.first);
                pen->setInsideColor(pair.second);
                pen->setScale(m_fDoubleColorPenScale);
                brush = pen;
                break;
            }
            case 3: {
                ChalkPen* pen = ChalkPen::create();
                pen->setColor(entry(c->getUsedColors(), m_nChalkPenColorIndex));
                pen->setScale(m_fChalkPenScale);
                brush = pen;
                break;
            }
            case 4:
                brush = RandomColorPen::create();
                brush->setScale(m_fRandomColorPenScale);
                break;
            // Kind 0 and any unknown kind draw with the normal pen, so the canvas still gets a
            // brush.
            default: {
                NormalPen* pen = NormalPen::create();
                pen->setColor(entry(c->getUsedColors(), m_nNormalPenColorIndex));
                pen->setScale(m_fNormalPenScale);
                brush = pen;
                break;
            }
        }
    }
    m_pDrawPenCanvas->setBrush(brush);
}

void DrawScene::saveCanvas() {
    if (!m_pDrawPenCanvas) return;
    // The canvas's own size: its centre is the picture's, where the delegate shows the drawing.
    const engine::Size size = m_pDrawPenCanvas->getContentSize();
    engine::RenderTexture* picture = engine::RenderTexture::create(int(size.width), int(size.height));
    if (!picture) return;
    const engine::Vec2 place = m_pDrawPenCanvas->getPosition();
    picture->beginWithClear(0, 0, 0, 0);
    m_pDrawPenCanvas->setPosition(size.width / 2, size.height / 2);
    m_pDrawPenCanvas->visit();
    // The edge of a brush can reach under the top bar; what the child never saw stays out.
    const float hidden = std::clamp(m_pDrawPenCanvas->getDrawableTop(), 0.0f, size.height);
    if (hidden < size.height) {
        const engine::Vertex band[4] = {{0, hidden, 0, 0, 0, 0, 0, 0},
                                        {size.width, hidden, 0, 0, 0, 0, 0, 0},
                                        {0, size.height, 0, 0, 0, 0, 0, 0},
                                        {size.width, size.height, 0, 0, 0, 0, 0, 0}};
        engine::Renderer::instance().drawQuad(band, 0, engine::BlendFunc::disabled());
    }
    picture->end();
    m_pDrawPenCanvas->setPosition(place);
    setDoodleCoverNode(picture);
}

// Shared by the back button and the back key. The canvas is baked first because that sets the
// cover node passed to the delegate, and the pop comes last so the delegate can take both nodes
// while this layer still holds them.
void DrawScene::leave() {
    // A second press before the pop takes effect would hand back twice and pop the showcase too.
    if (m_bLeft) return;
    m_bLeft = true;
    saveCanvas();
    DDAD::showAD(false);
    if (m_pDrawDelegate) m_pDrawDelegate->didDoodleFinish(getBackgroundNode(), getDoodleCoverNode());
    engine::Director::getInstance()->popScene();
}

void DrawScene::backButtonPressedCallback(engine::Ref*, engine::ControlEvent) { leave(); }

// The layer sliding away is kept by a counted reference, so it can still be asked for its parent
// after it is taken off the screen. Having no parent means the slide is over.
bool DrawScene::isChooserUp() const {
    return m_pPopLayer || (m_pHidingPopLayer && m_pHidingPopLayer->getParent());
}

void DrawScene::keyBackClicked() {
    if (isChooserUp()) return;
    leave();
}

void DrawScene::penButtonPressedCallback(engine::Ref*, engine::ControlEvent) {
    // Two fingers lifting off both chooser buttons in one frame open one chooser.
    if (isChooserUp()) return;
    // The bar and the tool switch at once, but the brush is rebuilt when the chooser closes, in
    // pensMenuClosedCallback.
    m_pDrawTopBar->setSelectedButtonType(DrawTopBar::kPen);
    m_nSelectedButtonType = DrawTopBar::kPen;
    DrawPensMenu* menu = DrawPensMenu::create();
    if (!menu) return;
    menu->setListener(this);
    menu->setCloseSelector(selector(&DrawScene::pensMenuClosedCallback));
    menu->setPenStyleChangedSelector(selector(&DrawScene::pensMenuPenStypeChangedCallback));
    // Hands over a copy of the settings; edits come back through the two callbacks set above.
    menu->setDataControl(getPenSettings());
    menu->layoutFor(chooserArea());
    showDropDown(menu);
}

engine::Rect DrawScene::chooserArea() const {
    const engine::Size size = getContentSize();
    // Above the phone's gesture band: the grid's lowest row must be reachable.
    const float foot = StationFrame::kGestureBand * size.height;
    return engine::Rect(0, foot, size.width, size.height - s_fAdBarHeight - foot);
}

void DrawScene::showDropDown(engine::Node* menu) {
    const engine::Size size = getContentSize();
    // The pop-up layer spans the whole window, band included; only the chooser inside it is
    // confined to chooserArea.
    CPDropDownPopLayer* pop = CPDropDownPopLayer::create(size.width, size.height);
    if (!pop) return;
    pop->setSubNode(menu);
    // The chooser is laid out for the window below the banner's band; should it still not fit
    // (a window shorter than any phone), it is scaled down into it.
    pop->fitSubNodeInto(chooserArea());
    pop->setAnchorPoint(engine::Vec2(0, 0));
    pop->setPosition(0, 0);
    addChild(pop, kPopLayerZ);
    pop->show(true);
    m_pPopLayer = pop;
    // This hook clears m_pPopLayer when hiding starts. Without it isChooserUp would stay true and
    // refuse the back key and both chooser buttons.
    pop->setWillHideTarget(this, selector(&DrawScene::hidePopLayerCallback));
}

void DrawScene::stampButtonPressedCallback(engine::Ref*, engine::ControlEvent) {
    if (isChooserUp()) return;
    m_pDrawTopBar->setSelectedButtonType(DrawTopBar::kStamp);
    m_nSelectedButtonType = DrawTopBar::kStamp;
    DrawStampsMenu* menu = DrawStampsMenu::create();
    if (!menu) return;
    menu->setListener(this);
    menu->setCloseSelector(selector(&DrawScene::stampsMenuClosedCallback));
    menu->setStampChangedSelector(selector(&DrawScene::stampsMenuPenStypeChangedCallback));
    menu->layoutFor(chooserArea());
    // The chooser opens with the current stamp marked.
    menu->setSelectedIndex(m_nStampIndex);
    showDropDown(menu);
}

// The eraser has no chooser to wait for, so its brush is built right away.
void DrawScene::eraserButtonPressedCallback(engine::Ref*, engine::ControlEvent) {
    m_pDrawTopBar->setSelectedButtonType(DrawTopBar::kEraser);
    m_nSelectedButtonType = DrawTopBar::kEraser;
    m_fEraserScale = 3.0f;
    loadBursh();
}

// Finds the pop-up layer as the chooser's direct parent; if the parent is something else, nothing
// is hidden.
void DrawScene::hideChooserOf(engine::Ref* sender) {
    auto* menu = dynamic_cast<engine::Node*>(sender);
    if (!menu) return;
    if (auto* pop = dynamic_cast<CPPopLayer*>(menu->getParent())) pop->hide(true, true);
}

// Runs while the chooser is open, so only the bar's button follows the change.
void DrawScene::pensMenuPenStypeChangedCallback(engine::Ref* sender) {
    copyPenSettingsFrom(sender);
    loadTopbarPenButton();
}

// The settings are read from the chooser before it is told to hide, and the brush is then built
// from them.
void DrawScene::pensMenuClosedCallback(engine::Ref* sender) {
    copyPenSettingsFrom(sender);
    hideChooserOf(sender);
    loadBursh();
}

void DrawScene::stampsMenuPenStypeChangedCallback(engine::Ref* sender) {
    if (auto* menu = dynamic_cast<DrawStampsMenu*>(sender)) m_nStampIndex = menu->getSelectedIndex();
    loadTopbarStampButton();
}

// No index is copied here: the stamp menu sends its changed selector before the close one, so
// m_nStampIndex is already up to date.
void DrawScene::stampsMenuClosedCallback(engine::Ref* sender) {
    hideChooserOf(sender);
    loadBursh();
}

// Moves the chooser from shown to sliding away. The new reference is taken before the old pointer
// is cleared, so isChooserUp stays true across the change.
void DrawScene::hidePopLayerCallback(engine::Ref* sender) {
    m_pHidingPopLayer = dynamic_cast<CPDropDownPopLayer*>(sender);
    m_pPopLayer = nullptr;
}

}  // namespace VimbleDraw
