#include "game/scenes/CarNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/sprites/ToeSprite.h"
#include "game/support/Constants.h"

using engine::BlendFunc;
using engine::Node;
using engine::Rect;
using engine::RenderTexture;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

namespace {
constexpr int kUnderCover[] = {CarNodeTag::kBody, CarNodeTag::kDirtA, CarNodeTag::kDirtB};
constexpr int kWheelTags[3] = {CarNodeTag::kWheel1, CarNodeTag::kWheel2, CarNodeTag::kWheel3};
constexpr int kTyreTags[3] = {CarNodeTag::kTyre1, CarNodeTag::kTyre2, CarNodeTag::kTyre3};

std::string numbered(const char* pattern, int n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

Sprite* loadSprite(const std::string& file) {
    Sprite* sprite = Sprite::create(file);
    if (!sprite) engine::logOnce("car:" + file, "car: missing picture %s", file.c_str());
    return sprite;
}

// A render texture holding what lies on `parent`'s box (0, 0)…(size): its pixel grid is the
// parent's own points, and it keeps no more pixels than that box needs, and the point beyond
// its right and top edges that linear sampling reads when it is shown (as it reads the texture
// origin's side only up to the edge).
RenderTexture* addLayer(Node* parent, Size size, int z, int tag) {
    if (!parent || size.width <= 0 || size.height <= 0) return nullptr;
    const int w = int(std::ceil(size.width)) + 1, h = int(std::ceil(size.height)) + 1;
    RenderTexture* rt = RenderTexture::create(w, h);
    if (!rt) return nullptr;
    rt->setPosition(w / 2.0f, h / 2.0f);
    parent->addChild(rt, z, tag);
    return rt;
}

// Dirt and foam pictures share the body mask's right and top borders.
Vec2 alignedToMask(const CarParts& car, const Sprite* picture) {
    const Size body = car.body->getContentSize();
    const Vec2 c = car.bodyMask ? car.bodyMask->getPosition() : Vec2(body.width / 2, body.height / 2);
    const Size mask = car.bodyMask ? car.bodyMask->getContentSize() : body;
    const Size d = picture->getContentSize();
    return Vec2(c.x - (d.width - mask.width) / 2, c.y - (d.height - mask.height) / 2);
}

// Draws `file` into `rt`, aligned to the mask and kept to the car.
void drawMasked(const CarParts& car, RenderTexture* rt, const char* file) {
    Sprite* picture = loadSprite(file);
    if (!picture || !rt) return;
    picture->setPosition(alignedToMask(car, picture));
    rt->begin();
    picture->visit();
    if (car.bodyMask) car.bodyMask->visit();
    rt->end();
}

void addBody(CarParts& car, int n, CarLook look) {
    const std::string bodyFile = numbered("sm_%d.png", n);
    car.body = ToeSprite::spriteWithFileName(bodyFile.c_str());
    if (!car.body) {
        // An empty body still carries the paint layers and the sticker list.
        engine::logOnce("car:" + bodyFile, "car: missing picture %s", bodyFile.c_str());
        car.body = engine::makeAutoreleased<ToeSprite>();
    }
    car.body->setAnchorPoint(Vec2(0, 0));
    car.body->setPosition(0, 0);
    const bool decorated = look == CarLook::kDecoration;
    car.node->addChild(car.body, 2, decorated ? CarNodeTag::kDecoratedBody : CarNodeTag::kBody);
    const Size body = car.body->getContentSize();
    if (Sprite* mask = loadSprite(numbered("dm_%d.png", n))) {
        mask->setPosition(body.width / 2, body.height / 2);
        car.body->addChild(mask, -4, CarNodeTag::kMaskPicture);
    }
    if (Sprite* under = loadSprite(numbered("dm_%d_1.png", n))) {
        under->setPosition(body.width / 2, body.height / 2);
        car.body->addChild(under, -2, CarNodeTag::kUnderPicture);
    }
    car.paint = addLayer(car.body, body, -1, CarNodeTag::kPaint);
}

void addWheels(CarParts& car, int n, CarLook look) {
    const bool decorated = look == CarLook::kDecoration;
    const int z[3] = {decorated ? 18 : 28, decorated ? 18 : 27, decorated ? 18 : 27};
    for (int k = 0; k < 3; ++k) {
        Sprite* wheel = loadSprite("lz1.png");
        if (!wheel) wheel = Sprite::create();  // an empty wheel keeps its place, turns and takes new pictures
        // The body stands at the node's origin unscaled, so its points are the node's.
        const Size ws = wheel->getContentSize();
        wheel->setPosition(sizeScale * CarWheels::x(n, k) + ws.width / 2, ws.height / 2 + 1);
        car.node->addChild(wheel, z[k], kWheelTags[k]);
        car.wheels[k] = wheel;
    }
    car.wheels[2]->setVisible(CarWheels::threeAxle(n));
    if (n == 2) {
        car.wheels[0]->setScale(0.77f);
        car.wheels[2]->setScale(0.77f);
    } else if (n == 20) {
        car.wheels[0]->setScale(2.0f);
    }
}

void addWashLayers(CarParts& car, const CarDescription& description) {
    const Size body = car.body->getContentSize();
    car.dirtA = addLayer(car.node, body, 6, CarNodeTag::kDirtA);
    car.dirtB = addLayer(car.node, body, 7, CarNodeTag::kDirtB);
    car.foam = addLayer(car.node, body, 16, CarNodeTag::kFoam);
    car.cover = addLayer(car.node, body, 17, CarNodeTag::kCover);
    for (int k = 0; k < 3; ++k) car.tyres[k] = addLayer(car.wheels[k], car.wheels[k]->getContentSize(), 21, kTyreTags[k]);

    if (!description.done.washed) {
        drawMasked(car, car.dirtA, (lrand48() % 2 == 1) ? "wuzi-2.png" : "wuzi-1.png");
        const char* dirtB = "wuzi-4.png";
        if (lrand48() % 3 != 0) dirtB = (lrand48() % 3 == 1) ? "wuzi.png" : "wuzi-3.png";
        drawMasked(car, car.dirtB, dirtB);

        const char* first[3];
        const char* second[3];
        for (auto& f : first) f = (lrand48() % 2 == 1) ? "luntaiwuzi_3.png" : "luntaiwuzi_2.png";
        for (auto& s : second) s = (lrand48() % 2 == 1) ? "luntaiwuzi_4.png" : "luntaiwuzi_1.png";
        for (int k = 0; k < 3; ++k) {
            if (!car.tyres[k] || (k == 2 && !description.threeAxle())) continue;
            const Size ws = car.wheels[k]->getContentSize();
            car.tyres[k]->begin();
            for (const char* file : {first[k], second[k]}) {
                Sprite* s = loadSprite(file);
                if (!s) continue;
                s->setPosition(ws.width / 2, ws.height / 2);
                s->visit();
            }
            car.tyres[k]->end();
        }
    }
    // The cover starts as the car under both dirt layers; the foam waits, masked, for the sponge.
    composeCarCover(car);
    if (car.foam) {
        drawMasked(car, car.foam, "paomo.png");
        car.foam->setVisible(false);
    }
}
}  // namespace

Vec2 carCentre() { return Vec2(0.5f * kSizeDevice.width, kSizeDevice.height * (340.0f / 640.0f)); }

CarParts buildCarNode(const CarDescription& description, CarLook look) {
    CarParts car;
    car.node = Node::create();
    const int n = CarWheels::clamped(description.number());
    addBody(car, n, look);
    const Size body = car.body->getContentSize();
    car.node->setPosition(carCentre() - Vec2(body.width / 2, body.height / 2));
    if (look == CarLook::kDecoration) car.node->setTag(CarNodeTag::kDecoratedCar);
    addWheels(car, n, look);
    if (Sprite* mask = loadSprite(numbered("dm_%d.png", n))) {
        mask->setPosition(body.width / 2, body.height / 2);
        mask->setBlendFunc(BlendFunc::mask());
        car.bodyMask = mask;
    }
    if (look == CarLook::kWash) addWashLayers(car, description);
    return car;
}

CarParts findCarParts(Node* node) {
    CarParts car;
    car.node = node;
    if (!node) return car;
    auto texture = [](Node* parent, int tag) {
        return parent ? dynamic_cast<RenderTexture*>(parent->getChildByTag(tag)) : nullptr;
    };
    car.body = dynamic_cast<ToeSprite*>(node->getChildByTag(CarNodeTag::kBody));
    car.paint = texture(car.body, CarNodeTag::kPaint);
    car.dirtA = texture(node, CarNodeTag::kDirtA);
    car.dirtB = texture(node, CarNodeTag::kDirtB);
    car.foam = texture(node, CarNodeTag::kFoam);
    car.cover = texture(node, CarNodeTag::kCover);
    for (int k = 0; k < 3; ++k) {
        car.wheels[k] = dynamic_cast<Sprite*>(node->getChildByTag(kWheelTags[k]));
        car.tyres[k] = texture(car.wheels[k], kTyreTags[k]);
    }
    return car;
}

namespace {
// The cover holds the body under both dirt layers: wherever the body's picture or one of the
// pictures drawn under it (the car's silhouette) is opaque and nothing opened the cover since it
// was composed, so is the cover, and what lies under the car (the station's backdrop) need not be
// drawn there. A point in from each side keeps linear sampling inside; the rectangles reaching
// into the opened part are cut back round it.
bool drawnAsItIs(const Sprite* s) {
    return s && s->isVisible() && s->getTexture() && s->getScaleX() == 1 && s->getScaleY() == 1 && s->getRotation() == 0 &&
           s->getOpacity() == 255 && s->getBlendFunc() == BlendFunc::premultiplied();
}

// The rectangles go into `rects`, cut back round `opened` (none when empty).
void opaqueRectsOf(Node* carNode, const Rect& opened, std::vector<Rect>& rects) {
    rects.clear();
    auto* body = carNode ? dynamic_cast<Sprite*>(carNode->getChildByTag(CarNodeTag::kBody)) : nullptr;
    if (!drawnAsItIs(body)) return;
    const bool anyOpened = opened.size.width > 0 && opened.size.height > 0;
    auto add = [&rects](float x0, float y0, float x1, float y1) {
        if (x1 - x0 >= 4 && y1 - y0 >= 4) rects.emplace_back(x0, y0, x1 - x0, y1 - y0);
    };
    // `origin`: the picture's lower-left corner in the cover's points (which are the car node's).
    auto addPicture = [&](const Sprite* picture, Vec2 origin) {
        const Size size = picture->getContentSize();
        for (const Rect& t : picture->getTexture()->opaqueRects()) {
            // The picture's rectangles run from its top.
            const float x0 = origin.x + t.minX() + 1, x1 = origin.x + t.maxX() - 1;
            const float y0 = origin.y + size.height - t.maxY() + 1, y1 = origin.y + size.height - t.minY() - 1;
            const float k0 = opened.minX(), k1 = opened.maxX(), l0 = opened.minY(), l1 = opened.maxY();
            if (!anyOpened || k0 >= x1 || k1 <= x0 || l0 >= y1 || l1 <= y0) {
                add(x0, y0, x1, y1);
                continue;
            }
            add(x0, y0, x1, std::min(y1, l0));
            add(x0, std::max(y0, l1), x1, y1);
            add(x0, std::max(y0, l0), std::min(x1, k0), std::min(y1, l1));
            add(std::max(x0, k1), std::max(y0, l0), x1, std::min(y1, l1));
        }
    };
    auto cornerOf = [](const Sprite* s, Vec2 parentOrigin) {
        const Size size = s->getContentSize();
        return parentOrigin + s->getPosition() - Vec2(s->getAnchorPoint().x * size.width, s->getAnchorPoint().y * size.height);
    };
    const Vec2 bodyOrigin = cornerOf(body, Vec2(0, 0));
    addPicture(body, bodyOrigin);
    // The silhouette under the body (the mask and the second under-picture are alike: the same
    // rectangles twice would only cost cutting time).
    const Sprite* last = body;
    for (int tag : {CarNodeTag::kMaskPicture, CarNodeTag::kUnderPicture}) {
        auto* under = dynamic_cast<Sprite*>(body->getChildByTag(tag));
        if (!drawnAsItIs(under)) continue;
        const Vec2 origin = cornerOf(under, bodyOrigin);
        if (under->getTexture()->opaqueRects() == last->getTexture()->opaqueRects() &&
            origin == cornerOf(last, last == body ? Vec2(0, 0) : bodyOrigin))
            continue;
        addPicture(under, origin);
        last = under;
    }
}

void tellCoverWhereOpaque(Node* carNode, RenderTexture* cover) {
    if (!cover) return;
    static std::vector<Rect> rects;  // the GL thread's alone
    opaqueRectsOf(carNode, cover->getChangedRect(), rects);
    cover->setOpaqueRects(rects);
}
}  // namespace

const std::vector<Rect>& carOpaqueRects(Node* carNode) {
    static std::vector<Rect> rects;  // the GL thread's alone
    opaqueRectsOf(carNode, Rect(), rects);
    return rects;
}

void composeCarCover(const CarParts& car, RenderTexture* over, const Rect& region) {
    if (!car.cover) return;
    unlimitUnderCover(car.node);
    if (region.size.width > 0 && region.size.height > 0) car.cover->beginWithClear(0, 0, 0, 0, region);
    else car.cover->beginWithClear(0, 0, 0, 0);
    if (car.body) car.body->visit();
    if (car.dirtA) car.dirtA->visit();
    if (car.dirtB) car.dirtB->visit();
    if (over) over->visit();
    car.cover->end();
    car.cover->resetChangedRect();
    tellCoverWhereOpaque(car.node, car.cover);
}

void limitUnderCover(Node* carNode) {
    if (!carNode) return;
    auto* cover = dynamic_cast<RenderTexture*>(carNode->getChildByTag(CarNodeTag::kCover));
    if (!cover || !cover->isVisible()) {
        unlimitUnderCover(carNode);
        return;
    }
    tellCoverWhereOpaque(carNode, cover);
    // The cover's points are the car node's points.
    const Rect opened = cover->getChangedRect();
    const bool none = opened.size.width <= 0 || opened.size.height <= 0;
    for (int tag : kUnderCover) {
        Node* under = carNode->getChildByTag(tag);
        if (!under) continue;
        if (none) {
            under->setVisitClip(Rect());
            continue;
        }
        const Rect local = under->parentToNodeTransform().apply(opened);
        // A point more on each side: linear sampling reaches a little past the changed pixels.
        under->setVisitClip(Rect(local.minX() - 1, local.minY() - 1, local.size.width + 2, local.size.height + 2));
    }
}

void unlimitUnderCover(Node* carNode) {
    if (!carNode) return;
    for (int tag : kUnderCover)
        if (Node* under = carNode->getChildByTag(tag)) under->clearVisitClip();
}
