/*
 * Checks the way from the game's static facades and free bridge functions to the installed
 * HostServices, then the desktop implementation of that interface. A single table pairs each
 * facade call with the words it should yield; it is run once without a host, against the trace,
 * and once with a recording host. The desktop tests call DesktopHost directly, with option
 * callbacks that write into the fixture, so dialogs, quitting and launched programs show up as
 * counters and argument lists. The last test draws the banner over a launched game and reads the
 * window's pixels. The host pointer and the trace sink are set globally, so BridgeTest clears both
 * after each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "LaunchFixture.h"
#include "engine/core/Trace.h"
#include "engine/platform/Language.h"
#include "engine/render/GL.h"
#include "game/bridge/DDAD.h"
#include "game/bridge/DDJniBridge.h"
#include "game/bridge/DDLoadingIndicator.h"
#include "game/bridge/DDSharers.h"
#include "game/bridge/DDSpread.h"
#include "game/bridge/HostServices.h"
#include "game/support/SHLanguages.h"
#include "hosts/desktop/DesktopHost.h"

namespace fs = std::filesystem;

namespace {

// Records what reached the host, in the same words the trace uses.
class RecordingHost : public HostServices {
public:
    std::vector<std::string> got;
    void loadAD() override { got.push_back("loadAD"); }
    // The argument becomes part of the recorded words, so one string comparison checks both the
    // method reached and the value passed.
    void showAD(bool show) override { got.push_back(show ? "showAD true" : "showAD false"); }
    void moveAdDown() override { got.push_back("moveAdDown"); }
    void moveAdUp() override { got.push_back("moveAdUp"); }
    void showADInterstritial() override { got.push_back("showADInterstritial"); }
    void openPlunkoUrl() override { got.push_back("openPlunkoUrl"); }
    void loadChartBoost() override { got.push_back("loadChartBoost"); }
    void shareByEmailWithFile(const std::string& p) override { got.push_back("shareByEmailWithFile " + p); }
    void saveToAlbumWithFile(const std::string& p) override { got.push_back("saveToAlbumWithFile " + p); }
    void showLoadingIndicator() override { got.push_back("showLoadingIndicator"); }
    void hideLoadingIndicator() override { got.push_back("hideLoadingIndicator"); }
    void showExitConfirmDlg() override { got.push_back("showExitConfirmDlg"); }
};

struct BridgeCase {
    std::function<void()> call;
    std::string line;
};

// Built on the first call and then shared. The order matters: the trace test runs the cases in
// sequence and matches trace line i with case i.
const std::vector<BridgeCase>& bridgeCases() {
    static const std::vector<BridgeCase> cases = {
        {[] { DDAD::loadAD(); }, "loadAD"},
        {[] { DDAD::showAD(true); }, "showAD true"},
        {[] { DDAD::showAD(false); }, "showAD false"},
        {[] { DDAD::setADPostionDown(); }, "moveAdDown"},
        {[] { DDAD::setADPositionUp(); }, "moveAdUp"},
        {[] { DDAD::showInterstritial(); }, "showADInterstritial"},
        {[] { openPlunkoUrlJNI(); }, "openPlunkoUrl"},
        {[] { DDSpread::loadChartBoost(); }, "loadChartBoost"},
        {[] { shareByEmailWithFileJNI("/tmp/screen.png"); }, "shareByEmailWithFile /tmp/screen.png"},
        {[] { saveToAlbumWithFileJNI("/tmp/7.png"); }, "saveToAlbumWithFile /tmp/7.png"},
        {[] { DDLoadingIndicator::showLoadingIndicator(); }, "showLoadingIndicator"},
        {[] { DDLoadingIndicator::hideLoadingIndicator(); }, "hideLoadingIndicator"},
        {[] { showExitConfirmDlgJNI(); }, "showExitConfirmDlg"},
    };
    return cases;
}

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops the leading token up to the first space, so "12 host loadAD" is stored as "host
        // loadAD". A line without a space is kept whole, because npos + 1 wraps to 0.
        engine::setTraceSink([this](const std::string& line) { m_trace.push_back(line.substr(line.find(' ') + 1)); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to go before the fixture is destroyed.
        engine::setTraceSink(nullptr);
        setHostServices(nullptr);
    }
    std::vector<std::string> m_trace;
};

TEST_F(BridgeTest, WithNoVmAndNoHostEveryCallIsTracedAndDoesNothingElse) {
    ASSERT_FALSE(hasJavaVM());
    setHostServices(nullptr);
    for (const auto& c : bridgeCases()) c.call();
    // Stops the test on a mismatch, since the loop below uses the trace index to read the case
    // table.
    ASSERT_EQ(m_trace.size(), bridgeCases().size());
    for (std::size_t i = 0; i < m_trace.size(); ++i) EXPECT_EQ(m_trace[i], "host " + bridgeCases()[i].line);
    // Statistics and the share callback reach nobody.
    DDSpread::saveStartGameFlurryEvent();
    DDSpread::saveDrawEvent();
    DDSharers::pictureDidSave(1);
    // The count still equals the table's size, so the three calls above added no trace line.
    EXPECT_EQ(m_trace.size(), bridgeCases().size());
}

TEST_F(BridgeTest, EachFacadeReachesItsOwnHostMethodWithItsArgument) {
    RecordingHost host;
    setHostServices(&host);
    for (const auto& c : bridgeCases()) {
        // Emptied for each case, so a size of exactly 1 rules out both a call that got lost and
        // one that reached two host methods.
        host.got.clear();
        c.call();
        ASSERT_EQ(host.got.size(), 1u) << c.line;
        EXPECT_EQ(host.got[0], c.line);
    }
}

class DesktopHostTest : public ::testing::Test {
protected:
    // An interactive host whose dialogs and programs are stand-ins that record what happened.
    DesktopHost::Options interactive() {
        DesktopHost::Options o;
        o.interactive = true;
        // The answer is read from m_sayYes when the dialog is asked, so a test can change it after
        // the host has been built.
        o.confirmQuit = [this](const DesktopHost::QuitWords& words) {
            ++m_quitAsked;
            m_quitWords = words;
            return m_sayYes;
        };
        o.onQuit = [this] { ++m_quits; };
        o.launch = [this](const std::vector<std::string>& argv) { m_launched.push_back(argv); return true; };
        return o;
    }
    void TearDown() override {
        std::error_code ec;
        // m_dir stays empty in tests that never call tempDir(), and then there is nothing to
        // remove. The error_code overload reports a failure without throwing.
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }
    std::string tempDir() {
        // The process id keeps test processes running side by side apart. Tests within one process
        // share the path, which is why TearDown deletes it. The returned string has no trailing
        // slash, so callers add their own.
        m_dir = fs::temp_directory_path() / ("carcare-bridge-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        return m_dir.string();
    }

    std::vector<std::vector<std::string>> m_launched;
    int m_quitAsked = 0, m_quits = 0;
    DesktopHost::QuitWords m_quitWords;
    bool m_sayYes = true;
    fs::path m_dir;
};

TEST_F(DesktopHostTest, ThePortalOpensInTheBrowserThroughAnArgumentVector) {
    DesktopHost::Options o = interactive();
    o.portalUrl = "https://example.org/portal";
    DesktopHost host(o);
    host.openPlunkoUrl();
    ASSERT_EQ(m_launched.size(), 1u);
    EXPECT_EQ(m_launched[0], (std::vector<std::string>{"xdg-open", "https://example.org/portal"}));
}

TEST_F(DesktopHostTest, HeadlessItNeverShowsDialogsOrStartsPrograms) {
    DesktopHost::Options o = interactive();
    // Only the flag changes and the callbacks stay connected, so the zero counts below come from
    // the flag and not from a missing callback.
    o.interactive = false;
    DesktopHost host(o);
    const std::string file = tempDir() + "/screen.png";
    // The file really exists, so its absence cannot be the reason that nothing is launched.
    std::ofstream(file) << "png";
    host.showExitConfirmDlg();
    host.openPlunkoUrl();
    host.shareByEmailWithFile(file);
    host.saveToAlbumWithFile(file);
    EXPECT_EQ(m_quitAsked, 0);
    EXPECT_EQ(m_quits, 0);
    EXPECT_TRUE(m_launched.empty());
    EXPECT_EQ(host.albumDirectory(), "");
}

TEST_F(DesktopHostTest, TheQuitDialogQuitsOnlyOnYes) {
    DesktopHost host(interactive());
    m_sayYes = false;
    host.showExitConfirmDlg();
    EXPECT_EQ(m_quits, 0);
    m_sayYes = true;
    host.showExitConfirmDlg();
    // The counters run across both dialogs: asked twice, quit once.
    EXPECT_EQ(m_quitAsked, 2);
    EXPECT_EQ(m_quits, 1);
}

// The dialog asks in the device's language: a Japanese device is asked in Japanese.
TEST_F(DesktopHostTest, TheQuitDialogAsksInTheDevicesLanguage) {
    struct Case {
        const char* language;
        DesktopHost::QuitWords words;
    };
    const Case cases[] = {
        {"en", {"quit?", "Yes", "No"}},
        {"ja", {"おわりにする？", "はい", "いいえ"}},
    };
    // One host serves both languages and is built before either is set, so the words must be
    // chosen when the dialog is shown, not at construction.
    DesktopHost host(interactive());
    m_sayYes = false;
    for (const Case& c : cases) {
        engine::setLanguageOverride(c.language);
        SHSupports::SHLanguages::curLanguages()->resetCurrentLanguage();
        host.showExitConfirmDlg();
        EXPECT_EQ(m_quitWords.question, c.words.question) << c.language;
        EXPECT_EQ(m_quitWords.yes, c.words.yes) << c.language;
        EXPECT_EQ(m_quitWords.no, c.words.no) << c.language;
    }
    // The language setting is not part of the fixture, so the test itself must set it again before
    // later tests run.
    engine::setLanguageOverride("");
    SHSupports::SHLanguages::curLanguages()->resetCurrentLanguage();
}

TEST_F(DesktopHostTest, MailAttachesTheFileThroughAnArgumentVector) {
    DesktopHost host(interactive());
    // A name a shell would act on must arrive as one plain argument.
    const std::string file = tempDir() + "/sc reen;$(rm -rf x).png";
    std::ofstream(file) << "png";
    host.shareByEmailWithFile(file);
    // A file that does not exist must start no mail program; the single launch expected below
    // covers both calls.
    host.shareByEmailWithFile(m_dir.string() + "/missing.png");
    ASSERT_EQ(m_launched.size(), 1u);
    const auto& argv = m_launched[0];
    EXPECT_EQ(argv.front(), "xdg-email");
    // Guards the unsigned size() - 2 below. The attachment is checked from the end, which leaves
    // room for other options after the program name.
    ASSERT_GE(argv.size(), 3u);
    EXPECT_EQ(argv[argv.size() - 2], "--attach");
    EXPECT_EQ(argv.back(), file);
}

TEST_F(DesktopHostTest, TheAlbumIsAFolderThePictureIsCopiedInto) {
    DesktopHost::Options o = interactive();
    // tempDir() also sets m_dir, which the source path below relies on. It does not create
    // "album", so the host has to. The trailing slash is needed because file names are appended
    // directly.
    o.albumDirectory = tempDir() + "/album/";
    DesktopHost host(o);
    const std::string source = m_dir.string() + "/12.png";
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the host copies the file.
    std::ofstream(source, std::ios::binary) << "picture bytes";
    host.saveToAlbumWithFile(source);
    std::ifstream copied(o.albumDirectory + "12.png", std::ios::binary);
    ASSERT_TRUE(copied.good());
    std::stringstream bytes;
    bytes << copied.rdbuf();
    EXPECT_EQ(bytes.str(), "picture bytes");
    host.saveToAlbumWithFile(m_dir.string() + "/none.png");  // logged, nothing thrown
}

// The game hands over "0.png" for every photo: each one is kept, under the next free name.
TEST_F(DesktopHostTest, TwoPhotosInARowAreTwoFiles) {
    DesktopHost::Options o = interactive();
    o.albumDirectory = tempDir() + "/album/";
    DesktopHost host(o);
    const std::string photo = m_dir.string() + "/0.png", screen = m_dir.string() + "/screen.png";
    for (const char* bytes : {"first photo", "second photo", "third photo"}) {
        // The same path is overwritten each time, so the contents are what tell the copies apart.
        std::ofstream(photo, std::ios::binary | std::ios::trunc) << bytes;
        host.saveToAlbumWithFile(photo);
    }
    for (int i = 0; i < 2; ++i) {
        std::ofstream(screen, std::ios::binary | std::ios::trunc) << "screen " << i;
        host.saveToAlbumWithFile(screen);
    }
    // A file that cannot be opened reads as an empty string, so a missing copy fails its
    // comparison instead of throwing.
    auto read = [&](const std::string& name) {
        std::ifstream in(o.albumDirectory + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    EXPECT_EQ(read("0.png"), "first photo");
    // A numeric name counts upwards, 0, 1, 2, while a name such as "screen" gets a suffix,
    // "screen-1".
    EXPECT_EQ(read("1.png"), "second photo");
    EXPECT_EQ(read("2.png"), "third photo");
    EXPECT_EQ(read("screen.png"), "screen 0");
    EXPECT_EQ(read("screen-1.png"), "screen 1");
    // Three photos and two screens make five entries, so no extra file was left in the album.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(o.albumDirectory), {}), 5);
}

TEST_F(DesktopHostTest, AlbumFolderFollowsThePicturesDirectory) {
    DesktopHost host(interactive());
    const char* old = std::getenv("XDG_PICTURES_DIR");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv. Later,
    // old serves only to tell an unset variable from an empty one.
    const std::string saved = old ? old : "";
    setenv("XDG_PICTURES_DIR", "/somewhere/Pictures", 1);
    // The host was built before the variable changed, so the folder is worked out at the time of
    // the call. EXPECT rather than ASSERT lets the restoring lines below run even on failure.
    EXPECT_EQ(host.albumDirectory(), "/somewhere/Pictures/CarCare/");
    if (old) setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
    else unsetenv("XDG_PICTURES_DIR");
}

TEST_F(DesktopHostTest, BannerFollowsShowHideAndMoveDownWhenAskedFor) {
    DesktopHost::Options on = interactive();
    on.banner = true;
    DesktopHost host(on);
    EXPECT_TRUE(host.showsBanner());
    EXPECT_FALSE(host.isBannerShown());
    host.showAD(true);
    EXPECT_TRUE(host.isBannerShown());
    // The rectangle's y runs upwards from the window's bottom. In a 960 by 640 window the 640 by
    // 100 strip spans x 160 to 800 and y 540 to 640; moved down, it spans y 0 to 100.
    engine::Rect top = host.bannerRect(960, 640);
    EXPECT_FLOAT_EQ(top.size.width, 640);
    EXPECT_FLOAT_EQ(top.size.height, 100);
    EXPECT_FLOAT_EQ(top.midX(), 480);
    EXPECT_FLOAT_EQ(top.maxY(), 640);
    host.moveAdDown();
    EXPECT_FLOAT_EQ(host.bannerRect(960, 640).minY(), 0);
    host.moveAdUp();
    EXPECT_EQ(host.bannerRect(960, 640), top);
    host.showAD(false);
    EXPECT_FALSE(host.isBannerShown());

    // By default the desktop shows no banner: nothing stands in for one.
    DesktopHost quiet(interactive());
    EXPECT_FALSE(quiet.showsBanner());
    // Without the banner option, a request to show it leaves the state unchanged.
    quiet.showAD(true);
    EXPECT_FALSE(quiet.isBannerShown());
}

class BannerDrawTest : public LaunchFixture {};

TEST_F(BannerDrawTest, TheStripIsDrawnOverTheFrameWhereTheBannerSits) {
    launch();
    DesktopHost::Options o;
    o.interactive = false;
    o.banner = true;
    DesktopHost host(o);
    setHostServices(&host);
    m_driver->step(2);
    host.showAD(true);
    const int w = m_driver->surface().width(), h = m_driver->surface().height();
    // Drawn after the frames have been stepped and read back straight away, with no further step
    // in between.
    host.drawBanner(w, h);
    const std::vector<uint8_t> px = m_driver->readWindow();
    const engine::Rect r = host.bannerRect(w, h);
    // Rows of the picture run top to bottom.
    const auto at = [&](int x, int yFromBottom) { return &px[(std::size_t(h - 1 - yFromBottom) * w + x) * 4]; };
    // The banner's y counts from the bottom, so the lookup flips it: in a window 640 high, y 590
    // is picture row 640 - 1 - 590 = 49. Each pixel takes four bytes.
    const uint8_t* inside = at(int(r.midX()), int(r.midY()));
    // Strong red and green with little blue means a yellowish strip; limits are used instead of
    // exact values.
    EXPECT_GT(inside[0], 200);
    EXPECT_GT(inside[1], 170);
    EXPECT_LT(inside[2], 120);
    // The scissor test is global GL state; left on, it would clip whatever is drawn next.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

}  // namespace
