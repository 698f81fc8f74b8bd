/*
 * Lays out nine letter sprites in a row or along an arc and gives each one an endless pop action.
 * createPortalButton puts such a node in the middle of a button and gives the button its own
 * one-time entrance. Radius and delay are read only while initSprite builds the letters, so
 * setting them later changes no letter already made.
 */
#include "game/support/SHPlunkoSprite.h"

#include <cmath>
#include <numbers>
#include <string>

#include "engine/action/Actions.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Scale9Sprite.h"

using namespace engine;

namespace {
// Neighbouring letters overlap by a fifth of their width.
constexpr float kLetterStep = 0.8f;
constexpr float kPopScale = 2.0f;
constexpr float kPopHalf = 0.1f;
constexpr float kLetterGap = 0.1f;
}  // namespace

SHPlunkoSprite* SHPlunkoSprite::create(float offsetAlpha, float radius, float animStartDelay) {
    SHPlunkoSprite* sprite = makeAutoreleased<SHPlunkoSprite>();
    if (!sprite) return nullptr;
    // The setters must run before initSprite, which reads the radius and the delay.
    sprite->setAnimStartDelay(animStartDelay);
    sprite->setOffsetAlpha(offsetAlpha);
    sprite->setRadius(radius);
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    sprite->initSprite();
    return sprite;
}

void SHPlunkoSprite::initSprite() {
    std::array<float, kLetterCount> w{};
    float arcLength = 0;
    for (int i = 1; i <= kLetterCount; ++i) {
        Sprite* letter = Sprite::create("plunko/" + std::to_string(i) + ".png");
        // A missing picture is stored as null and keeps width 0, so it takes no room in the
        // layout, but its turn in the pop timing stays.
        m_pLetters[i - 1] = letter;
        if (!letter) continue;
        letter->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Scale 0 hides the letter until its first pop; later cycles start from scale 1.
        letter->setScale(0);
        addChild(letter);
        w[i - 1] = letter->getContentSize().width;
        arcLength += kLetterStep * w[i - 1];
    }

    const float r = m_fRadius;
    float along = 0;  // straight row: the sum of the earlier letters' steps
    float angle = 0;  // arc: E_j, the angle walked from the arc's left end
    const float span = r != 0 ? arcLength / r : 0;
    for (int j = 0; j < kLetterCount; ++j) {
        Sprite* letter = m_pLetters[j];
        // Radius 0 would divide by zero below, so it means a straight row. With letters 50 wide,
        // arcLength is 360 and the centres start at -155 and advance by 40.
        if (r == 0) {
            if (letter) letter->setPosition(-arcLength / 2 + along + w[j] / 2, 0);
            along += kLetterStep * w[j];
        } else {
            // Angles are arc length over radius. With r = 100 and letters 50 wide, the first
            // centre is 0.25 rad from the left end and each later one 0.4 rad further.
            angle += j == 0 ? w[0] * 0.5f / r : (w[j - 1] * 0.5f + w[j] * 0.5f) * kLetterStep / r;
            const float theta = std::numbers::pi_v<float> / 2 + span / 2 - angle;
            if (letter) {
                letter->setPosition(r * std::cos(theta), r * std::sin(theta));
                // A letter at the top of the arc (theta = pi/2) stays upright; the others turn by
                // their angle away from it, in degrees.
                letter->setRotation((std::numbers::pi_v<float> / 2 - theta) * 180 / std::numbers::pi_v<float>);
            }
        }
    }

    // Every letter's cycle lasts the same (delay + 1.1 s); only where its pop sits inside it
    // moves, so the wave keeps its shape for ever.
    for (int j = 0; j < kLetterCount; ++j) {
        if (!m_pLetters[j]) continue;
        // With a delay of 1.4, letter 3 waits 1.7 s, pops for 0.2 s and waits 0.6 s, 2.5 s in all;
        // letter 8 waits 2.2 s before and 0.1 s after.
        const float before = m_fAnimStartDelay + kLetterGap * j;
        const float after = m_fAnimStartDelay + 0.9f - before;
        m_pLetters[j]->runAction(RepeatForever::create(
            Sequence::create(DelayTime::create(before), ScaleTo::create(kPopHalf, kPopScale),
                             ScaleTo::create(kPopHalf, 1.0f), DelayTime::create(after))));
    }
}

ControlButton* SHPlunkoSprite::createPortalButton(std::function<void()> onTap) {
    Scale9Sprite* face = Scale9Sprite::create("ui_start.png");
    ControlButton* button = face ? ControlButton::create(face) : ControlButton::create();
    if (!button) return nullptr;
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (Scale9Sprite* pressed = Scale9Sprite::create("ui_start1.png"))
        button->setBackgroundSpriteForState(pressed, Control::State::Highlighted);
    const Size faceSize = face ? face->getPreferredSize() : Size();
    button->setPreferredSize(faceSize);
    button->setZoomOnTouchDown(false);
    button->addTargetWithActionForControlEvents([tap = std::move(onTap)](Ref*, ControlEvent) { if (tap) tap(); },
                                                ControlEvent::TouchUpInside);

    // The 1.4 s delay matches the button's entrance below (1.0 + 0.2 + 0.2), so the first letter
    // pops as the button settles. Without a face picture the width is 0 and the letters form a
    // straight row.
    SHPlunkoSprite* letters = create(0, 0.4f * faceSize.width, 1.4f);
    const Size size = button->getContentSize();
    letters->setPosition(size.width / 2, size.height / 2);
    button->addChild(letters, 1);

    button->setScale(0);
    button->runAction(Sequence::create(DelayTime::create(1.0f), ScaleTo::create(0.2f, 1.0f),
                                       ScaleTo::create(0.2f, 0.8f), DelayTime::create(0.5f)));
    return button;
}
