/*
 * Draws a sagging curve as stretched strips with round joints over their ends. init makes every
 * sprite once; visit() works out where the followed point is now, and layOut() only moves, turns
 * and scales what is there. m_laidEnd ties them together: layOut() stores it, pointAt() takes it
 * as the end of the curve, and visit() compares the new end with it.
 */
#include "game/support/SHHose.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {
Vec2 bezier(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float t) {
    const float u = 1 - t;
    return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}
}  // namespace

SHHose* SHHose::create(const Look& look, Vec2 from, Node* follow, Vec2 end) {
    auto* hose = new SHHose();
    if (!hose->init(look, from, follow, end)) {
        hose->release();
        return nullptr;
    }
    hose->autorelease();
    return hose;
}

bool SHHose::init(const Look& look, Vec2 from, Node* follow, Vec2 end) {
    // At least one piece is needed because layOut() divides by the count.
    if (!Node::init() || !follow || look.pieces < 1) return false;
    Texture2D* dot = TextureCache::instance().addImage(look.dotFile);
    if (!dot) {
        logOnce(std::string("hose:") + look.dotFile, "hose: missing picture %s, no hose is drawn", look.dotFile);
        return false;
    }
    m_look = look;
    m_from = from;
    m_follow = follow;
    m_endInFollow = end;
    const Size s = dot->getContentSize();
    // A one-point column through the disc's middle: stretched, a straight piece with soft sides.
    const Rect column(s.width / 2 - 0.5f, 0, 1, s.height);
    // The pass is also the z order, so the whole outline lies under the whole core and no strip's
    // edge cuts across its neighbour.
    for (int pass = 0; pass < 2; ++pass) {
        const Color3B colour = pass == 0 ? look.outline : look.core;
        for (int i = 0; i < look.pieces; ++i) {
            Sprite* piece = Sprite::createWithTexture(dot, column);
            piece->setAnchorPoint(Vec2(0, 0.5f));
            piece->setColor(colour);
            addChild(piece, pass);
            m_pieces[pass].push_back(piece);
        }
        for (int i = 0; i <= look.pieces; ++i) {
            Sprite* joint = Sprite::createWithTexture(dot);
            joint->setColor(colour);
            addChild(joint, pass);
            m_joints[pass].push_back(joint);
        }
    }
    return true;
}

Vec2 SHHose::pointAt(float t) const {
    const Vec2 a = m_from, d = m_laidEnd;
    // Both ends hang down: the hose leaves the pump and the handle downwards and sags between.
    const float drop = m_look.sag + 0.12f * std::fabs(d.x - a.x);
    // From (100, 200) to (200, 150) with a sag of 40, drop is 40 + 12 = 52 and both control points
    // lie at y = 98. The curve is only pulled towards them: its middle is at about y = 117.
    const Vec2 b(a.x + (d.x - a.x) * 0.25f, std::min(a.y, d.y) - drop);
    const Vec2 c(d.x, std::min(a.y, d.y) - drop);
    return bezier(a, b, c, d, t);
}

void SHHose::layOut(Vec2 end) {
    // Stored before the points are computed, since pointAt() reads it.
    m_laidEnd = end;
    m_laid = true;
    const int n = m_look.pieces;
    std::vector<Vec2> points(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) points[std::size_t(i)] = pointAt(float(i) / float(n));
    for (int pass = 0; pass < 2; ++pass) {
        const float thickness = m_look.width + (pass == 0 ? 2 * m_look.edge : 0);
        for (int i = 0; i <= n; ++i) {
            Sprite* joint = m_joints[pass][std::size_t(i)];
            joint->setPosition(points[std::size_t(i)]);
            joint->setScale(thickness / joint->getContentSize().width);
        }
        for (int i = 0; i < n; ++i) {
            Sprite* piece = m_pieces[pass][std::size_t(i)];
            const Vec2 p = points[std::size_t(i)], q = points[std::size_t(i) + 1];
            const Vec2 d = q - p;
            piece->setPosition(p);
            // Engine rotations turn clockwise.
            piece->setRotation(-std::atan2(d.y, d.x) * 180.0f / float(M_PI));
            // The strip starts at p by its left-middle anchor, so stretching it to the distance
            // between the points makes it end at q.
            piece->setScaleX(std::hypot(d.x, d.y) / piece->getContentSize().width);
            piece->setScaleY(thickness / piece->getContentSize().height);
        }
    }
}

void SHHose::visit() {
    Node* parent = getParent();
    // m_follow holds a reference, so a removed node still exists; its lack of a parent is what
    // shows it has left.
    if (!m_follow || !parent || !m_follow->getParent()) return;  // the nozzle has gone: no hose
    // Where the end is now, in this node's space: laid out again only when it has moved.
    const Vec2 end = convertToNodeSpace(m_follow->convertToWorldSpace(m_endInFollow));
    // m_laid forces the first layout even when the end happens to equal the initial m_laidEnd.
    if (!m_laid || end.distance(m_laidEnd) > 0.01f) layOut(end);
    Node::visit();
}
