// A tint darkens what a subtree draws to the window exactly as a black layer over it would,
// and never what is drawn into a render texture; dimmers and the fade to black use it instead
// of a window-full of blended dark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "RampPictures.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Tint.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"

using namespace engine;

namespace {

// window() reads exactly this rectangle, and the fill checks use its area: 480 x 320 = 153600
// pixels for one layer over the whole window.
constexpr int kW = 480, kH = 320;

using testsupport::picture;
using testsupport::ramp;

// Draws its child into a picture each visit (as a station's paint layer is filled), then shows it.
class FillsAPicture : public Node {
public:
    static FillsAPicture* create() { return makeAutoreleased<FillsAPicture>(); }
    bool init() override {
        m_picture = RenderTexture::create(100, 60);
        m_inside = picture("inside", Color4B{40, 200, 120, 255}, Vec2(50, 30), 100, 60);
        // Either part missing makes init fail, so draw() can use both without checking them.
        if (!m_picture || !m_inside) return false;
        m_picture->setPosition(300, 220);
        // Only the picture becomes a child and shows on the window. The inner sprite stays outside
        // the tree and is visited by hand in draw(), so it reaches the window only through the
        // picture.
        addChild(m_picture.get());
        return true;
    }
    // Inside the visit, so under this node's tint.
    void draw() override {
        // Clearing on each visit means the pixels read by a test come from the latest frame and
        // not from an earlier one.
        m_picture->beginWithClear(0, 0, 0, 0);
        m_inside->visit();
        m_picture->end();
    }
    RefPtr<RenderTexture> m_picture;
    // As the sprite is never added to a parent, this reference is what keeps it alive between
    // frames.
    RefPtr<Sprite> m_inside;
};

class TintTest : public testsupport::EngineTest {
protected:
    std::vector<uint8_t> window() { return Renderer::instance().readPixels(0, 0, kW, kH); }
    // Counts the latest frame alone, so it has to be read before another frame is run.
    double filled() const { return Renderer::instance().thisFrameStats().pixelsFilled; }

    // The largest difference in a colour channel between two window pictures.
    static int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int most = 0;
        // Every fourth byte is alpha and is left out, because a tint and a black layer are only
        // meant to agree in colour.
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (i % 4 != 3) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        return most;
    }
    // Colour channels that differ by more than one level.
    static int channelsApart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int n = 0;
        // Each comparison adds 0 or 1: 100 against 102 is counted, 100 against 101 is not.
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += i % 4 != 3 && std::abs(int(a[i]) - int(b[i])) > 1;
        return n;
    }
    // The brightest colour channel of a window picture.
    static int brightest(const std::vector<uint8_t>& px) {
        // Zero means that the whole window is black, which is how the fade test finds its dark
        // frame.
        int most = 0;
        for (std::size_t i = 0; i < px.size(); ++i)
            if (i % 4 != 3) most = std::max(most, int(px[i]));
        return most;
    }
    // A busy backdrop: an opaque picture over the window and a blended one on it.
    static Node* backdrop() {
        Node* n = Node::create();
        Sprite* ground = picture("ground", Color4B{230, 180, 90, 255}, Vec2(kW / 2, kH / 2), kW, kH);
        // Without blending the ground replaces what is under it, while the cloud mixes with the
        // ground, so both kinds of drawing lie beneath whatever a test adds.
        ground->setBlendFunc(BlendFunc::disabled());
        n->addChild(ground);
        n->addChild(picture("cloud", Color4B{250, 250, 255, 200}, Vec2(140, 200)));
        return n;
    }
};

// What a test case draws over the backdrop, to be darkened.
struct DrawCase {
    const char* name;
    // A factory and not a node, since every pass builds its own scene and needs a fresh node to
    // put in it.
    std::function<Node*()> make;
};

TEST_F(TintTest, ATintIsTheBlackLayerOverTheSamePixels) {
    const DrawCase cases[] = {
        {"opaque",
         [] {
             Sprite* s = picture("opaque", Color4B{200, 120, 40, 255}, Vec2(240, 160));
             s->setBlendFunc(BlendFunc::disabled());
             return s;
         }},
        {"premultiplied, faded",
         [] {
             Sprite* s = picture("blended", Color4B{90, 60, 250, 180}, Vec2(260, 150));
             s->setOpacity(170);
             s->setColor(Color3B{255, 200, 160});
             return s;
         }},
        {"straight alpha",
         [] {
             Sprite* s = picture("straight", Color4B{250, 30, 30, 160}, Vec2(200, 120));
             s->setBlendFunc({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
             return s;
         }},
        {"additive",
         [] {
             Sprite* s = picture("glow", Color4B{120, 120, 40, 200}, Vec2(250, 170));
             // Adding needs both sides darkened: (s + d) * t is s * t + d * t, so the sprite takes
             // the tint as well as the backdrop.
             s->setBlendFunc(BlendFunc::additive());
             return s;
         }},
        {"multiplying",
         [] {
             Sprite* s = picture("shade", Color4B{160, 220, 200, 255}, Vec2(230, 140));
             // This blend gives s * d, and d is already dark when the sprite is drawn: s * (d * t)
             // equals (s * d) * t. Tinting the sprite too would apply t twice.
             s->setBlendFunc({GL_DST_COLOR, GL_ZERO});
             return s;
         }},
        {"a render texture drawn tinted",
         [] {
             RenderTexture* rt = RenderTexture::create(140, 100);
             // The texture is filled while the case is being made, outside any tinted visit, so
             // the tint can only act when it is shown on the window.
             rt->beginWithClear(0.2f, 0.1f, 0.05f, 0.5f);
             picture("in-rt", Color4B{20, 220, 250, 255}, Vec2(70, 50), 80, 60)->visit();
             rt->end();
             rt->setPosition(250, 150);
             return static_cast<Node*>(rt);
         }},
    };
    for (const DrawCase& c : cases) {
        for (const uint8_t dark : {uint8_t(150), uint8_t(90), uint8_t(254)}) {
            SCOPED_TRACE(std::string(c.name) + " under " + std::to_string(dark));
            std::vector<uint8_t> shown[2];
            double pixels[2] = {};
            // Pass 0 lays a black layer over the nodes and is the reference; pass 1 tints the same
            // nodes with no layer.
            for (int tinted = 0; tinted < 2; ++tinted) {
                Scene* scene = runScene();
                Node* beneath = Node::create();
                beneath->addChild(backdrop());
                beneath->addChild(c.make());
                scene->addChild(beneath);
                if (tinted) {
                    // Black with alpha 150 lets 105/255 of the colour beneath through, so the
                    // matching tint level is 255 - 150 = 105. A channel of 200 ends near 82 either
                    // way.
                    const uint8_t level = uint8_t(255 - dark);
                    beneath->setTint(Color3B{level, level, level});
                } else {
                    scene->addChild(LayerColor::create(Color4B{0, 0, 0, dark}));
                }
                runFrames(1);
                shown[tinted] = window();
                pixels[tinted] = filled();
            }
            // Within a level, but where blended layers pile up: the tinted colour is rounded to
            // eight bits once more before it is blended, so a few channels differ by two.
            EXPECT_LE(largestDifference(shown[0], shown[1]), 2);
            // The bound is 460800 colour channels / 400 = 1152, a quarter of one percent.
            EXPECT_LE(channelsApart(shown[0], shown[1]), kW * kH * 3 / 400);
            EXPECT_NEAR(pixels[0] - pixels[1], double(kW) * kH, 1.0) << "the tint costs no pixels";
        }
    }
}

TEST_F(TintTest, WhatIsDrawnIntoARenderTextureIsNotTinted) {
    Scene* scene = runScene();
    FillsAPicture* fills = FillsAPicture::create();
    scene->addChild(fills);
    runFrames(1);
    // Taken from an untinted frame, this is the reference both for the picture's own pixels and
    // for how they look on the window.
    const std::vector<int> bright = pixelAt(fills->m_picture.get(), 50, 30);
    fills->setTint(Color3B{100, 100, 100});
    runFrames(1);
    EXPECT_EQ(pixelAt(fills->m_picture.get(), 50, 30), bright) << "the picture's own pixels";
    // Shown on the window, it is tinted like any sprite.
    const std::vector<uint8_t> px = window();
    // The picture's centre stands at (300, 220), so this window pixel shows the same spot as (50,
    // 30) inside the picture. Its first byte is (220 * 480 + 300) * 4 = 423600.
    const uint8_t* shown = &px[(std::size_t(220) * kW + 300) * 4];
    EXPECT_NEAR(shown[1], bright[1] * 100 / 255.0, 1.0);
}

TEST_F(TintTest, AtZeroNothingReachesTheWindowButPicturesAreStillFilled) {
    Scene* scene = runScene();
    FillsAPicture* fills = FillsAPicture::create();
    scene->addChild(fills);
    // The tint is set on the parent scene, so it has to reach the filling node by passing down the
    // tree.
    scene->setTint(colors::black);
    runFrames(1);
    EXPECT_GT(pixelAt(fills->m_picture.get(), 50, 30)[3], 100) << "filled while the window is black";
    const std::vector<uint8_t> px = window();
    EXPECT_EQ(brightest(px), 0) << "the clear colour alone";
    // The inner sprite fills 100 x 60 = 6000 pixels of the picture. Showing the picture would add
    // about as many again, so the draw to the window must be skipped and not painted in black.
    EXPECT_NEAR(filled(), 100 * 60, 1.0) << "only the picture's pixels";
}

TEST_F(TintTest, BlendsThatReadTheWindowsColourAreTintedOnlyWhereExact) {
    const struct {
        BlendFunc blend;
        // kNone fits blends whose result only scales the window's colour: that colour is dark
        // already, and so is the result. kInexact marks those where no tint of the source gives
        // the right value. A screen blend of 0.5 on 0.5 gives 0.75, which at half tint should be
        // 0.375; halving both inputs gives 0.4375.
        TintUse use;
    } cases[] = {
        {BlendFunc::premultiplied(), TintUse::kColour}, {BlendFunc::disabled(), TintUse::kColour},
        {BlendFunc::additive(), TintUse::kColour},      {{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, TintUse::kColour},
        {BlendFunc::erase(), TintUse::kNone},           {BlendFunc::mask(), TintUse::kNone},
        {{GL_DST_COLOR, GL_ZERO}, TintUse::kNone},      {{GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA}, TintUse::kNone},
        {{GL_ONE_MINUS_DST_COLOR, GL_ONE}, TintUse::kInexact},  // a screen blend
        {{GL_ONE, GL_SRC_COLOR}, TintUse::kInexact},   {{GL_ZERO, GL_DST_COLOR}, TintUse::kInexact},
    };
    for (const auto& c : cases) EXPECT_EQ(tintUseFor(c.blend), c.use) << c.blend.src << " " << c.blend.dst;
}

// The dimmer's scene: a backdrop, a dimmer, and a panel above it.
struct Dimmed {
    Scene* scene;
    // Handed back so that the test can ask, after some frames, whether the dimmer is tinting or
    // drawing itself.
    LayerColor* dimmer;
};

TEST_F(TintTest, ADimmerDarkensWhatLiesBeneathItAndNotWhatIsAbove) {
    auto build = [this](bool dims, Size dimmerSize, BlendFunc beneathBlend) {
        Scene* scene = runScene();
        Node* station = backdrop();
        Sprite* spark = picture("spark", Color4B{255, 255, 255, 200}, Vec2(330, 90));
        spark->setBlendFunc(beneathBlend);
        station->addChild(spark);
        scene->addChild(station);
        Layer* pop = Layer::create();
        LayerColor* dimmer = LayerColor::create(Color4B{0, 0, 0, 0}, dimmerSize.width, dimmerSize.height);
        dimmer->setDimsBeneath(dims);
        dimmer->setOpacity(150);
        pop->addChild(dimmer);
        // Added after the dimmer in the same layer, the panel is drawn later and must keep its
        // full brightness.
        pop->addChild(picture("panel", Color4B{250, 250, 250, 255}, Vec2(240, 160), 160, 100));
        scene->addChild(pop, 10);
        return Dimmed{scene, dimmer};
    };
    const struct {
        const char* name;
        Size size;
        BlendFunc beneath;
        // Whether the dimmer is expected to work by tinting. Where this is false it has to draw
        // its dark as a layer, and the window must still look the same.
        bool tints;
    } cases[] = {
        {"over the whole window", Size(kW, kH), BlendFunc::premultiplied(), true},
        {"over part of it", Size(kW / 2, kH), BlendFunc::premultiplied(), false},
        {"over a screen blend", Size(kW, kH), {GL_ONE_MINUS_DST_COLOR, GL_ONE}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> shown[2];
        double pixels[2] = {};
        bool tinting = false;
        // The scene is built twice, first with a plain blended layer as the reference and then
        // with dimming switched on.
        for (int dims = 0; dims < 2; ++dims) {
            Dimmed d = build(dims == 1, c.size, c.beneath);
            runFrames(3);  // a dimmer that meets a draw no tint darkens is a layer from then on
            shown[dims] = window();
            pixels[dims] = filled();
            // Asked only after the three frames, when a dimmer that cannot tint has already gone
            // back to being a layer.
            if (dims) tinting = d.dimmer->isTintingBeneath();
        }
        EXPECT_EQ(tinting, c.tints);
        EXPECT_LE(largestDifference(shown[0], shown[1]), 1);
        if (c.tints) {
            EXPECT_NEAR(pixels[0] - pixels[1], double(kW) * kH, 1.0) << "the dark costs no pixels";
        }
    }
}

TEST_F(TintTest, TheFadeToBlackTintsTheSceneAndItsMiddleFrameIsBlack) {
    Scene* first = runScene();
    first->addChild(backdrop());
    runFrames(1);
    // The cost of the first scene by itself. A layer over it would add 153600 pixels, so the bound
    // in the loop leaves no room for one.
    const double oneScene = filled();
    Scene* next = Scene::create();
    FillsAPicture* fills = FillsAPicture::create();
    next->addChild(fills);
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, next));
    bool sawBlack = false, filledWhileBlack = false;
    for (int frame = 0; frame < 40; ++frame) {
        runFrames(1);
        EXPECT_LE(filled(), oneScene + 1) << "frame " << frame << ": no layer over the scene";
        const std::vector<uint8_t> px = window();
        // Only the first black frame is examined. By a later one the arriving scene could have
        // been drawn already, and a filled picture would prove nothing about the first.
        if (brightest(px) == 0 && !sawBlack) {
            sawBlack = true;
            filledWhileBlack = pixelAt(fills->m_picture.get(), 50, 30)[3] > 100;
        }
    }
    EXPECT_TRUE(sawBlack);
    EXPECT_TRUE(filledWhileBlack) << "the arriving scene's pictures are filled in the black frame";
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
    // White is the neutral tint; anything darker left behind would keep the scene dim after the
    // fade.
    EXPECT_EQ(next->getTint(), colors::white);
}

// A draw whose blending reads the window's colour cannot be darkened by a tint: the fade draws
// its layer over the scene again from the next frame on.
TEST_F(TintTest, AFadeOverADrawNoTintDarkensGoesBackToItsLayer) {
    Scene* first = runScene();
    first->addChild(backdrop());
    Sprite* screen = picture("screen", Color4B{200, 200, 200, 255}, Vec2(240, 160));
    screen->setBlendFunc({GL_ONE_MINUS_DST_COLOR, GL_ONE});
    first->addChild(screen);
    runFrames(1);
    // Measured with the screen-blended sprite in place, so the one thing that can raise the count
    // during the fade is its layer.
    const double oneScene = filled();
    Director::getInstance()->replaceScene(TransitionFade::create(1.0f, Scene::create()));
    runFrames(4);
    // One window more than the plain scene shows that the layer is back; a fade still working by
    // tint would stay at oneScene.
    EXPECT_NEAR(filled(), oneScene + double(kW) * kH, 1.0) << "the scene and its dark layer";
    runFrames(60);
    // Falling back to the layer must not keep the fade from finishing: by now the running scene is
    // no longer a transition.
    EXPECT_EQ(dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene()), nullptr);
}

}  // namespace
