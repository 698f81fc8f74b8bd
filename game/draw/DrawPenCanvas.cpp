/*
 * Turns a finger's path into brush dabs in a texture. The touch callbacks pick one owning finger,
 * convert its position to canvas points, cut away what lies above the drawable top and pass
 * segments on; the brush type then decides which prepared sprites go into the main or the
 * auxiliary texture. The sprites are built when a brush is set, so that has to come before a
 * stroke. The owner's id and the last point carry the stroke from one event to the next, and
 * lifting the finger merges the auxiliary texture and resets both.
 */
#include "game/draw/DrawPenCanvas.h"

#include <cstdlib>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "game/draw/ResourcesLoader.h"
#include "game/support/SHUtilities.h"

namespace VimbleDraw {

namespace {

constexpr const char* kRoundBrush = "DrawResources/brush/pen_brush_1.png";
constexpr const char* kChalkBrush = "DrawResources/brush/pen_brush_2.png";
constexpr const char* kShadowBrush = "DrawResources/brush/pen_brush_3.png";
constexpr const char* kHighlightBrush = "DrawResources/brush/pen_brush_4.png";

// A lrand48() value taken as degrees; reduced first so no precision is lost in the float.
float randomAngle() { return static_cast<float>(lrand48() % 360); }

// One begin/end pair around a batch of placements into a texture.
template <class Fn>
void drawInto(engine::RenderTexture* texture, Fn&& fn) {
    // Without a texture the batch is skipped as well, so no dab is visited outside a begin/end
    // pair.
    if (!texture) return;
    texture->begin();
    fn();
    texture->end();
}

// The sprite has no parent, so visiting it by hand draws it into whichever texture is open. One
// sprite serves for all the dabs of a stroke, moved each time.
void place(engine::Sprite* sprite, engine::Vec2 point) {
    if (!sprite) return;
    sprite->setPosition(point);
    sprite->visit();
}

}  // namespace

DrawPenCanvas* DrawPenCanvas::create(int width, int height) {
    return engine::makeAutoreleased<DrawPenCanvas>(width, height);
}

DrawPenCanvas::~DrawPenCanvas() = default;

bool DrawPenCanvas::init(int width, int height) {
    if (!engine::Sprite::init() || width <= 0 || height <= 0) return false;
    setContentSize(engine::Size(width, height));
    const engine::Vec2 centre(width / 2.0f, height / 2.0f);

    engine::RenderTexture* main = engine::RenderTexture::create(width, height);
    engine::RenderTexture* aux = engine::RenderTexture::create(width, height);
    if (!main || !aux) return false;
    main->setPosition(centre);
    // The child list is what keeps the texture alive; the member set next is a plain pointer.
    addChild(main);
    setRenderTexture(main);
    // Added after the main texture so the inner line of the stroke under way shows on top.
    aux->setPosition(centre);
    addChild(aux);
    setAuxRenderTexture(aux);

    NormalPen* pen = NormalPen::create();
    pen->setScale(1.0f);
    pen->setColor(engine::Color3B{166, 166, 166});
    // Set last, because setBrush copies the pen's scale and colour into a sprite at once.
    setBrush(pen);
    m_tLastPoint = engine::Vec2(0, 0);
    return true;
}

void DrawPenCanvas::setStartNode(engine::Node* node) {
    if (!node) return;
    drawInto(m_pRenderTexture, [&] {
        // The node keeps this new position afterwards; only its look at this moment is painted.
        node->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        node->visit();
    });
}

engine::Sprite* DrawPenCanvas::makeBrushSprite(const std::string& file, float scale) {
    // A missing brush picture draws nothing rather than stopping the child drawing.
    engine::Sprite* sprite = SHUtilities::spriteOrEmpty(file);
    sprite->setScale(scale);
    sprite->setBlendFunc(engine::BlendFunc::premultiplied());
    sprite->setRotation(0);
    return sprite;
}

void DrawPenCanvas::setBrush(Brush* brush) {
    // Compares the object, not its settings: a brush whose colour or scale changes after it was
    // set keeps drawing with the old sprites until a different one has been set in between.
    if (brush == m_pBrush.get()) return;
    m_pBrush = brush;
    // The old sprites stay, but the drawing methods check the brush first and so leave them
    // unused.
    if (!brush) return;
    const float s = brush->getScale();

    // The type number alone picks the static_cast, so a brush class must report the number of its
    // own kind. Second and third sprites left by an earlier brush do no harm: each kind that draws
    // them sets its own here.
    switch (brush->getBrushType()) {
    case kBrushTypeNormalPen: {
        engine::Sprite* sprite = makeBrushSprite(kRoundBrush, s);
        sprite->setColor(static_cast<NormalPen*>(brush)->getColor());
        setBrushSprite1(sprite);
        break;
    }
    case kBrushTypeLightPen: {
        auto* pen = static_cast<LightPen*>(brush);
        engine::Sprite* body = makeBrushSprite(kHighlightBrush, s);
        body->setColor(pen->getMainColor());
        engine::Sprite* shadow = makeBrushSprite(kShadowBrush, s);
        shadow->setColor(pen->getShadowColor());
        // A single dab is very faint; the shadow builds up where the dabs along the stroke
        // overlap.
        shadow->setOpacity(8);
        engine::Sprite* core = makeBrushSprite(kRoundBrush, s);
        core->setColor(pen->getCenterColor());
        setBrushSprite1(body);
        setBrushSprite2(shadow);
        setBrushSprite3(core);
        break;
    }
    case kBrushTypeDoubleColorPen: {
        auto* pen = static_cast<DoubleColorPen*>(brush);
        // Twice the inner scale, so with s = 0.5 the outer dab is drawn at 1.0 and shows as a rim
        // on both sides of the inner line.
        engine::Sprite* outside = makeBrushSprite(kRoundBrush, 2 * s);
        outside->setColor(pen->getOutsideColor());
        engine::Sprite* inside = makeBrushSprite(kRoundBrush, s);
        inside->setColor(pen->getInsideColor());
        setBrushSprite1(outside);
        setBrushSprite2(inside);
        break;
    }
    case kBrushTypeChalkPen: {
        engine::Sprite* sprite = makeBrushSprite(kChalkBrush, s);
        sprite->setColor(static_cast<ChalkPen*>(brush)->getColor());
        setBrushSprite1(sprite);
        break;
    }
    case kBrushTypeRandomColorPen:
        // No colour yet; each touch-down and each later segment picks one.
        setBrushSprite1(makeBrushSprite(kRoundBrush, s));
        break;
    case kBrushTypeStamp: {
        const std::string name = static_cast<Stamp*>(brush)->getFileName();
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
        if (!sprite) {
            engine::logOnce("DrawPenCanvas stamp " + name, "DrawPenCanvas: no stamp frame %s; the stamp draws nothing", name.c_str());
            // An empty sprite stands in so that the setters below have an object to work on.
            sprite = engine::Sprite::create();
        }
        sprite->setScale(s);
        sprite->setBlendFunc(engine::BlendFunc::premultiplied());
        sprite->setRotation(0);
        setBrushSprite1(sprite);
        break;
    }
    case kBrushTypeEraser: {
        engine::Sprite* sprite = makeBrushSprite(kRoundBrush, s);
        // Has to follow makeBrushSprite, which sets the ordinary premultiplied blend.
        sprite->setBlendFunc(engine::BlendFunc::erase());
        setBrushSprite1(sprite);
        break;
    }
    default:
        engine::logOnce("DrawPenCanvas brush type", "DrawPenCanvas: unknown brush type %d draws nothing", brush->getBrushType());
        break;
    }
}

void DrawPenCanvas::touchBeganAtPoint(engine::Vec2 point) {
    m_tLastPoint = point;
    if (!m_pBrush) return;
    engine::Sprite* s1 = m_pBrushSprite1.get();

    switch (m_pBrush->getBrushType()) {
    case kBrushTypeNormalPen:
    // A stamp is printed here only; moving the finger adds no more.
    case kBrushTypeStamp:
    case kBrushTypeEraser:
        drawInto(m_pRenderTexture, [&] { place(s1, point); });
        break;
    case kBrushTypeLightPen:
        drawInto(m_pRenderTexture, [&] {
            place(s1, point);
            place(m_pBrushSprite2.get(), point);
        });
        drawInto(m_pAuxRenderTexture, [&] { place(m_pBrushSprite3.get(), point); });
        break;
    case kBrushTypeDoubleColorPen:
        drawInto(m_pRenderTexture, [&] { place(s1, point); });
        // Kept out of the main texture during the stroke, since the wide outer dabs of the next
        // segment would otherwise cover the end of the inner line.
        drawInto(m_pAuxRenderTexture, [&] { place(m_pBrushSprite2.get(), point); });
        break;
    case kBrushTypeChalkPen:
        drawInto(m_pRenderTexture, [&] {
            if (s1) s1->setRotation(randomAngle());
            place(s1, point);
        });
        break;
    case kBrushTypeRandomColorPen:
        if (s1) s1->setColor(CPSingleton<ResourcesLoader>::instance()->randomColor());
        drawInto(m_pRenderTexture, [&] { place(s1, point); });
        break;
    default:
        break;
    }
}

void DrawPenCanvas::touchMovedAtPoint(engine::Vec2 previous, engine::Vec2 current) {
    if (m_pBrush) {
        engine::Sprite* s1 = m_pBrushSprite1.get();
        switch (m_pBrush->getBrushType()) {
        case kBrushTypeNormalPen:
        case kBrushTypeEraser:
            drawInto(m_pRenderTexture, [&] { drawLine(previous, current, s1, 1, false); });
            break;
        case kBrushTypeLightPen:
            drawInto(m_pRenderTexture, [&] {
                drawLine(previous, current, s1, 1, false);
                drawLine(previous, current, m_pBrushSprite2.get(), 1, false);
            });
            drawInto(m_pAuxRenderTexture, [&] { drawLine(previous, current, m_pBrushSprite3.get(), 1, false); });
            break;
        case kBrushTypeDoubleColorPen:
            drawInto(m_pRenderTexture, [&] { drawLine(previous, current, s1, 1, false); });
            drawInto(m_pAuxRenderTexture, [&] { drawLine(previous, current, m_pBrushSprite2.get(), 1, false); });
            break;
        case kBrushTypeChalkPen: {
            // Dabs lie 40% of the drawn width apart: a 40-point sprite at scale 0.5 is 20 wide and
            // gives a step of 8.
            const int step = s1 ? static_cast<int>(s1->getContentSize().width * s1->getScale() / 2.5f) : 1;
            drawInto(m_pRenderTexture, [&] { drawLine(previous, current, s1, step, true); });
            break;
        }
        case kBrushTypeRandomColorPen:
            // Picked once per segment, so all dabs between two touch events share a colour.
            if (s1) s1->setColor(CPSingleton<ResourcesLoader>::instance()->randomColor());
            drawInto(m_pRenderTexture, [&] { drawLine(previous, current, s1, 1, false); });
            break;
        default:
            break;
        }
    }
    m_tLastPoint = current;
}

void DrawPenCanvas::drawLine(engine::Vec2 start, engine::Vec2 end, engine::Sprite* sprite, int step, bool randomRotation) {
    if (!sprite) return;
    // A step below one would never advance (a narrow chalk sprite rounds down to 0).
    if (step < 1) step = 1;
    // Dividing by the true length keeps dabs exactly `step` points apart. For d = 10.7 and step 4
    // they fall at 0, 4 and 8. Below one point the defaults give a single dab at the start and
    // avoid dividing by zero when both ends are equal.
    const float d = start.distance(end);
    int count = 1;
    float divisor = 1.0f;
    if (d >= 1.0f) {
        count = static_cast<int>(d);
        divisor = d;
    }
    for (int i = 0; i < count; i += step) {
        if (randomRotation) sprite->setRotation(randomAngle());
        place(sprite, start + (end - start) * (static_cast<float>(i) / divisor));
    }
}

engine::Vec2 DrawPenCanvas::touchToCanvas(engine::Touch* touch, bool previous) const {
    const engine::Vec2 view = previous ? touch->getPreviousLocationInView() : touch->getLocationInView();
    // Going through node space undoes the canvas's own place and scale, so the result can be
    // compared with m_fDrawableTop and used as a texture position.
    return convertToNodeSpace(engine::Director::getInstance()->convertToGL(view));
}

namespace {
// Each pen kind sounds its own way on the paper; indexed by BrushType.
const char* penSound(const Brush* brush) {
    static const char* const sounds[] = {"pen_pencil.wav", "pen_marker.wav", "pen_twocolor.wav", "pen_chalk.wav",
                                         "pen_color.wav",  "pen_stamp.wav",  "pen_eraser.wav"};
    const int type = brush ? brush->getBrushType() : -1;
    // No brush (-1) or a type past the table's end gives null, which callers take as silence.
    return type >= 0 && type < int(std::size(sounds)) ? sounds[type] : nullptr;
}
}  // namespace

void DrawPenCanvas::touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (m_nStrokeTouchId >= 0) return;
    for (engine::Touch* touch : touches) {
        if (!touch) continue;
        const engine::Vec2 p = touchToCanvas(touch, false);
        // Skips just this finger, so another in the same event may still start the stroke. A
        // finger that lands above the top cannot claim it later by sliding down.
        if (p.y > m_fDrawableTop) continue;
        m_nStrokeTouchId = touch->getID();
        touchBeganAtPoint(p);
        if (const char* sound = penSound(m_pBrush.get())) m_tPenSound.moved(sound);
        return;
    }
}

void DrawPenCanvas::touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (m_nStrokeTouchId < 0) return;
    engine::Touch* touch = nullptr;
    for (engine::Touch* t : touches)
        if (t && t->getID() == m_nStrokeTouchId) touch = t;
    if (!touch) return;
    // Leaves before the segment code, so dragging a stamp neither prints nor sounds again.
    if (m_pBrush && m_pBrush->getBrushType() == kBrushTypeStamp) return;
    // (0, 0) counts as no last point; the touch's own previous position is used then.
    engine::Vec2 from = m_tLastPoint == engine::Vec2(0, 0) ? touchToCanvas(touch, true) : m_tLastPoint;
    engine::Vec2 to = touchToCanvas(touch, false);
    // Only the part of the segment below the drawable top is drawn.
    const float top = m_fDrawableTop;
    if (from.y > top && to.y > top) {
        // Nothing is drawn, but the hidden path is still followed so that the stroke comes back in
        // where the finger really does.
        m_tLastPoint = to;
        return;
    }
    const engine::Vec2 end = to;
    // Moves the start to the crossing with the top: with top 100, from (0, 120) to (40, 80) the
    // share is 20/40, giving (20, 100). The divisor cannot be zero, as one end is above the top
    // and the other is not. The next line cuts the far end likewise.
    if (from.y > top) from = from + (to - from) * ((from.y - top) / (from.y - to.y));
    if (to.y > top) to = from + (to - from) * ((top - from.y) / (to.y - from.y));
    touchMovedAtPoint(from, to);
    // Replaces the cut end that touchMovedAtPoint stored. With that one kept, a finger leaving at
    // x = 20 and returning at x = 200 would draw a line along the top between them.
    m_tLastPoint = end;
    if (const char* sound = penSound(m_pBrush.get())) m_tPenSound.moved(sound);
}

void DrawPenCanvas::touchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    bool mine = false;
    for (engine::Touch* t : touches) mine |= t && t->getID() == m_nStrokeTouchId;
    if (!mine) return;
    m_nStrokeTouchId = -1;
    // A stamp's sound is not cut off by the finger lifting.
    if (!m_pBrush || m_pBrush->getBrushType() != kBrushTypeStamp) m_tPenSound.stop();
    if (m_pRenderTexture && m_pAuxRenderTexture) {
        drawInto(m_pRenderTexture, [&] { m_pAuxRenderTexture->visit(); });
        // Must come after the merge. Left in place, the inner line would be merged again by the
        // next stroke and stay out of the eraser's reach, which works on the main texture.
        m_pAuxRenderTexture->clear(0, 0, 0, 0);
    }
    m_tLastPoint = engine::Vec2(0, 0);
}

void DrawPenCanvas::touchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    // A cancelled stroke is kept, not undone: it merges and resets like a finished one.
    touchesEnded(touches, event);
}

}  // namespace VimbleDraw
