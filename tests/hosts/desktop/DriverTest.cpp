/*
 * Checks the desktop driver from the outside and from within. The program tests write a script
 * into an empty directory, run the built binary on it through the shell, and judge the exit
 * status, the output, the pictures and the scene dump it leaves there. The script tests feed text
 * straight to the parser, which reports errors by line and follows which fingers are down. The
 * remaining tests run a Driver in this process, either on the demo or on a probe layer that
 * records the input reaching it. They must call the matching start helper before touching that
 * driver.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/render/Image.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "hosts/desktop/demo/DemoApp.h"
#include "hosts/desktop/driver/Driver.h"
#include "hosts/desktop/driver/SceneDump.h"
#include "hosts/desktop/driver/Script.h"

namespace {
using namespace engine;
using carcare::Driver;
using carcare::DriverOptions;
using K = carcare::ScriptCommand::Kind;
namespace fs = std::filesystem;

// Reads the whole file. One that cannot be opened gives an empty string, so a missing output file
// shows up as a failed search in the caller rather than an exception.
std::string readText(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path freshDir(const std::string& name) {
    // One per build: other checkouts on the machine run the same tests at the same time.
    const std::string build = std::to_string(std::hash<std::string>{}(CARCARE_BINARY) % 1000000);
    // The test's name keeps tests of one build apart, and the suffix, a hash of the binary's path
    // cut to at most six digits, keeps builds apart.
    fs::path dir = fs::path(testing::TempDir()) / ("carcare_driver_" + name + "_" + build);
    // Leftovers of an earlier run are deleted, so a file found here later was written by this run.
    // The tests that check whether a picture exists depend on that.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The sky colour of the demo background, as the window shows it.
void expectSky(const uint8_t* p) {
    // Compares red, green and blue exactly, with no tolerance, and leaves alpha alone. The pointer
    // must be at the first byte of a pixel where nothing is drawn over the background.
    EXPECT_EQ(p[0], 110);
    EXPECT_EQ(p[1], 190);
    EXPECT_EQ(p[2], 240);
}

// Runs the program end to end on the demo. No size is given, so the 960 by 640 picture also pins
// the default window size.
TEST(DriverProgramTest, HeadlessScriptWritesScreenshotAndDumpOfTheDemo) {
    fs::path dir = freshDir("program");
    // The stream is a temporary that closes at the end of this statement, so the script is
    // completely on disk before the program starts.
    std::ofstream(dir / "play.txt") << "wait 0.5\nshot " << (dir / "shot.png").string() << "\ndump "
                                    << (dir / "scene.json").string() << "\n";
    // Both output streams go to one file, which the assertion prints when the program fails;
    // otherwise the reason would be lost.
    std::string cmd = std::string(CARCARE_BINARY) + " --headless --demo --script " + (dir / "play.txt").string() + " > " +
                      (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readText(dir / "out.txt");

    Image shot;
    ASSERT_TRUE(shot.initWithFile((dir / "shot.png").string()));
    EXPECT_EQ(shot.getWidth(), 960);
    EXPECT_EQ(shot.getHeight(), 640);
    expectSky(shot.pixel(950, 300));
    // The spinning star, painted over the sky.
    const uint8_t* star = shot.pixel(800, 160);
    // Red above 200 and blue below 100 rule out the sky, which has 110 and 240 there. Ranges are
    // used because the star turns and its exact shade at this point may vary.
    EXPECT_GT(star[0], 200);
    EXPECT_GT(star[1], 180);
    EXPECT_LT(star[2], 100);

    std::string json = readText(dir / "scene.json");
    for (const char* cls : {"\"engine::Scene\"", "\"carcare::DemoLayer\"", "\"engine::LayerColor\"",
                            "\"engine::RenderTexture\"", "\"engine::Sprite\""})
        EXPECT_NE(json.find(std::string("\"class\":") + cls), std::string::npos) << cls;
}

// The game in the program, its window made wider than any phone in the middle of play: the shot
// has the new size and the station's picture reaches both sides of the centred 20:9 box.
TEST(DriverProgramTest, TheWindowTakesANewSizeAndTheGameFillsIt) {
    fs::path dir = freshDir("resize");
    // Half a second of play follows each resize, so the game has drawn frames at the new size
    // before the shot. At 540 high a 20:9 box is 1200 wide, which leaves 100 pixels on each side
    // of the 1400 wide window.
    std::ofstream(dir / "play.txt") << "wait 0.5\nresize 1400 540\nwait 0.5\nshot " << (dir / "wide.png").string()
                                    << "\nresize 480 640\nwait 0.5\nshot " << (dir / "tall.png").string() << "\n";
    std::string cmd = std::string(CARCARE_BINARY) + " --headless --size 960x640 --station select --script " +
                      (dir / "play.txt").string() + " > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readText(dir / "out.txt");
    struct Shot {
        const char* file;
        int width, height;
    };
    for (const Shot& s : {Shot{"wide.png", 1400, 540}, Shot{"tall.png", 480, 640}}) {
        SCOPED_TRACE(s.file);
        Image shot;
        ASSERT_TRUE(shot.initWithFile((dir / s.file).string()));
        ASSERT_EQ(shot.getWidth(), s.width);
        ASSERT_EQ(shot.getHeight(), s.height);
        // Each window edge's middle: outside the box on the wide window (above and below on
        // the tall one), drawn all the same.
        for (auto [x, y] : {std::pair{0, s.height / 2}, std::pair{s.width - 1, s.height / 2}, std::pair{s.width / 2, 0},
                            std::pair{s.width / 2, s.height - 1}}) {
            // The three channels are summed: black gives 0 and fails, while even a dark part of
            // the picture passes once the sum is over 30.
            const uint8_t* p = shot.pixel(x, y);
            EXPECT_GT(p[0] + p[1] + p[2], 30) << "bare window at " << x << "," << y;
        }
    }
}

TEST(DriverProgramTest, BadScriptIsRefusedWithLineNumbers) {
    fs::path dir = freshDir("badscript");
    std::ofstream(dir / "bad.txt") << "wait 0.1\njump 3\n# fine\ntap 1\nshot " << (dir / "never.png").string()
                                   << "\ndown 1 1 2\ndown 5 5 2\nup 1 1 3\n";
    std::string cmd = std::string(CARCARE_BINARY) + " --headless --demo --script " + (dir / "bad.txt").string() + " > " +
                      (dir / "out.txt").string() + " 2>&1";
    int status = std::system(cmd.c_str());
    // On POSIX, system returns a wait status and not the exit code itself, so it has to be decoded
    // before it is compared with 2.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::string out = readText(dir / "out.txt");
    EXPECT_NE(out.find("bad.txt:2: unknown command 'jump'"), std::string::npos) << out;
    EXPECT_NE(out.find("bad.txt:4: tap takes 2 numbers, got 1"), std::string::npos) << out;
    EXPECT_NE(out.find("bad.txt:7: down: finger 2 is already down"), std::string::npos) << out;
    EXPECT_NE(out.find("bad.txt:8: up: finger 3 is not down"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "never.png"));
}

// One script line and what the parser must make of it. The numbers include defaults that the
// parser fills in, and the word is the command's text argument. For commands with a second node,
// that target and its offset are not compared here.
struct GoodLine {
    const char* text;
    K kind;
    std::vector<double> numbers;
    const char* word;
};

TEST(ScriptTest, ParsesGoodLines) {
    // The node commands show the defaults: a drag onto a target takes 0.5 seconds when no time is
    // given, and a scrub takes 5 rows and 2 seconds, so giving just 3 yields 3 and 2. An offset
    // such as -48 32 does not appear among the numbers. A # joined to a number is a tag where a
    // node name is expected, and starts a comment elsewhere.
    const GoodLine cases[] = {
        {"wait 1.5", K::Wait, {1.5}, ""},
        {"  tap 10 20   # a comment", K::Tap, {10, 20}, ""},
        {"down -5 7.25", K::Down, {-5, 7.25}, ""},
        {"move 1e2 3", K::Move, {100, 3}, ""},
        {"up 0 0", K::Up, {0, 0}, ""},
        {"down 1 2 10", K::Down, {1, 2, 10}, ""},
        {"move 1 2 3", K::Move, {1, 2, 3}, ""},
        {"drag 1 2 3 4", K::Drag, {1, 2, 3, 4}, ""},
        {"drag 1 2 3 4 0.25", K::Drag, {1, 2, 3, 4, 0.25}, ""},
        {"key back", K::Key, {}, "back"},
        {"key menu", K::Key, {}, "menu"},
        {"tilt 0.1 -0.2 -0.97", K::Tilt, {0.1, -0.2, -0.97}, ""},
        {"background", K::Background, {}, ""},
        {"foreground", K::Foreground, {}, ""},
        {"recreate-surface", K::RecreateSurface, {}, ""},
        {"resize 1200 540", K::Resize, {1200, 540}, ""},
        {"shot out/a.png", K::Shot, {}, "out/a.png"},
        {"dump scene.json", K::Dump, {}, "scene.json"},
        {"quit", K::Quit, {}, ""},
        {"tap-node play1.png", K::TapNode, {}, "play1.png"},
        {"tap-node #5000", K::TapNode, {}, "#5000"},
        {"tap-node #-3 # the tag, then a comment", K::TapNode, {}, "#-3"},
        {"tap 1 2 #5 is a comment here", K::Tap, {1, 2}, ""},
        {"drag-node youqiang.png 300 120", K::DragNode, {300, 120}, "youqiang.png"},
        {"drag-node #7 1 2 0.75", K::DragNode, {1, 2, 0.75}, "#7"},
        {"drag-node a.png onto #7 0.25", K::DragNode, {0.25}, "a.png"},
        {"drag-node a.png onto b.png", K::DragNode, {0.5}, "a.png"},
        {"drag-node a.png onto b.png -48 32", K::DragNode, {0.5}, "a.png"},
        {"drag-node a.png onto #4 -48 32 2", K::DragNode, {2}, "a.png"},
        {"scrub-node a.png over #80006", K::ScrubNode, {5, 2}, "a.png"},
        {"scrub-node #3 over @CleanInTruckScene 8 4", K::ScrubNode, {8, 4}, "#3"},
        {"scrub-node a.png over b.png 3", K::ScrubNode, {3, 2}, "a.png"},
        {"expect-node @StartScene 3", K::ExpectNode, {3}, "@StartScene"},
        {"expect-node #7 # a comment", K::ExpectNode, {}, "#7"},
    };
    for (const GoodLine& c : cases) {
        std::string error;
        // The 7 is an arbitrary line number, passed in to check that the command carries it back.
        auto cmd = carcare::parseScriptLine(c.text, 7, &error);
        ASSERT_TRUE(cmd) << c.text << ": " << error;
        EXPECT_EQ(cmd->kind, c.kind) << c.text;
        EXPECT_EQ(cmd->numbers, c.numbers) << c.text;
        EXPECT_EQ(cmd->text, c.word) << c.text;
        EXPECT_EQ(cmd->line, 7);
    }
}

TEST(ScriptTest, RejectsBadLines) {
    // Each message is compared in full, so a change of wording in the parser must be made here
    // too. After a drag target the count of numbers decides their meaning: one is a time, two are
    // an offset, three are an offset and a time, and four are refused. That is why a lone -1 is
    // reported as a bad time.
    const char* cases[][2] = {
        {"jump 1", "unknown command 'jump'"},
        {"wait", "wait takes 1 numbers, got 0"},
        {"wait -1", "wait needs a time >= 0"},
        {"wait nan", "'nan' is not a number"},
        {"tap 1", "tap takes 2 numbers, got 1"},
        {"tap 1 2 3", "tap takes 2 numbers, got 3"},
        {"tap 1 x", "'x' is not a number"},
        {"tap 1 2px", "'2px' is not a number"},
        {"drag 1 2 3", "drag takes 4 or 5 numbers, got 3"},
        {"drag 1 2 3 4 -1", "drag needs a time >= 0"},
        {"key home", "key must be back or menu, not 'home'"},
        {"resize 800", "resize takes 2 numbers, got 1"},
        {"resize 0 600", "resize takes whole pixels from 1 to 8192"},
        {"resize 800 600.5", "resize takes whole pixels from 1 to 8192"},
        {"resize 9000 600", "resize takes whole pixels from 1 to 8192"},
        {"key", "key takes one argument"},
        {"shot", "shot takes one argument"},
        {"dump a b", "dump takes one argument"},
        {"TAP 1 2", "unknown command 'TAP'"},
        {"down 1 2 0", "finger must be a whole number from 1 to 10"},
        {"move 1 2 11", "finger must be a whole number from 1 to 10"},
        {"up 1 2 1.5", "finger must be a whole number from 1 to 10"},
        {"down 1 2 3 4", "down takes 2 or 3 numbers, got 4"},
        {"tap-node", "tap-node takes one argument"},
        {"tap-node # a comment", "tap-node takes one argument"},
        {"tap-node a.png 1", "tap-node takes one argument"},
        {"drag-node a.png 1", "drag-node takes 2 or 3 numbers, got 1"},
        {"drag-node 1 2", "drag-node takes 2 or 3 numbers, got 1"},
        {"drag-node", "drag-node takes a node name or #tag first"},
        {"drag-node a.png 1 2 -1", "drag-node needs a time >= 0"},
        {"drag-node a.png onto", "drag-node NAME onto TARGET takes a target, an offset DX DY and a time"},
        {"drag-node a.png onto b.png -1", "drag-node needs a time >= 0"},
        {"drag-node a.png onto b.png 1 2 3 4", "drag-node NAME onto TARGET takes a target, an offset DX DY and a time"},
        {"drag-node a.png onto b.png 1 x", "'x' is not a number"},
        {"scrub-node a.png", "scrub-node takes NAME over TARGET [ROWS [SECONDS]]"},
        {"scrub-node a.png onto b.png", "scrub-node takes NAME over TARGET [ROWS [SECONDS]]"},
        {"scrub-node a.png over b.png 0", "scrub-node needs 1 to 1000 rows"},
        {"scrub-node a.png over b.png 2.5", "scrub-node needs 1 to 1000 rows"},
        {"scrub-node a.png over b.png 2 -1", "scrub-node needs a time >= 0"},
        {"expect-node", "expect-node takes a node name or #tag first"},
        {"expect-node a.png -1", "expect-node needs a time >= 0"},
        {"expect-node a.png 1 2", "expect-node takes 0 or 1 numbers, got 2"},
    };
    for (auto& c : cases) {
        std::string error;
        // The parser's message does not contain the line number passed in; the file name and line
        // seen in the program's output are put in front of it elsewhere.
        EXPECT_FALSE(carcare::parseScriptLine(c[0], 1, &error)) << c[0];
        EXPECT_EQ(error, c[1]) << c[0];
    }
}

TEST(ScriptTest, BlankAndCommentLinesAreNotCommandsAndErrorsKeepLineNumbers) {
    carcare::Script s = carcare::parseScript("# start\n\nwait 1\r\nbogus\n   # indented\ntap 1 2\nkey up\n");
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_EQ(s.commands[1].line, 6);
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(s.errors[0].line, 4);
    EXPECT_EQ(s.errors[1].line, 7);
    // A file that cannot be read is reported as one error, so it cannot be mistaken for an empty
    // script that ran well.
    EXPECT_EQ(carcare::loadScript("/nonexistent/script.txt").errors.size(), 1u);
}

TEST(ScriptTest, FingersMustBeDownToMoveOrLiftAndUpToGoDown) {
    carcare::Script s = carcare::parseScript(
        "down 1 1\n"       // 1: finger 1
        "down 2 2 2\n"     // 2: finger 2, independent
        "move 3 3 2\n"     // 3
        "down 4 4\n"       // 4: finger 1 again
        "tap 5 5\n"        // 5: tap is finger 1
        "up 1 1 1\n"       // 6
        "move 6 6\n"       // 7: finger 1 is up now
        "up 2 2 3\n"       // 8: finger 3 never went down
        "background\n"     // 9: cancels finger 2
        "up 2 2 2\n"       // 10
        "down 2 2 2\nup 2 2 2\ndrag 1 1 2 2\n");
    // Errors are gathered as pairs so that one comparison checks their lines, wording, order and
    // number together.
    std::vector<std::pair<int, std::string>> errors;
    for (const auto& e : s.errors) errors.emplace_back(e.line, e.message);
    const std::vector<std::pair<int, std::string>> want = {
        {4, "down: finger 1 is already down"}, {5, "tap: finger 1 is already down"},
        {7, "move: finger 1 is not down"},     {8, "up: finger 3 is not down"},
        {10, "up: finger 2 is not down"},
    };
    EXPECT_EQ(errors, want);
    // Thirteen commands less the five refused leave eight: a line with an error is not kept as a
    // command.
    ASSERT_EQ(s.commands.size(), 8u);
    // The second command names finger 2 as its third number; the first names none and falls back
    // to finger 1.
    EXPECT_EQ(carcare::scriptFinger(s.commands[1]), 2);
    EXPECT_EQ(carcare::scriptFinger(s.commands[0]), 1);
}

TEST(SceneDumpTest, EscapesStrings) {
    const char* cases[][2] = {
        {"plain", "\"plain\""},
        {"a\"b", "\"a\\\"b\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"line\nbreak\ttab", "\"line\\nbreak\\ttab\""},
        {"\x01\x1f", "\"\\u0001\\u001f\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
    };
    for (auto& c : cases) EXPECT_EQ(carcare::jsonString(c[0]), c[1]);
}

// Counts what reaches a layer, to see what the driver sends.
class ProbeLayer : public Layer {
public:
    static ProbeLayer* create() { return makeAutoreleased<ProbeLayer>(); }
    // Every kind of input is switched on here, since the driver's touches, keys and tilt are all
    // observed through this one layer. One-by-one mode hands each finger to the handlers as its
    // own touch.
    bool init() override {
        setTouchMode(TouchMode::OneByOne);
        setTouchEnabled(true);
        setKeypadEnabled(true);
        setAccelerometerEnabled(true);
        return Layer::init();
    }
    // Returning true claims the touch, so that its later moves and its end come to this layer as
    // well.
    bool touchBegan(Touch* t, Event*) override {
        ++began;
        last = t->getLocation();
        events.push_back("began " + std::to_string(t->getID()));
        return true;
    }
    void touchMoved(Touch* t, Event*) override {
        // The frame number is noted on arrival, which lets the drag test see that moves come in
        // consecutive frames and not in a burst.
        moveFrames.push_back(Director::getInstance()->getTotalFrames());
        last = t->getLocation();
        events.push_back("moved " + std::to_string(t->getID()));
    }
    void touchEnded(Touch* t, Event*) override {
        ++ended;
        last = t->getLocation();
        events.push_back("ended " + std::to_string(t->getID()));
    }
    // A cancel raises the counter but is not added to events, so a list of events that ends
    // without one does not mean that no finger was cancelled.
    void touchCancelled(Touch*, Event*) override { ++cancelled; }
    void keyBackClicked() override { ++backs; }
    void keyMenuClicked() override { ++menus; }
    void didAccelerate(const Acceleration& a) override { accel = a; }

    int began = 0, ended = 0, cancelled = 0, backs = 0, menus = 0;
    std::vector<uint64_t> moveFrames;
    std::vector<std::string> events;
    // Location of the latest began, moved or ended touch, in design points. A cancel leaves it as
    // it was.
    Vec2 last;
    Acceleration accel;
};

// Holds two drivers, of which a test starts one: startDemo runs m_driver with default options, and
// startProbe builds m_probeDriver with its own scene. The helpers step one frame, so the scene has
// run before the test acts.
class DriverTest : public ::testing::Test {
protected:
    void startDemo() {
        ASSERT_TRUE(m_driver.start());
        m_driver.step(1);
    }
    void startProbe() {
        DriverOptions o;
        o.width = 480;
        o.height = 320;
        // This callback sets up the scene in place of the demo. It captures the fixture, which
        // must therefore outlive the driver's use of it.
        o.surfaceCreated = [this](int w, int h) {
            Director* d = Director::getInstance();
            // The callback can be called again for a new surface. Once the director has a view the
            // scene exists already, and building another would leave m_probe pointing at the wrong
            // layer.
            if (d->hasView()) return;
            d->setFrameSize(Size(float(w), float(h)));
            // The design area is half the window in each direction, 240 by 160 in 480 by 320. A
            // test that passes points in and reads the same points back thus proves that the
            // driver works in design points and not in pixels.
            d->setDesignResolutionSize(240, 160, ResolutionPolicy::NoBorder);
            Scene* scene = Scene::create();
            m_probe = ProbeLayer::create();
            scene->addChild(m_probe);
            d->runWithScene(scene);
        };
        m_probeDriver = std::make_unique<Driver>(o);
        ASSERT_TRUE(m_probeDriver->start());
        m_probeDriver->step(1);
    }
    // Returns null when no scene runs, when the scene is empty, or when its first child is of
    // another type, so callers check it before use.
    carcare::DemoLayer* demoLayer() {
        Scene* s = Director::getInstance()->getRunningScene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<carcare::DemoLayer*>(s->getChildren()[0]);
    }

    Driver m_driver;
    std::unique_ptr<Driver> m_probeDriver;
    // Borrowed from the scene, which owns the layer, and null until startProbe has run.
    ProbeLayer* m_probe = nullptr;
};

// The expected texts are exact pieces of JSON, so the order of the fields matters too. A world box
// holds the lower left corner and the size: a 64 point tile centred at (120, 80) starts at 120 -
// 32 = 88 and 80 - 32 = 48.
TEST_F(DriverTest, DumpNamesTheDemoNodesWithTheirGeometry) {
    startDemo();
    std::string json = m_driver.dumpJson();
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // test that the dump begins with the scene.
    EXPECT_EQ(json.rfind("{\"class\":\"engine::Scene\"", 0), 0u) << json.substr(0, 80);
    EXPECT_NE(json.find("{\"class\":\"carcare::DemoLayer\""), std::string::npos);
    // The full-screen canvas: its world box is the whole design area.
    EXPECT_NE(json.find("\"class\":\"engine::RenderTexture\",\"tag\":3,\"z\":0,\"position\":[480,320],\"anchor\":[0,0],"
                        "\"size\":[960,640],\"scale\":[1,1],\"rotation\":0,\"visible\":true,\"opacity\":255,"
                        "\"world\":[0,0,960,640]"),
              std::string::npos);
    // The first checker tile, unrotated, 64 points square around (120, 80); generated picture.
    EXPECT_NE(json.find("\"position\":[120,80],\"anchor\":[0.5,0.5],\"size\":[64,64],\"scale\":[1,1],\"rotation\":0,"
                        "\"visible\":true,\"opacity\":255,\"world\":[88,48,64,64],\"texture\":\"\""),
              std::string::npos);
    // Opening brackets add one and closing ones take one away; the depth must not drop below zero
    // and must end there. Brackets inside quoted strings are counted as well, so this relies on
    // the demo having none in its names.
    int depth = 0;
    for (char c : json) {
        depth += (c == '{' || c == '[') - (c == '}' || c == ']');
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
}

TEST_F(DriverTest, DragSendsOneMovePerFrameAlongTheLine) {
    startProbe();
    const uint64_t before = m_probeDriver->framesDrawn();
    m_probeDriver->drag({20, 20}, {220, 120}, 0.5);
    // Half a second at 60 frames a second is 30 frames. An exact 30 also means that the down and
    // the up draw no frames of their own.
    EXPECT_EQ(m_probeDriver->framesDrawn() - before, 30u);
    ASSERT_EQ(m_probe->moveFrames.size(), 30u);
    for (std::size_t i = 1; i < m_probe->moveFrames.size(); ++i)
        EXPECT_EQ(m_probe->moveFrames[i], m_probe->moveFrames[i - 1] + 1);
    EXPECT_EQ(m_probe->began, 1);
    EXPECT_EQ(m_probe->ended, 1);
    // The end of the touch is the last event to set this, so it checks that the finger lifts at
    // the target. The small tolerance allows for rounding in the conversion between points and
    // pixels.
    EXPECT_NEAR(m_probe->last.x, 220, 0.01);
    EXPECT_NEAR(m_probe->last.y, 120, 0.01);
}

// The back key is sent twice and the menu key once, so swapped handlers would give the wrong
// counts. The tilt values are exact in binary, so they survive a pass through float unchanged.
TEST_F(DriverTest, KeysTiltAndStrayTouchesReachTheLayerAsAPhoneWouldSendThem) {
    startProbe();
    m_probeDriver->key(carcare::Key::Back);
    m_probeDriver->key(carcare::Key::Menu);
    m_probeDriver->key(carcare::Key::Back);
    m_probeDriver->tilt(0.25, -0.5, -0.75);
    EXPECT_EQ(m_probe->backs, 2);
    EXPECT_EQ(m_probe->menus, 1);
    EXPECT_DOUBLE_EQ(m_probe->accel.x, 0.25);
    EXPECT_DOUBLE_EQ(m_probe->accel.y, -0.5);
    EXPECT_DOUBLE_EQ(m_probe->accel.z, -0.75);
    // A move or up with no finger down is dropped; a second down ends the first finger.
    m_probeDriver->move({10, 10});
    m_probeDriver->up({10, 10});
    EXPECT_TRUE(m_probe->moveFrames.empty());
    EXPECT_EQ(m_probe->ended, 0);
    m_probeDriver->down({10, 10});
    // No finger is named, so both downs are for the same one. The driver ends the first touch
    // before beginning the second, which gives two begins and one end.
    m_probeDriver->down({50, 50});
    EXPECT_EQ(m_probe->began, 2);
    EXPECT_EQ(m_probe->ended, 1);
    // Going to the background cancels the finger; touches there are not delivered.
    m_probeDriver->background();
    EXPECT_EQ(m_probe->cancelled, 1);
    // The count stays at 2 because a tap sent in the background is dropped, not kept for later.
    m_probeDriver->tap({30, 30});
    EXPECT_EQ(m_probe->began, 2);
}

// Two fingers are down together and each keeps its own number. The driver's return values tell
// whether a call was accepted: moving finger 1 after it was lifted is refused.
TEST_F(DriverTest, FingersAreIndependentTouches) {
    startProbe();
    EXPECT_TRUE(m_probeDriver->down({10, 10}, 1));
    EXPECT_TRUE(m_probeDriver->down({100, 100}, 7));
    EXPECT_TRUE(m_probeDriver->move({110, 100}, 7));
    EXPECT_EQ(m_probeDriver->fingersDown(), (std::vector<int>{1, 7}));
    EXPECT_NEAR(m_probe->last.x, 110, 0.01);
    EXPECT_TRUE(m_probeDriver->up({10, 10}, 1));
    EXPECT_FALSE(m_probeDriver->move({10, 10}, 1));
    // Finger numbers run from 1 to kMaxFingers; the two values just outside are refused and leave
    // nothing in the event list.
    EXPECT_FALSE(m_probeDriver->down({1, 1}, 0));
    EXPECT_FALSE(m_probeDriver->down({1, 1}, Driver::kMaxFingers + 1));
    EXPECT_TRUE(m_probeDriver->isFingerDown(7));
    m_probeDriver->background();
    EXPECT_TRUE(m_probeDriver->fingersDown().empty());
    // The complete list shows that the refused calls sent nothing. Finger 7 was still down when
    // the background came, and its cancel appears in the counter below.
    EXPECT_EQ(m_probe->events, (std::vector<std::string>{"began 1", "began 7", "moved 7", "ended 1"}));
    EXPECT_EQ(m_probe->cancelled, 1);
}

TEST_F(DriverTest, BackgroundStopsFramesAndForegroundResumes) {
    startDemo();
    m_driver.step(3);
    m_driver.background();
    EXPECT_TRUE(m_driver.isInBackground());
    const uint64_t frozen = m_driver.framesDrawn();
    m_driver.step(10);
    // Ten steps were asked for and none is drawn, so the counter must stand still.
    EXPECT_EQ(m_driver.framesDrawn(), frozen);
    // The window still shows the last frame drawn.
    std::vector<uint8_t> window = m_driver.readWindow();
    expectSky(&window[(300 * 960 + 950) * 4]);
    m_driver.foreground();
    m_driver.step(5);
    // Five steps after the return draw five frames: the ten skipped ones are not caught up.
    EXPECT_EQ(m_driver.framesDrawn(), frozen + 5);
}

// Losing the surface means the canvas has to be brought back with what was painted on it. One
// painted and one untouched point are compared before and after, so a canvas that comes back empty
// or filled all over fails.
TEST_F(DriverTest, RecreateSurfaceKeepsRenderTexturePixels) {
    startDemo();
    carcare::DemoLayer* layer = demoLayer();
    ASSERT_NE(layer, nullptr);
    RenderTexture* canvas = layer->canvas();
    ASSERT_NE(canvas, nullptr);
    m_driver.tap({300, 200});
    // Reads the canvas afresh on each call, so it can be used before and after the surface is
    // replaced. Canvas rows count from the bottom like the tap's y, so the same coordinates find
    // the paint.
    auto pixelAt = [&](int x, int y) {
        std::vector<uint8_t> px = canvas->readPixels();
        const uint8_t* p = &px[(std::size_t(y) * canvas->getPixelsWide() + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    const std::vector<int> painted = pixelAt(300, 200);
    // Makes sure there is paint to lose; otherwise comparing one empty pixel with another would
    // pass.
    ASSERT_GT(painted[3], 200) << "the tap did not paint";
    EXPECT_EQ(pixelAt(600, 500)[3], 0);

    ASSERT_TRUE(m_driver.recreateSurface());
    m_driver.step(1);
    EXPECT_EQ(pixelAt(300, 200), painted);
    EXPECT_EQ(pixelAt(600, 500)[3], 0);
    // And the window shows paint, sky and the rest again.
    std::vector<uint8_t> window = m_driver.readWindow();
    // Window rows count from the top, so the design height 200 is row 640 - 1 - 200 = 439. High
    // red with low green tells the paint from the sky, whose values are 110 and 190.
    const uint8_t* paint = &window[((640 - 1 - 200) * 960 + 300) * 4];
    EXPECT_GT(paint[0], 180);
    EXPECT_LT(paint[1], 100);
    expectSky(&window[(300 * 960 + 950) * 4]);
}

TEST_F(DriverTest, ScreenshotIsThePictureOfTheWindow) {
    startDemo();
    fs::path dir = freshDir("shot");
    ASSERT_TRUE(m_driver.screenshot((dir / "s.png").string()));
    Image image;
    ASSERT_TRUE(image.initWithFile((dir / "s.png").string()));
    std::vector<uint8_t> window = m_driver.readWindow();
    // Equal byte counts come first, so that the row comparison below cannot run past the end of
    // the picture.
    ASSERT_EQ(window.size(), image.getData().size());
    // One row of 960 pixels at four bytes each is compared, 3840 bytes from the start of both
    // buffers.
    EXPECT_EQ(std::vector<uint8_t>(window.begin(), window.begin() + 4 * 960), 
              std::vector<uint8_t>(image.getData().begin(), image.getData().begin() + 4 * 960));
    // A path whose directory does not exist must give false, so that a script's failed shot can be
    // noticed.
    EXPECT_FALSE(m_driver.screenshot("/nonexistent/dir/s.png"));
}

}  // namespace
