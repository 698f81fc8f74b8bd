#include "game/scenes/InteriorGlass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"

using namespace engine;

InteriorGlass* InteriorGlass::create(const Rect& rect, std::vector<Node*> under, std::vector<Node*> layers) {
    return makeAutoreleased<InteriorGlass>(rect, std::move(under), std::move(layers));
}

bool InteriorGlass::init(const Rect& rect, std::vector<Node*> under, std::vector<Node*> layers) {
    if (rect.size.width <= 0 || rect.size.height <= 0) return false;
    m_rect = rect;
    for (Node* node : under)
        if (node) m_under.emplace_back(node);
    for (Node* layer : layers)
        if (layer) {
            m_layers.emplace_back(layer);
            layer->setStandIn(m_showing);
        }
    return !m_layers.empty();
}

InteriorGlass::~InteriorGlass() { letGo(); }

// Lowers the flag as well as dropping the picture, since layers that outlive this node would
// otherwise stay hidden behind nothing.
void InteriorGlass::letGo() {
    *m_showing = false;
    m_picture = nullptr;
    m_sprite = nullptr;
}

void InteriorGlass::cleanup() {
    letGo();
    for (const RefPtr<Node>& layer : m_layers)
        if (layer->getStandIn() == m_showing) layer->setStandIn(nullptr);
    Node::cleanup();
}

// Off the stage visit() no longer runs to correct the flag, so it is lowered here; the picture is
// kept for a return.
void InteriorGlass::onExit() {
    *m_showing = false;
    Node::onExit();
}

void InteriorGlass::visit() {
    Renderer& renderer = Renderer::instance();
    // Inside another picture the layers show themselves (and are drawn there as they are).
    if (renderer.targetDepth() != 1) return;
    // Hidden, fading with the scene or without a picture, they show themselves on the screen too;
    // in this frame they were drawn before this node as if it would show them, so here instead.
    const bool wasShowing = *m_showing;
    *m_showing = false;
    // Makes up for layers that were skipped earlier in this frame. If the flag was already down
    // they have drawn themselves, and a second pass would blend their translucent pixels twice.
    auto drawLayers = [&] {
        if (wasShowing)
            for (const RefPtr<Node>& layer : m_layers) layer->visit();
    };
    if (!m_visible || displayedOpacity() < 1) return drawLayers();
    // The pixel box of a one-point square gives both the scale and the offset from points to
    // pixels.
    const Rect unit = renderer.targetPixelRect(Rect(0, 0, 1, 1));
    const AffineTransform pointsToPixels{unit.size.width, 0, 0, unit.size.height, unit.origin.x, unit.origin.y};
    const AffineTransform parentToPixels = pointsToPixels * renderer.currentTransform();
    // Only upright: then the picture's pixels are the window's.
    if (parentToPixels.b != 0 || parentToPixels.c != 0 || !(parentToPixels.a > 0) || !(parentToPixels.d > 0))
        return drawLayers();
    const Size frame = Director::getInstance()->getFrameSize();
    // Rounded outwards to whole pixels and cut to the window. At two pixels a point, with no
    // offset, a rectangle from 10.3 to 20.3 covers 20.6 to 40.6, so the picture runs from 20 to 41
    // and is 21 wide.
    const float x0 = std::max(0.f, std::floor(parentToPixels.a * m_rect.minX() + parentToPixels.tx));
    const float y0 = std::max(0.f, std::floor(parentToPixels.d * m_rect.minY() + parentToPixels.ty));
    const float x1 = std::min(frame.width, std::ceil(parentToPixels.a * m_rect.maxX() + parentToPixels.tx));
    const float y1 = std::min(frame.height, std::ceil(parentToPixels.d * m_rect.maxY() + parentToPixels.ty));
    if (x1 <= x0 || y1 <= y0) return drawLayers();
    const int wide = int(x1 - x0), high = int(y1 - y0);
    // Moves the picture's corner to its own zero: with x0 at 20, the edge at 20.6 lands at 0.6 and
    // keeps its fraction of a pixel.
    const AffineTransform parentToPicture = AffineTransform{1, 0, 0, 1, -x0, -y0} * parentToPixels;
    // A render texture made again at another resolution shows up here as a new width, which forces
    // a fresh bake.
    std::vector<int> layerPixels;
    for (const RefPtr<Node>& layer : m_layers)
        if (auto* rt = dynamic_cast<RenderTexture*>(layer.get())) layerPixels.push_back(rt->getPixelsWide());
    if (!m_picture || m_picture->getPixelsWide() != wide || m_picture->getPixelsHigh() != high) {
        // One point a pixel: the picture's grid is the window's.
        m_picture = RenderTexture::create(wide, high, 1);
        m_sprite = nullptr;
        if (!m_picture) {
            logOnce("interior-glass", "interior: no %d x %d picture of the glass; drawing its layers one by one", wide, high);
            return drawLayers();
        }
        m_picture->setRedrawnByOwner(true);
        m_sprite = Sprite::createWithTexture(m_picture->getTexture());
        m_sprite->setFlipY(true);
        m_sprite->setAnchorPoint(Vec2(0, 0));
        m_sprite->setPosition(0, 0);
        // Replaces every pixel under it: the layers it shows are left out below it.
        m_sprite->setBlendFunc(BlendFunc::disabled());
        // An all-zero transform cannot equal a real one, whose scales are above 0, so the new
        // picture is baked just below.
        m_parentToPicture = AffineTransform{0, 0, 0, 0, 0, 0};
    }
    // A change in what the layers show is not noticed here; whoever paints on them has to call
    // changed().
    if (m_picture->wasLost() || !(parentToPicture == m_parentToPicture) || layerPixels != m_layerPixels) {
        m_parentToPicture = parentToPicture;
        m_layerPixels = layerPixels;
        draw(Rect());
        // Counts whole bakes only, not the partial repaints from changed().
        ++m_bakes;
    }
    *m_showing = true;
    // Undoing parentToPicture leaves just the shift by x0 and y0, so each picture pixel falls on
    // exactly one window pixel.
    renderer.pushTransform(renderer.currentTransform() * parentToPicture.inverse());
    m_sprite->visit();
    renderer.popTransform();
}

// Repaints at once, so the layers must already hold the change. The rectangle is in the parent's
// points, like m_rect. Without a usable picture nothing is done, because the next bake in visit()
// paints everything anyway. At a scale of 2 with no offset, points 10 to 20 become pixels 18 to
// 42.
void InteriorGlass::changed(const Rect& points) {
    if (!m_picture || m_picture->wasLost() || points.size.width <= 0 || points.size.height <= 0) return;
    const AffineTransform& m = m_parentToPicture;
    // Two pixels more round it: the layers' edge pixels sample their neighbours.
    const float x0 = std::max(0.f, std::floor(m.a * points.minX() + m.tx) - 2);
    const float y0 = std::max(0.f, std::floor(m.d * points.minY() + m.ty) - 2);
    const float x1 = std::min(float(m_picture->getPixelsWide()), std::ceil(m.a * points.maxX() + m.tx) + 2);
    const float y1 = std::min(float(m_picture->getPixelsHigh()), std::ceil(m.d * points.maxY() + m.ty) + 2);
    if (x1 <= x0 || y1 <= y0) return;
    draw(Rect(x0, y0, x1 - x0, y1 - y0));
}

// An empty region means the whole picture. With a region only that part is cleared, and the layers
// are then painted over it from back to front.
void InteriorGlass::draw(const Rect& region) {
    // Under everything, what the window shows where nothing is drawn.
    const Color4F clear = Director::getInstance()->getClearColor();
    if (region.size.width > 0) m_picture->beginWithClear(clear.r, clear.g, clear.b, clear.a, region);
    else m_picture->beginWithClear(clear.r, clear.g, clear.b, clear.a);
    Renderer& renderer = Renderer::instance();
    renderer.pushTransform(m_parentToPicture);
    for (const RefPtr<Node>& layer : m_under) layer->visit();
    for (const RefPtr<Node>& layer : m_layers) layer->visit();
    renderer.popTransform();
    m_picture->end();
    m_picture->setRedrawn();
}
