// Pictures of the screen for the host: layers drawn into a window-sized picture, written without
// alpha into the writable directory, and handed to the album or to mail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GateProbe.h"
#include "ScreenProbe.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/support/Constants.h"
#include "game/support/SHUtilities.h"
#include "hosts/desktop/driver/Driver.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Each test gets its own directory, named by the process id, and collects log and trace lines in
// memory for its checks. SetUp makes no window, because the tests choose their own frame size and
// must call start() before they build layers or save a picture.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("carcare-shot-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "pictures");
        m_previousWritable = FileUtils::instance().getWritablePath();
        // Saving goes to a subdirectory so that a name climbing one level up would still land
        // inside m_dir, where a test can look for it and TearDown removes it.
        FileUtils::instance().setWritablePath((m_dir / "pictures").string() + "/");
        // Reloaded after the path switch, so that values read before it do not carry over into the
        // test; TearDown keeps the same order when it puts the old path back.
        UserDefault::instance().reload();
        resetLogOnce();
        setLogTap([this](const std::string& line) { m_log.push_back(line); });
        setTraceSink([this](const std::string& line) { m_trace.push_back(line); });
    }
    void TearDown() override {
        // Both callbacks capture this and push into its vectors, so they are taken out before
        // anything else is torn down and cannot outlive the fixture.
        setTraceSink(nullptr);
        setLogTap(nullptr);
        // The scene reference is dropped while the driver that ran it still exists; start() keeps
        // the same order.
        m_scene = nullptr;
        m_driver.reset();
        FileUtils::instance().setWritablePath(m_previousWritable);
        UserDefault::instance().reload();
        fs::remove_all(m_dir);
    }
    // A frame of width × height pixels; the design is 480 points wide, as the game sets it.
    void start(int width, int height) {
        m_scene = nullptr;
        // Destroyed before the next one is built: assigning straight away would create the new
        // driver while the old one was still alive. This matters to a test that calls start() once
        // per frame size.
        m_driver.reset();
        m_driver = probe::startDesignDriver(width, height);
        ASSERT_TRUE(m_driver) << "no offscreen GL surface";
        m_scene = Scene::create();
        Director::getInstance()->runWithScene(m_scene.get());
        m_driver->step(1);
    }
    std::string path(const std::string& name) const { return (m_dir / "pictures" / name).string(); }
    RefPtr<Image> load(const std::string& name) const {
        RefPtr<Image> image(Image::create());
        EXPECT_TRUE(image->initWithFile(path(name))) << name;
        return image;
    }
    // PNG colour type from the header: 2 is RGB, 6 is RGBA.
    int colourType(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        // A PNG opens with 8 signature bytes, then 4 of length and 4 of chunk type; width and
        // height take bytes 16 to 23, bit depth is byte 24 and colour type byte 25. A file that is
        // absent or shorter than 26 bytes fails the read and gives -1, which matches no colour
        // type.
        std::vector<char> head(26);
        in.read(head.data(), 26);
        return in ? head[25] : -1;
    }
    // The trace lines that tell of a host call, in order, each cut to start at "host " so that
    // tests can compare whole strings whatever stands before it.
    std::vector<std::string> hostCalls() const {
        std::vector<std::string> out;
        for (const auto& l : m_trace)
            if (auto at = l.find("host "); at != std::string::npos) out.push_back(l.substr(at));
        return out;
    }
    // A window-sized colour layer.
    static LayerColor* fullColour(Color4B colour) {
        LayerColor* layer = LayerColor::create(colour);
        layer->setContentSize(Director::getInstance()->getWinSize());
        return layer;
    }

    fs::path m_dir;
    // FileUtils is one shared instance, so the path found at the start has to be put back for the
    // tests that follow.
    std::string m_previousWritable;
    std::unique_ptr<carcare::Driver> m_driver;
    RefPtr<Scene> m_scene;
    std::vector<std::string> m_log, m_trace;
};

TEST_F(ScreenshotTest, AnEmptyListWritesABlackOpaquePictureOfTheTruncatedWindowSize) {
    struct Case {
        int frameW, frameH;
        int pictureW, pictureH;
    };
    // 1000 × 667 gives a window 320.16 points high. The picture keeps the screen's density:
    // 2 pixels a point at 960 wide, 3 at 1000 and 1280.
    const Case cases[] = {{960, 640, 960, 640}, {1000, 667, 1440, 960}, {1280, 720, 1440, 810}, {1000, 751, 1440, 1080}};
    // The last size tells truncated points from truncated pixels: 751 × 480 / 1000 is 360.48
    // points, cut to 360 and times 3 is 1080, whereas 360.48 × 3 would give 1081 rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frameW) + "x" + std::to_string(c.frameH));
        start(c.frameW, c.frameH);
        // Were the picture copied from the screen instead of drawn from the list, this red would
        // make every pixel count as not black.
        m_scene->addChild(fullColour(Color4B{255, 0, 0, 255}));  // on screen, not in the list
        m_driver->step(1);
        ASSERT_TRUE(SHUtilities::saveScreenToFile("screen.png", {}));
        EXPECT_EQ(colourType("screen.png"), 2) << "no alpha channel";
        RefPtr<Image> picture = load("screen.png");
        ASSERT_EQ(picture->getWidth(), c.pictureW);
        ASSERT_EQ(picture->getHeight(), c.pictureH);
        int notBlack = 0;
        for (int y = 0; y < c.pictureH; ++y)
            for (int x = 0; x < c.pictureW; ++x) {
                const uint8_t* p = picture->pixel(x, y);
                // Counts a pixel once however many of its channels are off, so a bad picture gives
                // one failure with a total rather than one for each pixel.
                notBlack += p[0] || p[1] || p[2] || p[3] != 255;
            }
        EXPECT_EQ(notBlack, 0);
    }
}

TEST_F(ScreenshotTest, LayersLandWhereTheyShowAndDrawInListOrder) {
    // A 16:9 frame: the fitted layers are scaled and moved, so their transforms matter.
    start(1280, 720);
    const Size win = Director::getInstance()->getWinSize();
    LayerColor* sky = fullColour(Color4B{0, 0, 255, 255});
    Layer* fitted = Layer::create();
    SHUtilities::scaleLayerToMiddleTop(fitted, kSizeDevice);
    // At scale 1 the comparison below could pass even if saving ignored the layer's scale.
    ASSERT_LT(fitted->getScale(), 1.0f);
    LayerColor* box = LayerColor::create(Color4B{0, 255, 0, 255}, 100, 60);
    box->setPosition(300, 200);
    fitted->addChild(box);
    m_scene->addChild(sky);
    m_scene->addChild(fitted);
    m_driver->step(1);
    // Read before any picture is saved, so the reference is the screen as the scene alone drew it.
    const std::vector<uint8_t> window = m_driver->readWindow();

    ASSERT_TRUE(SHUtilities::saveScreenToFile("screen.png", {sky, fitted}));
    RefPtr<Image> asShown = load("screen.png");
    ASSERT_TRUE(SHUtilities::saveScreenToFile("other.png", {fitted, sky}));
    RefPtr<Image> reversed = load("other.png");
    ASSERT_TRUE(SHUtilities::saveScreenToFile("alone.png", {fitted}));
    RefPtr<Image> alone = load("alone.png");

    // Every point of the picture shows what the window shows there (window: 1280 / 480 px a
    // point; the picture: the density, 3).
    const float k = 1280.0f / 480;
    const float d = float(Director::getInstance()->getContentScaleFactor());
    ASSERT_EQ(asShown->getWidth(), int(480 * d));
    int mismatched = 0, green = 0;
    for (int y = 2; y < int(win.height) - 2; y += 3)
        for (int x = 2; x < 478; x += 3) {
            // Half a point is added to sample at the point's centre: x = 2 reads window column 6
            // (2.5 × 2.667) and picture column 7 (2.5 × 3). Both images are indexed by the same y,
            // so their rows must run in the same direction.
            const std::size_t wx = std::size_t((x + 0.5f) * k), wy = std::size_t((y + 0.5f) * k);
            const uint8_t* shown = &window[(wy * 1280 + wx) * 4];
            const int px = int((x + 0.5f) * d), py = int((y + 0.5f) * d);
            const uint8_t* pic = asShown->pixel(px, py);
            mismatched +=
                std::abs(shown[0] - pic[0]) > 8 || std::abs(shown[1] - pic[1]) > 8 || std::abs(shown[2] - pic[2]) > 8;
            green += pic[1] > 200;
            const uint8_t* r = reversed->pixel(px, py);
            EXPECT_TRUE(r[2] == 255 && r[1] == 0) << "the sky drawn last covers the box at " << x << "," << y;
            const uint8_t* a = alone->pixel(px, py);
            const bool isGreen = pic[1] > 200;
            // With no sky behind it the box must cover exactly the points it covers in the full
            // picture, neither shifted nor resized.
            EXPECT_EQ(a[1] > 200, isGreen);
            if (!isGreen) {
                EXPECT_TRUE(a[0] == 0 && a[1] == 0 && a[2] == 0) << "uncovered is black at " << x << "," << y;
            }
        }
    EXPECT_EQ(mismatched, 0);
    // 100 × 60 points at the fit scale, sampled every third point.
    const float s = fitted->getScale();
    // Each axis can gain or lose about one sample depending on where the box's edges fall, which
    // changes the count by about a row plus a column. At a scale of 0.9, for example, 30 × 18 =
    // 540 points are expected, give or take 52.
    EXPECT_NEAR(green, (100 * s / 3) * (60 * s / 3), 100 * s / 3 + 60 * s / 3 + 4);
}

TEST_F(ScreenshotTest, TheAlbumPictureIsNamedByTheStoredNumberAndASecondPhotoOverwritesTheFirst) {
    struct Case {
        const char* name;
        bool storeNumber;
        int number;
        const char* storeText;
        std::string file;
    };
    const Case cases[] = {
        {"nothing stored", false, 0, nullptr, "0.png"},
        {"a number", true, 7, nullptr, "7.png"},
        {"a negative number", true, -12, nullptr, "-12.png"},
        // Stored text that looks like a path is not a number: the name stays the default.
        {"text that climbs out", false, 0, "../../outside", "0.png"},
    };
    start(960, 640);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before the reload, so that neither the number stored by the previous case nor
        // its picture reaches this one.
        fs::remove_all(m_dir / "pictures");
        fs::create_directories(m_dir / "pictures");
        UserDefault::instance().reload();
        if (c.storeNumber) UserDefault::instance().setIntegerForKey("CAKE_PICTURE", c.number);
        if (c.storeText) UserDefault::instance().setStringForKey("CAKE_PICTURE", c.storeText);
        EXPECT_EQ(SHUtilities::albumPictureName(), c.file);
        m_trace.clear();

        LayerColor* red = fullColour(Color4B{255, 0, 0, 255});
        LayerColor* blue = fullColour(Color4B{0, 0, 255, 255});
        ASSERT_TRUE(SHUtilities::saveScreenToFile(SHUtilities::albumPictureName().c_str(), {red}));
        SHUtilities::save(nullptr);
        ASSERT_TRUE(SHUtilities::saveScreenToFile(SHUtilities::albumPictureName().c_str(), {blue}));
        SHUtilities::save(nullptr);
        const std::string handed = "host saveToAlbumWithFile " + path(c.file);
        // The same line twice: both photos are handed over, and under the same path.
        EXPECT_EQ(hostCalls(), (std::vector<std::string>{handed, handed}));
        // The blue channel decides it, since the red first picture has 0 there.
        EXPECT_EQ(load(c.file)->pixel(10, 10)[2], 255) << "the second picture replaced the first";
        std::size_t pictures = 0;
        // Only .png files count, so other files written to this directory do not disturb the
        // total.
        for (const auto& e : fs::directory_iterator(m_dir / "pictures")) pictures += e.path().extension() == ".png";
        EXPECT_EQ(pictures, 1u);
    }
}

TEST_F(ScreenshotTest, ANameThatIsNotAPlainFileNameIsRefusedAndNothingIsWritten) {
    start(960, 640);
    const char* names[] = {"../escape.png", "sub/dir.png", "/tmp/absolute.png", "", ".png", "..", nullptr};
    for (const char* name : names) {
        SCOPED_TRACE(name ? name : "(null)");
        m_log.clear();
        // Lets the refusal be logged afresh for each name; the count of exactly 1 below is needed
        // from every name, not just the first.
        resetLogOnce();
        EXPECT_FALSE(SHUtilities::saveScreenToFile(name, {}));
        EXPECT_EQ(probe::countContaining(m_log, "not a plain file name"), 1);
    }
    // Also catches a leftover "sub" directory, not only a picture.
    EXPECT_TRUE(fs::is_empty(m_dir / "pictures"));
    EXPECT_FALSE(fs::exists(m_dir / "escape.png"));
    EXPECT_FALSE(fs::exists("/tmp/absolute.png"));
}

TEST_F(ScreenshotTest, MailFreesUnusedTexturesAndHandsOverScreenPngWhileFacebookStartsNothing) {
    start(960, 640);
    ASSERT_TRUE(SHUtilities::saveScreenToFile("screen.png", {}));
    // The returned pointer is only compared and then dropped, so the cache alone keeps the texture
    // when mail() runs.
    ASSERT_NE(TextureCache::instance().addImage("lz1.png"), nullptr);  // held by nothing
    SHUtilities::mail(nullptr);
    // Counted by name: the gate that opens next brings pictures of its own.
    EXPECT_EQ(TextureCache::instance().textureForKey("lz1.png"), nullptr) << "the picture nothing shows is freed";
    EXPECT_TRUE(hostCalls().empty()) << "the grown-ups' gate asks first";
    m_driver->step(1);
    ASSERT_TRUE(probe::answerGate(*m_driver));
    // Compared as a whole list, so the hand-over must happen exactly once, and only after the gate
    // has been answered.
    EXPECT_EQ(hostCalls(), (std::vector<std::string>{"host shareByEmailWithFile " + path("screen.png")}));

    m_trace.clear();
    // Gives back the picture's path, yet no host call may appear in the trace just cleared.
    EXPECT_EQ(SHUtilities::facebook(nullptr, nullptr), path("screen.png"));
    EXPECT_TRUE(hostCalls().empty());
}

}  // namespace
