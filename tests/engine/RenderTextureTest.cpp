/*
 * Draws small one-colour pictures into render textures and reads single pixels back to check
 * placement, blending, partial display, saving, batching, and recovery after lost GL textures or a
 * new density. Most tests build a sprite with square() or solid(), visit it between begin and end
 * on a render texture, and call pixelAt only after end(). Positions are given in points while
 * pixelAt takes pixels, so tests with a scale other than 1 multiply first. The texture cache, file
 * paths, renderer counters and density are shared through singletons or static calls, so counters
 * are compared as differences. In the loss tests, whatever should survive has to be saved or kept
 * before the GL textures are deleted.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "EngineTest.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

class RenderTextureTest : public testsupport::EngineTest {
protected:
    // A w × h picture of one colour, straight alpha.
    static Texture2D* solid(const std::string& key, int w, int h, Color4B c) {
        // Widening before multiplying keeps the whole product in size_t; a 10x10 picture gives 400
        // bytes, four for each pixel.
        std::vector<uint8_t> px(std::size_t(w) * h * 4);
        for (std::size_t i = 0; i < px.size(); i += 4) {
            px[i] = c.r; px[i + 1] = c.g; px[i + 2] = c.b; px[i + 3] = c.a;
        }
        Image image;
        image.initWithRawData(w, h, px);
        // The key names the picture in the shared cache. Within one test, a key is used again only
        // with the same size and colour, so it does not matter whether the cache hands back an
        // earlier texture.
        return TextureCache::instance().addImage(&image, key);
    }
    static Sprite* square(const std::string& key, int size, Color4B c, Vec2 centre) {
        Sprite* s = Sprite::createWithTexture(solid(key, size, size, c));
        // The position is the middle of the square: size 10 at (20, 30) covers x 15..25 and y
        // 25..35, and the expected pixels in the tests are worked out from that.
        s->setPosition(centre);
        return s;
    }
};

TEST_F(RenderTextureTest, PointsOfTheParentSpaceLandOnTheSamePixels) {
    RenderTexture* rt = RenderTexture::create(100, 80);
    Sprite* s = square("red", 10, Color4B{255, 0, 0, 255}, Vec2(20, 30));
    rt->beginWithClear(0, 0, 0, 0);
    s->visit();
    rt->end();
    EXPECT_EQ(pixelAt(rt, 20, 30), (std::vector<int>{255, 0, 0, 255}));
    // The next three probes sit close to the edges: (16, 26) is just inside the lower left corner,
    // 26 is just past the right edge at 25, and 14 is just short of the left edge at 15. A shift
    // of two pixels would fail one of them.
    EXPECT_EQ(pixelAt(rt, 16, 26)[3], 255);
    EXPECT_EQ(pixelAt(rt, 26, 36)[3], 0) << "outside the 10x10 square around (20, 30)";
    EXPECT_EQ(pixelAt(rt, 14, 30)[3], 0);
}

TEST_F(RenderTextureTest, EraserClearsAndMaskKeepsOnlyUnderOpaquePixels) {
    RenderTexture* rt = RenderTexture::create(64, 64);
    Sprite* eraser = square("eraser", 8, Color4B{255, 255, 255, 255}, Vec2(10, 10));
    eraser->setBlendFunc(BlendFunc::erase());
    // The mask: opaque on its right half, transparent on its left half.
    std::vector<uint8_t> px(20 * 20 * 4, 255);
    // Byte (y * 20 + x) * 4 + 3 is the alpha of pixel (x, y); for x = 9, y = 1 that is byte 119.
    // The colour bytes stay 255, so the two halves differ in alpha alone.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) px[(y * 20 + x) * 4 + 3] = 0;
    Image maskImage;
    maskImage.initWithRawData(20, 20, px);
    Sprite* mask = Sprite::createWithTexture(TextureCache::instance().addImage(&maskImage, "mask"));
    mask->setPosition(40, 40);  // covers x 30..50
    mask->setBlendFunc(BlendFunc::mask());
    // Starting from opaque blue makes a kept pixel tell itself apart from a removed one. The
    // eraser covers 6..14 and the mask 30..50, so they never touch and each result has one cause.
    rt->beginWithClear(0, 0, 1, 1);
    eraser->visit();
    mask->visit();
    rt->end();
    EXPECT_EQ(pixelAt(rt, 45, 40), (std::vector<int>{0, 0, 255, 255})) << "under opaque mask pixels: kept";
    EXPECT_EQ(pixelAt(rt, 35, 40)[3], 0) << "under transparent mask pixels: removed";
    EXPECT_EQ(pixelAt(rt, 10, 10)[3], 0) << "under the eraser: removed";

    // The same eraser on a second texture shows that it removes only what its own square covers:
    // (30, 30) keeps its green.
    RenderTexture* paint = RenderTexture::create(64, 64);
    paint->beginWithClear(0, 1, 0, 1);
    eraser->visit();
    paint->end();
    EXPECT_EQ(pixelAt(paint, 10, 10)[3], 0);
    EXPECT_EQ(pixelAt(paint, 30, 30), (std::vector<int>{0, 255, 0, 255}));
}

TEST_F(RenderTextureTest, ShownOnScreenItCoversMinusHalfToHalfAroundItsPosition) {
    RenderTexture* rt = RenderTexture::create(40, 20);
    rt->clear(1, 1, 1, 1);
    rt->setPosition(100, 100);
    RenderTexture* frame = RenderTexture::create(200, 200);
    frame->beginWithClear(0, 0, 0, 0);
    rt->visit();
    frame->end();
    // The 40x20 picture centred on (100, 100) spans x 80..120 and y 90..110. The first two probes
    // lie just inside opposite corners, the last two just past the left and top edges.
    EXPECT_EQ(pixelAt(frame, 81, 91)[3], 255);
    EXPECT_EQ(pixelAt(frame, 118, 108)[3], 255);
    EXPECT_EQ(pixelAt(frame, 78, 100)[3], 0);
    EXPECT_EQ(pixelAt(frame, 100, 112)[3], 0);
}

// An owner that knows where its picture can hold pixels shows only those parts, in place, and
// fills only their pixels; without parts the picture shows whole again.
TEST_F(RenderTextureTest, ShownPartsAreAllThatIsDrawnOfThePicture) {
    // A fixed scale of 1 makes one point one pixel, so the fill counts below can be compared with
    // sizes in points.
    RenderTexture* rt = RenderTexture::create(40, 20, 1);
    rt->clear(1, 1, 1, 1);
    rt->setPosition(100, 100);  // covers 80..120 x 90..110
    RenderTexture* frame = RenderTexture::create(200, 200, 1);
    auto show = [&] {
        frame->beginWithClear(0, 0, 0, 0);
        // The counter runs on through the frame. Reading it after the clear and again after end()
        // leaves just what showing the picture added.
        const double before = Renderer::instance().thisFrameStats().pixelsFilled;
        rt->visit();
        frame->end();
        return Renderer::instance().thisFrameStats().pixelsFilled - before;
    };
    // The left quarter and a band along the top right (the picture's points, from its bottom).
    rt->setShownParts({Rect(0, 0, 10, 20), Rect(24, 12, 16, 8)});
    // On the frame the parts land at x 80..90, y 90..110 and at x 104..120, y 102..110, which
    // places the four probes below.
    const double filled = show();
    EXPECT_EQ(pixelAt(frame, 85, 95)[3], 255);
    EXPECT_EQ(pixelAt(frame, 110, 106)[3], 255);
    EXPECT_EQ(pixelAt(frame, 100, 100)[3], 0) << "between the parts";
    EXPECT_EQ(pixelAt(frame, 110, 95)[3], 0) << "under the top band";
    EXPECT_GT(filled, 0);
    // The parts hold 200 + 128 = 328 pixels; 8 more are allowed for edges, still far below the 800
    // of the whole picture.
    EXPECT_LE(filled, 10 * 20 + 16 * 8 + 8);
    rt->setShownParts({});
    EXPECT_GE(show(), 40 * 20);
    EXPECT_EQ(pixelAt(frame, 100, 100)[3], 255);
}

TEST_F(RenderTextureTest, SavedPngHasNoAlphaWhenAskedAndKeepsTheTopRowOnTop) {
    std::string dir = ::testing::TempDir();
    FileUtils::instance().setWritablePath(dir);
    RenderTexture* rt = RenderTexture::create(16, 16);
    Sprite* top = square("top", 16, Color4B{0, 0, 255, 255}, Vec2(8, 20));  // covers y 12..16
    rt->beginWithClear(0.5f, 0, 0, 0.5f);  // premultiplied half-transparent red
    top->visit();
    rt->end();
    ASSERT_TRUE(rt->saveToFile("rt_test.png", false));
    Image image;
    // The name is appended with no separator, so the writable path has to come back ending in one.
    ASSERT_TRUE(image.initWithFile(FileUtils::instance().getWritablePath() + "rt_test.png"));
    EXPECT_EQ(image.getWidth(), 16);
    // Image row 0 is the top of the picture, while y in the render texture grows upwards. The blue
    // at y 12..16 must therefore come out in rows 0..3, and row 15 shows the red clear.
    EXPECT_EQ(image.pixel(0, 0)[2], 255) << "blue band at the top";
    EXPECT_EQ(image.pixel(0, 15)[3], 255) << "written without alpha: opaque";
    // Premultiplied red of 0.5 is already its colour over black, about 128. Dividing by alpha
    // before writing would give 255 instead.
    EXPECT_NEAR(image.pixel(0, 15)[0], 128, 1) << "half-transparent red composed over black";
}

TEST_F(RenderTextureTest, ContextLossRestoresTexturesAndRenderTexturePixels) {
    Texture2D* tex = solid("green", 4, 4, Color4B{0, 255, 0, 255});
    Sprite* sprite = Sprite::createWithTexture(tex);
    sprite->setPosition(30, 30);
    // The sprite has no parent to hold it, so this reference keeps it until the release at the end
    // of the test.
    sprite->retain();
    RenderTexture* rt = RenderTexture::create(64, 64);
    rt->beginWithClear(0, 0, 0, 0);
    square("paint", 6, Color4B{255, 0, 0, 255}, Vec2(10, 10))->visit();
    rt->end();

    // The snapshot has to be taken while the GL textures still exist, since the reload below has
    // to bring back painted pixels that no file or image holds.
    saveGLResourcesBeforeContextLoss();
    ASSERT_TRUE(testsupport::ensureSurface());
    // Drop every GL object as a lost context would, then rebuild.
    for (Texture2D* t : Texture2D::allTextures()) glDeleteTextures(1, std::vector<GLuint>{t->getName()}.data());
    reloadGLResources();

    EXPECT_EQ(pixelAt(rt, 10, 10), (std::vector<int>{255, 0, 0, 255})) << "painted pixels come back";
    RenderTexture* check = RenderTexture::create(64, 64);
    check->beginWithClear(0, 0, 0, 0);
    sprite->visit();
    check->end();
    EXPECT_EQ(pixelAt(check, 30, 30), (std::vector<int>{0, 255, 0, 255})) << "picture textures come back";
    sprite->release();
}

// A window of another density: the picture is made again at the new pixels with what it held,
// in the same texture and sprite objects; one made at a fixed scale keeps its pixels.
TEST_F(RenderTextureTest, ANewDensityRemakesThePictureAtItsPixelsWithWhatItHeld) {
    RenderTexture* follows = RenderTexture::create(40, 30);
    // The third argument fixes the scale at 2, so this one stays 80 pixels wide whatever density
    // is set; the one above takes its scale from the density.
    RenderTexture* fixed = RenderTexture::create(40, 30, 2);
    for (RenderTexture* rt : {follows, fixed}) {
        rt->beginWithClear(0, 0, 0, 0);
        square("paint", 10, Color4B{255, 0, 0, 255}, Vec2(12, 12))->visit();
        rt->end();
    }
    Texture2D* texture = follows->getTexture();
    Sprite* shown = follows->getSprite();
    // Each step starts from the result of the one before, so the picture is shrunk and enlarged in
    // turn and must survive all three.
    for (int density : {3, 1, 2}) {
        SCOPED_TRACE(density);
        RenderTexture::followDensity(density);
        ASSERT_EQ(follows->getPixelsWide(), 40 * density);
        ASSERT_EQ(follows->getPixelsHigh(), 30 * density);
        EXPECT_EQ(fixed->getPixelsWide(), 80);
        EXPECT_EQ(follows->getTexture(), texture);
        EXPECT_EQ(follows->getSprite(), shown);
        EXPECT_FLOAT_EQ(texture->getContentSize().width, 40);
        // Inside the square, outside it, at the same points.
        for (RenderTexture* rt : {follows, fixed}) {
            // Points become pixels by each texture's own scale: at density 3 the point (12, 12) is
            // read at (36, 36) in one and at (24, 24) in the other.
            const int s = int(rt->getPixelScale());
            EXPECT_EQ(pixelAt(rt, 12 * s, 12 * s), (std::vector<int>{255, 0, 0, 255}));
            EXPECT_EQ(pixelAt(rt, 30 * s, 25 * s)[3], 0);
        }
        // Drawing goes on at the new pixels.
        follows->begin();
        square("dot", 2, Color4B{0, 0, 255, 255}, Vec2(30, 5))->visit();
        follows->end();
        EXPECT_EQ(pixelAt(follows, 30 * density, 5 * density), (std::vector<int>{0, 0, 255, 255}));
    }
}

// A browser may lose the context with no warning to snapshot first: what was kept as the pixels
// changed comes back, at the texture's density, and what changed after the last keep does not.
TEST_F(RenderTextureTest, ContextLostWithoutWarningRestoresTheKeptPixels) {
    for (const float density : {1.0f, 2.0f}) {
        SCOPED_TRACE(density);
        RenderTexture* rt = RenderTexture::create(64, 64, density);
        RenderTexture* untouched = RenderTexture::create(8, 8, density);
        rt->beginWithClear(0, 0, 1, 1);  // blue all over
        rt->end();
        RenderTexture::keepChangedPixels();
        // A plain begin() leaves the blue in place; clearing here would change the whole texture
        // and not just the square.
        rt->begin();
        square("kept", 6, Color4B{255, 0, 0, 255}, Vec2(10, 10))->visit();
        rt->end();
        RenderTexture::keepChangedPixels();  // only the red square's rectangle is read again
        rt->begin();
        square("late", 6, Color4B{0, 255, 0, 255}, Vec2(40, 40))->visit();
        rt->end();

        ASSERT_TRUE(testsupport::ensureSurface());
        // No snapshot is taken beforehand, so only the kept copies can fill the textures again.
        // The one-element vector lives until the call returns, which is long enough for the
        // pointer GL reads.
        for (Texture2D* t : Texture2D::allTextures()) glDeleteTextures(1, std::vector<GLuint>{t->getName()}.data());
        reloadGLResources();

        // pixelAt takes the texture's pixels; the squares are placed in points.
        const auto at = [&](RenderTexture* t, int x, int y) { return pixelAt(t, int(x * density), int(y * density)); };
        EXPECT_EQ(at(rt, 10, 10), (std::vector<int>{255, 0, 0, 255})) << "the kept stroke";
        EXPECT_EQ(at(rt, 60, 60), (std::vector<int>{0, 0, 255, 255})) << "the kept fill around it";
        EXPECT_EQ(at(rt, 40, 40), (std::vector<int>{0, 0, 255, 255})) << "what came after the last keep is gone";
        EXPECT_EQ(at(untouched, 4, 4), (std::vector<int>{0, 0, 0, 0})) << "a texture never drawn stays blank";
    }
    // Kept, then made again for a window of another density: the copy follows the new pixels.
    RenderTexture* follows = RenderTexture::create(32, 32);
    follows->beginWithClear(0, 0, 0, 0);
    square("kept", 6, Color4B{255, 0, 0, 255}, Vec2(10, 10))->visit();
    follows->end();
    RenderTexture::keepChangedPixels();
    RenderTexture::followDensity(2);
    RenderTexture::keepChangedPixels();
    for (Texture2D* t : Texture2D::allTextures()) glDeleteTextures(1, std::vector<GLuint>{t->getName()}.data());
    reloadGLResources();
    // Pixel (20, 20) is point (10, 10) at density 2. The square spans 7..13 points, so a copy put
    // back at one pixel a point would miss it.
    EXPECT_EQ(pixelAt(follows, 20, 20), (std::vector<int>{255, 0, 0, 255})) << "the kept stroke at the new density";
    // Density is set by a static call and outlasts this texture, so it is put to 1 before the test
    // ends.
    RenderTexture::followDensity(1);
}

TEST_F(RenderTextureTest, BadPicturesAreLoggedOnceAndGiveNull) {
    std::string dir = ::testing::TempDir();
    std::string truncated = dir + "/truncated.png";
    {
        Image image;
        image.initWithRawData(8, 8, std::vector<uint8_t>(256, 200));
        std::vector<uint8_t> bytes = image.encodePng(true);
        FILE* f = std::fopen(truncated.c_str(), "wb");
        // Half of a valid PNG starts with the right signature and then runs out, so it fails later
        // in decoding than the garbage file, which has no signature at all.
        std::fwrite(bytes.data(), 1, bytes.size() / 2, f);
        std::fclose(f);
        FILE* g = std::fopen((dir + "/garbage.png").c_str(), "wb");
        std::fputs("not a picture at all", g);
        std::fclose(g);
    }
    FileUtils::instance().setSearchPaths({dir});
    for (const char* name : {"missing.png", "truncated.png", "garbage.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Sprite::create(name), nullptr);
        // The second request must fail again without adding a line, which is why the count below
        // is 1 after two calls.
        EXPECT_EQ(Sprite::create(name), nullptr);
        EXPECT_EQ(logCount(name), 1);
    }
}

TEST_F(RenderTextureTest, SpritesSharingATextureBatchIntoOneDrawCall) {
    Texture2D* tex = solid("batch", 4, 4, Color4B{255, 255, 255, 255});
    RenderTexture* rt = RenderTexture::create(64, 64);
    rt->beginWithClear(0, 0, 0, 0);
    unsigned before = Renderer::instance().drawCallsThisFrame();
    for (int i = 0; i < 50; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setPosition(float(i), float(i));
        s->setRotation(float(i * 7));
        s->visit();
    }
    rt->end();
    // Fifty sprites with different positions and rotations add one draw call, so a change of
    // transform alone must not split a batch. The count is taken after end(), once the drawing
    // into the texture is finished.
    EXPECT_EQ(Renderer::instance().drawCallsThisFrame() - before, 1u);
}

}  // namespace
