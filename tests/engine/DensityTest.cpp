// Pictures, labels and render textures at the screen's density, with every size in points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "EngineTest.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Language.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Each test sets a window with frame() and then loads or creates things, because the density in
// force at that moment decides which pixels they get. Things made earlier keep theirs.
class DensityTest : public testsupport::EngineTest {
protected:
    // The game's view: 480 points wide, as high as the frame's shape makes it.
    static void frame(int w, int h) {
        Director* d = Director::getInstance();
        d->setFrameSize(Size(float(w), float(h)));
        // The design box takes the window's own shape, so NoBorder crops nothing and the scale is
        // simply w / 480: 1920x1080 gives a box of 480x270 at 4 pixels a point.
        d->setDesignResolutionSize(480, 480.0f * float(h) / float(w), ResolutionPolicy::NoBorder);
    }
    void TearDown() override {
        // The director and the texture cache are shared by all tests. Going back to one pixel a
        // point and emptying the cache keeps a dense picture from turning up in the next test.
        frame(480, 320);
        TextureCache::instance().removeAllTextures();
        testsupport::EngineTest::TearDown();
    }
};

TEST_F(DensityTest, TheDensityIsTheWindowsPixelsPerPointRoundedUpToAtMostFour) {
    struct Case {
        int w, h, density;
    };
    // Fractions round up: 1280 / 480 = 2.67 gives 3, and 500 / 480 = 1.04 already gives 2. 2400 /
    // 480 = 5 is held at 4.
    const Case cases[] = {{480, 320, 1}, {480, 270, 1}, {960, 640, 2}, {1440, 960, 3}, {1920, 1280, 4},
                          {1920, 1080, 4}, {1280, 720, 3}, {1000, 667, 3}, {500, 333, 2}, {2400, 1080, 4}};
    for (const Case& c : cases) {
        frame(c.w, c.h);
        EXPECT_EQ(Director::getInstance()->getContentScaleFactor(), c.density) << c.w << "x" << c.h;
        EXPECT_EQ(TextureCache::instance().getDensity(), c.density) << c.w << "x" << c.h;
    }
}

TEST_F(DensityTest, APictureLoadsFromTheDensestSetUpToTheDensityAndReportsItsPointSize) {
    // lz1.png is a 64-point wheel in every set of the pack.
    Texture2D* one = TextureCache::instance().addImage("lz1.png");
    ASSERT_NE(one, nullptr);
    const Size points = one->getContentSize();
    // At density 1 pixels and points are the same number, which makes this size the reference for
    // the denser sets.
    ASSERT_EQ(one->getPixelsWide(), int(points.width));
    for (int d = 2; d <= 4; ++d) {
        SCOPED_TRACE(d);
        frame(480 * d, 320 * d);
        Texture2D* t = TextureCache::instance().addImage("lz1.png");
        ASSERT_NE(t, nullptr);
        // The picture loaded first is still alive here, so the cache must not hand it out for the
        // new density merely because the name matches.
        EXPECT_NE(t, one) << "the denser set is a texture of its own";
        EXPECT_EQ(t->getContentSize(), points);
        EXPECT_EQ(t->getPixelsWide(), int(points.width) * d);
        EXPECT_FLOAT_EQ(t->getContentScale(), float(d));
        // Looking up by the plain name gives the texture of the current density, though others
        // were loaded under that name.
        EXPECT_EQ(TextureCache::instance().textureForKey("lz1.png"), t);
        Sprite* sprite = Sprite::create("lz1.png");
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), points) << "a sprite is as big at every density";
    }
}

TEST_F(DensityTest, APictureWithoutADenserCopyComesAtOnePixelAPoint) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("carcare-density-" + std::to_string(::getpid()));
    fs::create_directories(dir / "2x");
    Image image;
    image.initWithRawData(6, 4, std::vector<uint8_t>(6 * 4 * 4, 255), false);
    ASSERT_TRUE(image.saveToPng((dir / "only1x.png").string(), true));
    ASSERT_TRUE(image.saveToPng((dir / "2x" / "both.png").string(), true));
    ASSERT_TRUE(image.saveToPng((dir / "both.png").string(), true));
    FileUtils::instance().addSearchPath(dir.string());
    // Density 3, for which the directory has no set: the search has to fall back to 2x and then to
    // the plain file.
    frame(1440, 960);
    Texture2D* only = TextureCache::instance().addImage("only1x.png");
    Texture2D* both = TextureCache::instance().addImage("both.png");
    ASSERT_NE(only, nullptr);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(only->getContentSize(), Size(6, 4));
    // Both files are 6x4 pixels; taken from the 2x set they measure 6 / 2 by 4 / 2 points.
    EXPECT_EQ(both->getContentSize(), Size(3, 2)) << "the 2x copy, the densest below 3";
    auto paths = FileUtils::instance().searchPaths();
    // Takes back the path added above, which relies on addSearchPath() having put it last.
    paths.pop_back();
    FileUtils::instance().setSearchPaths(paths);
    fs::remove_all(dir);
}

TEST_F(DensityTest, SheetFramesAreTheSamePointsAtEveryDensity) {
    const char* sheet = "DrawResources/stamp/stamp.plist";
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile(sheet));
    // Copied by value, so it stays valid once the sheet is removed on the next line.
    const Rect at1 = SpriteFrameCache::instance().spriteFrameByName("stamp_24.png")->getRect();
    // Without this the second load could find the frames already there and never read the 4x
    // sheet.
    SpriteFrameCache::instance().removeSpriteFramesFromFile(sheet);
    frame(1920, 1280);
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile(sheet));
    SpriteFrame* frame4 = SpriteFrameCache::instance().spriteFrameByName("stamp_24.png");
    ASSERT_NE(frame4, nullptr) << "every frame lies inside the 4x sheet";
    EXPECT_EQ(frame4->getRect(), at1);
    EXPECT_FLOAT_EQ(frame4->getTexture()->getContentScale(), 4.0f);
    SpriteFrameCache::instance().removeSpriteFramesFromFile(sheet);
    EXPECT_EQ(logCount("sprite sheet"), 0);
}

TEST_F(DensityTest, LabelsAndRenderTexturesKeepTheirPointSizeWithTheDensitysPixels) {
    Label* at1 = Label::create("Wash the car!", "default", 22);
    Label* boxed1 = Label::create("Two words", "default", 18, Size(120, 40), TextAlign::Left, TextVAlign::Bottom);
    // The sizes at density 1, taken before the window changes, are what every denser label is
    // compared with.
    const Size size1 = at1->getContentSize(), boxedSize1 = boxed1->getContentSize();
    for (int d = 2; d <= 4; ++d) {
        SCOPED_TRACE(d);
        frame(480 * d, 320 * d);
        Label* label = Label::create("Wash the car!", "default", 22);
        EXPECT_EQ(label->getContentSize(), size1);
        ASSERT_NE(label->getTexture(), nullptr);
        // Text is drawn with d times the pixels rather than stretched: the texture grows while the
        // size in points stays.
        EXPECT_EQ(label->getTexture()->getPixelsWide(), int(size1.width) * d);
        Label* boxed = Label::create("Two words", "default", 18, Size(120, 40), TextAlign::Left, TextVAlign::Bottom);
        EXPECT_EQ(boxed->getContentSize(), boxedSize1);
        RenderTexture* rt = RenderTexture::create(100, 50);
        ASSERT_NE(rt, nullptr);
        // Without a scale argument the texture follows the density: 200, 300 and 400 pixels for
        // 100 points.
        EXPECT_EQ(rt->getPixelsWide(), 100 * d);
        EXPECT_EQ(rt->getSprite()->getContentSize(), Size(100, 50));
        EXPECT_EQ(RenderTexture::create(100, 50, 1)->getPixelsWide(), 100) << "an explicit scale wins";
    }
}

TEST_F(DensityTest, ASceneChangeDropsThePicturesOnlyTheOldSceneShowed) {
    frame(1920, 1280);
    Scene* first = runScene();
    first->addChild(Sprite::create("lz1.png"));
    first->addChild(Sprite::create("lz2.png"));
    runFrames(1);
    const std::size_t bytesWithBoth = Texture2D::totalBytes();
    Scene* second = Scene::create();
    // Created before the switch, so lz2.png is in use by one scene or the other throughout and
    // must survive the change.
    second->addChild(Sprite::create("lz2.png"));
    Director::getInstance()->replaceScene(second);
    // The replacement takes effect while frames run, so the cache is looked at only afterwards.
    runFrames(2);
    EXPECT_EQ(TextureCache::instance().textureForKey("lz1.png"), nullptr) << "not kept at 4x";
    EXPECT_NE(TextureCache::instance().textureForKey("lz2.png"), nullptr);
    EXPECT_LT(Texture2D::totalBytes(), bytesWithBoth);
}

// The tip panel's words come in the device's language: the pack's ja/ copy of each density on a
// Japanese device, told by the locale or by the engine's override; other pictures as they are.
TEST_F(DensityTest, OnAJapaneseDeviceAPictureWithWordsComesFromItsJapaneseCopy) {
    const char* savedLang = std::getenv("LANG");
    // A copy, because the pointer from getenv() may no longer be valid once setenv() changes the
    // variable.
    const std::string keepLang = savedLang ? savedLang : "";
    // Both variables take precedence over LANG in the locale rules and would hide the values set
    // below.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    struct Case {
        const char* lang;
        // An empty string leaves the choice to the locale; otherwise it wins, in both directions:
        // "ja" on an English device and "en" on a Japanese one.
        const char* override;
        int w, h;
        const char* expected;  // in the pack
    } cases[] = {
        {"ja_JP.UTF-8", "", 480, 320, "ja/zi2.png"},
        {"ja_JP.UTF-8", "", 1440, 960, "3x/ja/zi2.png"},
        {"en_US.UTF-8", "ja", 960, 640, "2x/ja/zi2.png"},
        {"ja_JP.UTF-8", "en", 960, 640, "2x/zi2.png"},
        {"C.UTF-8", "", 480, 320, "zi2.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " override '" + c.override + "' " + std::to_string(c.w));
        setenv("LANG", c.lang, 1);
        setLanguageOverride(c.override);
        frame(c.w, c.h);
        Texture2D* words = TextureCache::instance().addImage("zi2.png");
        ASSERT_NE(words, nullptr);
        // The density folder comes before the language folder. The third and fourth cases share a
        // density and differ in language, so a texture cached for one must not be returned for the
        // other.
        EXPECT_EQ(words->getPath(), FileUtils::instance().searchPaths().front() + c.expected);
        EXPECT_EQ(TextureCache::instance().textureForKey("zi2.png"), words);
        EXPECT_EQ(Sprite::create("zi2.png")->getTexture(), words);
        Texture2D* plain = TextureCache::instance().addImage("lz1.png");
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->getPath().find("/ja/"), std::string::npos) << "a picture without words has no copy";
    }
    // The override is shared state like the environment; left set, it would choose the pictures of
    // later tests.
    setLanguageOverride("");
    if (savedLang) setenv("LANG", keepLang.c_str(), 1);
    else unsetenv("LANG");
}

}  // namespace
