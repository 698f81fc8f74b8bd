/*
 * Checks a generated asset pack on disk against the game's source text, the generator's own name
 * lists and the decoded pictures. packDir() supplies the pack's location from CARCARE_ASSETS, so
 * the pack must exist and the variable must be set before a run. The name tests gather sets of
 * strings from sprite sheets, source literals and the manifest; the picture tests decode PNGs
 * through load() and probe single pixels. load() gives an empty image when a PNG cannot be read,
 * which is why a width check often comes before the pixel checks. The tests share no state except
 * the files, which they only read.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tools/assetgen/cars.h"
#include "tools/assetgen/names.h"

namespace fs = std::filesystem;

namespace {

// An unset variable becomes an empty string, because std::string must not be built from a null
// pointer.
std::string packDir() {
    const char* p = std::getenv("CARCARE_ASSETS");
    return p ? p : "";
}

// Binary mode keeps every byte in place, which the WAV test needs for its offsets. A file that
// cannot be opened gives an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Frame names listed by every sprite sheet of the pack.
std::set<std::string> sheetFrames() {
    std::set<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(packDir())) {
        if (e.path().extension() != ".plist") continue;
        pugi::xml_document doc;
        if (!doc.load_file(e.path().c_str())) continue;
        // A plist dict holds each key and its value as neighbouring siblings, so the frames are in
        // the dict after this key. Stepping from key to key there collects the frame names and
        // passes over each frame's own dict. A plist without this key adds nothing, and a name
        // listed by two sheets is kept once.
        auto frames = doc.select_node("/plist/dict/key[.='frames']");
        if (!frames) continue;
        for (auto k = frames.node().next_sibling("dict").child("key"); k; k = k.next_sibling("key"))
            out.insert(k.text().get());
    }
    return out;
}

// Resource names in the game's string literals; printf families expanded over known ranges.
std::set<std::string> namesInGameCode() {
    std::set<std::string> out;
    const char* src = std::getenv("CARCARE_SOURCE_DIR");
    fs::path game = fs::path(src ? src : ".") / "game";
    // Without a game folder the set stays empty, and the loop over it in the name test has nothing
    // to check.
    if (!fs::exists(game)) return out;
    std::map<std::string, std::pair<int, int>> ranges;
    // Filled first, so the entries below replace a required family that has the same format
    // string.
    for (auto& f : assetgen::requiredFamilies()) ranges[f.format] = {f.first, f.last};
    ranges["stamp_%d.png"] = {1, 24};
    ranges["ui_xx%d.png"] = {1, 3};
    ranges["set%d.png"] = {1, 4};
    ranges["cl_%d.png"] = {1, 5};
    ranges["luntaiwuzi_%d.png"] = {1, 4};
    ranges["DrawResources/brush/pen_brush_%d.png"] = {1, 4};
    // Matches a whole string literal without spaces that ends in one of these extensions. Group 1
    // is the name without its quotes, group 2 the bare extension.
    const std::regex lit(R"re("([^"\s]*\.(png|plist|wav|mp3|txt|ttf|otf))")re");
    // Pictures the game writes at run time, never packaged.
    const std::set<std::string> written = {"screen.png", "0.png"};
    for (auto& e : fs::recursive_directory_iterator(game)) {
        auto ext = e.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        std::string text = readAll(e.path());
        // The iterator refers into text, so text has to be a named string that outlives the loop.
        for (std::sregex_iterator it(text.begin(), text.end(), lit), end; it != end; ++it) {
            std::string name = (*it)[1];
            // A literal that starts with a dot, such as ".png", is a suffix that gets joined to
            // something else, not a resource name.
            if (name.empty() || name[0] == '.' || written.count(name)) continue;
            if (name.find('%') == std::string::npos) {
                out.insert(name);
                continue;
            }
            auto r = ranges.find(name);
            // A format with no known range is tried with 1 to 20. For example, "ui_xx%d.png" is
            // expanded over 1 to 3, while an unlisted format must have all twenty pictures in the
            // pack.
            auto [a, b] = r != ranges.end() ? r->second : std::pair{1, 20};
            if (name == "%d.png") continue;  // the album picture name, built at run time
            for (auto& s : assetgen::expandFamily(name, a, b)) out.insert(s);
        }
    }
    return out;
}

// Pixels are stored row by row without padding, so px holds w * h entries. Zero width and height
// mean that the picture could not be loaded.
struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // premultiplied ARGB as cairo reads it
    // Reads as transparent outside the picture, so callers can probe neighbours at the border
    // without range checks of their own.
    int alpha(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : int(px[y * w + x] >> 24); }
};

Image load(const std::string& rel) {
    Image img;
    cairo_surface_t* s = cairo_image_surface_create_from_png((packDir() + "/" + rel).c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        img.w = cairo_image_surface_get_width(s);
        img.h = cairo_image_surface_get_height(s);
        // A PNG may load in another pixel format, for instance one without alpha. Painting it onto
        // a fresh, transparent ARGB32 surface gives the tests one layout to read.
        cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.w, img.h);
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(argb);
        // Rows in cairo's memory may be padded, so the byte offset of a row comes from the stride
        // and not from w * 4.
        int stride = cairo_image_surface_get_stride(argb);
        auto* d = cairo_image_surface_get_data(argb);
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) img.px.push_back(*reinterpret_cast<uint32_t*>(d + y * stride + x * 4));
        cairo_surface_destroy(argb);
    }
    // cairo returns a surface object even when reading fails, so this release belongs to both
    // paths.
    cairo_surface_destroy(s);
    return img;
}

TEST(AssetPack, HoldsEveryNameTheGameCodeUses) {
    // Must stop the test here, since the directory iterator in sheetFrames() throws on an empty
    // path.
    ASSERT_FALSE(packDir().empty());
    auto frames = sheetFrames();
    for (auto& name : namesInGameCode())
        EXPECT_TRUE(fs::exists(packDir() + "/" + name) || frames.count(name)) << "pack lacks " << name;
}

TEST(AssetPack, HoldsEveryRequiredFileAndFrame) {
    for (auto& name : assetgen::requiredFiles()) EXPECT_TRUE(fs::exists(packDir() + "/" + name)) << "pack lacks " << name;
    auto frames = sheetFrames();
    for (auto& name : assetgen::requiredFrames()) EXPECT_TRUE(frames.count(name)) << "no sheet lists " << name;
}

// Comparing the two sets finds both a listed file that is absent and a file that nobody listed.
// The manifest lies inside the folder being walked, so it has to list itself. generic_string()
// gives forward slashes on every platform, and the listed names must use them too.
TEST(AssetPack, ManifestListsExactlyThePackFiles) {
    std::set<std::string> listed, present;
    std::istringstream in(readAll(packDir() + "/manifest.txt"));
    for (std::string line; std::getline(in, line);) listed.insert(line);
    for (auto& e : fs::recursive_directory_iterator(packDir()))
        if (e.is_regular_file()) present.insert(fs::relative(e.path(), packDir()).generic_string());
    EXPECT_EQ(listed, present);
}

class CarPictures : public ::testing::TestWithParam<int> {};

// Runs once per car number. The three pictures must share one size, because the loops below
// compare them at the same coordinates.
TEST_P(CarPictures, MaskPaintAndBodyLineUpAndArchesSitOnTheWheels) {
    int n = GetParam();
    auto id = std::to_string(n);
    Image sm = load("sm_" + id + ".png"), dm = load("dm_" + id + ".png"), dm1 = load("dm_" + id + "_1.png");
    ASSERT_GT(dm.w, 0);
    ASSERT_EQ(dm.w, sm.w);
    ASSERT_EQ(dm.h, sm.h);
    ASSERT_EQ(dm.w, dm1.w);
    ASSERT_EQ(dm.h, dm1.h);
    int opaque = 0, mismatched = 0, uncoveredEdge = 0, edges = 0;
    for (int y = 0; y < dm.h; ++y)
        for (int x = 0; x < dm.w; ++x) {
            // The middle of the alpha range decides what is inside, so small differences in edge
            // smoothing do not count as a mismatch.
            bool in = dm.alpha(x, y) > 128;
            opaque += in;
            mismatched += in != (dm1.alpha(x, y) > 128);
            // Just outside the silhouette the body picture draws its outline.
            if (dm.alpha(x, y) < 100 && (dm.alpha(x + 1, y) > 200 || dm.alpha(x - 1, y) > 200) && !(dm.alpha(x + 3, y) > 200 && dm.alpha(x - 3, y) > 200)) {
                // Only left and right neighbours make a pixel an edge. One with solid pixels three
                // steps away on both sides is left out, so narrow slits are not taken for the
                // outer silhouette.
                ++edges;
                // The two alphas are added to see whether the pictures together cover the pixel.
                // With 90 in one and 80 in the other the sum is 170, which counts as a gap; 90 and
                // 100 give 190 and pass.
                uncoveredEdge += sm.alpha(x, y) + dm.alpha(x, y) < 180;
            }
        }
    // Guards the next check, which two fully transparent pictures would also pass.
    EXPECT_GT(opaque, dm.w * dm.h / 6);
    EXPECT_EQ(mismatched, 0);
    // Allows about one gap in fifty edge pixels. With 400 edges the limit is 9, so 8 gaps pass;
    // the added 1 lets a picture with no counted edges pass as well.
    EXPECT_LT(uncoveredEdge, edges / 50 + 1);
    for (int k = 0; k < 3; ++k) {
        auto w = assetgen::carWheel(n, k);
        // A negative x marks a slot without a wheel, so a car may have fewer than three.
        if (w.x < 0) continue;
        int cx = int(w.x), cy = int(w.y);
        double r = assetgen::kWheelSize / 2.0 * w.scale;
        // The arch is open at the wheel centre, and the body closes over the wheel top.
        EXPECT_EQ(dm.alpha(cx, cy), 0) << "car " << n << " wheel " << k;
        // Rows grow downwards, so subtracting moves up. With r = 40 this probes 24 pixels above
        // the centre, still in the opening, and the next check probes 45 above, where the body
        // must have closed. The clamp to row 0 keeps that probe inside the picture for a high
        // wheel.
        EXPECT_EQ(dm.alpha(cx, cy - int(r * 0.6)), 0) << "car " << n << " wheel " << k;
        EXPECT_GT(dm.alpha(cx, std::max(0, cy - int(r) - 5)), 150) << "car " << n << " wheel " << k;
        // Ties every wheel centre to the picture's bottom edge, so half an unscaled wheel height
        // lies below it whatever the wheel's own scale is.
        EXPECT_EQ(dm.h - 1 - cy, assetgen::kWheelSize / 2) << "wheel centre sits at height/2 + 1";
    }
}

INSTANTIATE_TEST_SUITE_P(SomeCars, CarPictures, ::testing::Values(1, 2, 10, 13, 14, 20, 12));

TEST(AssetPack, WheelsDirtAndFoamFitTheCar) {
    Image lz = load("lz1.png"), car = load("sm_1.png");
    EXPECT_EQ(lz.w, assetgen::kWheelSize);
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(load("lz" + std::to_string(i) + ".png").w, lz.w) << i;
    for (const char* n : {"luntaiwuzi_1.png", "luntaiwuzi_4.png"}) EXPECT_EQ(load(n).w, lz.w);
    // These overlays may be larger than the car picture but not smaller in either direction, or
    // part of the car would stay uncovered. sm_1.png stands in for the car's size.
    for (const char* n : {"wuzi.png", "wuzi-1.png", "wuzi-2.png", "wuzi-3.png", "wuzi-4.png", "paomo.png"}) {
        Image d = load(n);
        EXPECT_GE(d.w, car.w) << n;
        EXPECT_GE(d.h, car.h) << n;
    }
}

TEST(AssetPack, InteriorsShowTheDirtThroughTheWindscreen) {
    for (int n = 1; n <= 4; ++n) {
        Image cn = load("cn" + std::to_string(n) + ".png");
        ASSERT_EQ(cn.w, 480);
        EXPECT_EQ(cn.alpha(240, 60), 0) << "windscreen of cn" << n;
        // The fraction is measured up from the bottom of a 320-pixel height: int(0.65 * 320) is
        // 208, so the probe reads row 112 from the top. The seat probe below reads column 96 in
        // the same 480-wide layout.
        EXPECT_EQ(cn.alpha(240, 320 - int(0.65 * 320)), 255) << "dashboard of cn" << n;
        EXPECT_EQ(cn.alpha(int(0.2 * 480), 315), 255) << "seat of cn" << n;
    }
}

// Stickers 11-20 are pictures of their own, not 1-10 again with a number: each outline differs
// from every one of the first ten in a good part of its pixels.
TEST(AssetPack, EverySecondTenStickerHasItsOwnShape) {
    std::vector<Image> first;
    for (int n = 1; n <= 10; ++n) first.push_back(load("tuan_" + std::to_string(n) + ".png"));
    for (int n = 11; n <= 20; ++n) {
        const Image s = load("tuan_" + std::to_string(n) + ".png");
        ASSERT_GT(s.w, 0) << n;
        for (int m = 0; m < 10; ++m) {
            ASSERT_EQ(first[m].w, s.w);
            int differ = 0;
            // Compares outlines only: a pixel differs when it is inside one sticker and outside
            // the other, so a mere change of colour counts for nothing. A 100 by 100 picture needs
            // more than 1000 such pixels against each of the first ten.
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x) differ += (s.alpha(x, y) > 128) != (first[m].alpha(x, y) > 128);
            EXPECT_GT(differ, s.w * s.h / 10) << "sticker " << n << " against " << m + 1;
        }
    }
}

// A sticker goes on cars of every colour and on the picker's white buttons: each has a dark
// outline, and nothing of it is cut off at its picture's edge.
TEST(AssetPack, EveryStickerIsOutlinedAndWhole) {
    for (int n = 1; n <= 20; ++n) {
        const Image s = load("tuan_" + std::to_string(n) + ".png");
        ASSERT_GT(s.w, 0) << n;
        int edge = 0, ink = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const uint32_t p = s.px[y * s.w + x];
                const int a = int(p >> 24), r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                // Faint smoothing up to alpha 32 is tolerated on the border; anything stronger
                // means the drawing reaches the edge.
                if ((x == 0 || y == 0 || x == s.w - 1 || y == s.h - 1) && a > 32) ++edge;
                // The colours are premultiplied, so a see-through pixel looks darker than it is;
                // the alpha limit keeps those out. The palette's ink, about 51 + 33 + 46 = 130, is
                // well under the limit of 240.
                if (a > 200 && r + g + b < 3 * 80) ++ink;
            }
        EXPECT_EQ(edge, 0) << "sticker " << n << " touches its picture's edge";
        EXPECT_GT(ink, s.w) << "sticker " << n << " has no dark outline";
    }
}

// Where a wide window shows a station's bleed beside its picture, the two meet without a step:
// each row's edge pixel of the picture matches the bleed's pixel just outside it.
TEST(AssetPack, BleedsRunOnFromTheirPicturesAtBothSides) {
    const char* pairs[][2] = {{"jyjm.png", "jyjm_bleed.png"}, {"cn1.png", "cn1_bleed.png"},
                              {"cn2.png", "cn2_bleed.png"}, {"cn3.png", "cn3_bleed.png"},
                              {"cn4.png", "cn4_bleed.png"}};
    for (auto [picture, bleed] : pairs) {
        const Image p = load(picture), b = load(bleed);
        ASSERT_EQ(p.w, 480) << picture;
        // The picture sits centred in its bleed. For a 480 by 320 picture in a 720 by 400 bleed,
        // bx is 120 and by is 40.
        const int bx = (b.w - p.w) / 2, by = (b.h - p.h) / 2;
        // Adds up the differences of all four channels, alpha included, and accepts a total of up
        // to 60, so slight shifts in shading are not counted as a step.
        auto differ = [](uint32_t u, uint32_t v) {
            int d = 0;
            for (int shift = 0; shift < 32; shift += 8) d += std::abs(int((u >> shift) & 255) - int((v >> shift) & 255));
            return d > 60;
        };
        int steps = 0;
        for (int y = 0; y < p.h; ++y) {
            // With bx = 120, picture column 0 is held against bleed column 119, and on the next
            // line column 479 against bleed column 600. Each row therefore adds up to two steps.
            steps += differ(p.px[y * p.w], b.px[(y + by) * b.w + bx - 1]);
            steps += differ(p.px[y * p.w + p.w - 1], b.px[(y + by) * b.w + bx + p.w]);
        }
        EXPECT_LE(steps, 4) << picture << ": rows where the bleed does not continue it";
    }
}

// Every picture with words drawn into it has its Japanese copy beside it in every density's
// folder ("ja/", which the engine takes on a Japanese device): the same size, other words; and
// nothing else has one. (The generator itself fails on a picture drawn with untranslated words.)
TEST(AssetPack, EveryPictureWithWordsHasAJapaneseCopyAtEveryDensity) {
    std::vector<std::string> withWords = {"zi1.png",  "zi2.png", "play1.png",       "play2.png",
                                          "loadingtitle.png", "icon.png", "jyjm.png", "fdj.png",
                                          "jiyou_label.png",  "xiche_sign.png"};
    for (auto& s : assetgen::expandFamily("set%d.png", 1, 4)) withWords.push_back(s);
    for (auto& s : assetgen::expandFamily("plunko/%d.png", 1, 9)) withWords.push_back(s);
    std::set<std::string> copies;
    for (const std::string set : {"", "2x/", "3x/", "4x/"})
        for (const std::string& name : withWords) {
            SCOPED_TRACE(set + name);
            // The path order, density folder and then language folder, is the one Canvas::save()
            // writes.
            const Image english = load(set + name), japanese = load(set + "ja/" + name);
            ASSERT_GT(english.w, 0);
            ASSERT_GT(japanese.w, 0) << "no Japanese copy";
            EXPECT_EQ(japanese.w, english.w);
            EXPECT_EQ(japanese.h, english.h);
            EXPECT_NE(japanese.px, english.px) << "the copy shows the same words";
            copies.insert(set + "ja/" + name);
        }
    // The reverse check: each file found in a language folder must be one of the copies compared
    // above. The prefix test finds the folder at the pack's root, and "x/ja/" finds it inside
    // folders such as "2x/".
    for (auto& e : fs::recursive_directory_iterator(packDir())) {
        const std::string rel = fs::relative(e.path(), packDir()).generic_string();
        if (e.is_regular_file() && (rel.rfind("ja/", 0) == 0 || rel.find("x/ja/") != std::string::npos)) {
            EXPECT_TRUE(copies.count(rel)) << rel << " is a Japanese copy of a picture without words";
        }
    }
}

TEST(AssetPack, EngineLoopJoinsWithoutAClick) {
    std::string wav = readAll(packDir() + "/fadongxunhan.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // Skips a 44-byte header and reads the rest as 16-bit samples in the machine's byte order,
    // which must be little-endian as in WAV. The pointer refers into wav, so that string has to
    // stay alive.
    auto* s = reinterpret_cast<const int16_t*>(wav.data() + 44);
    size_t n = (wav.size() - 44) / 2;
    EXPECT_NEAR(double(n), 44100.0, 1.0);
    // When the sound loops, the first sample follows the last one, so a large jump between them
    // would be heard as a click.
    EXPECT_LT(std::abs(s[0] - s[n - 1]), 600);
}

TEST(AssetPack, SheetFramesLieInsideTheirTextures) {
    for (const char* plist : {"DrawResources/ui/common.plist", "DrawResources/ui/draw.plist", "DrawResources/stamp/stamp.plist"}) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((packDir() + "/" + plist).c_str())) << plist;
        auto root = doc.child("plist").child("dict");
        pugi::xml_node frames, meta;
        // Walks the top-level keys and takes the dict following each wanted key, so the order of
        // the two sections does not matter.
        for (auto k = root.child("key"); k; k = k.next_sibling("key")) {
            if (std::string(k.text().get()) == "frames") frames = k.next_sibling("dict");
            if (std::string(k.text().get()) == "metadata") meta = k.next_sibling("dict");
        }
        std::string tex;
        for (auto k = meta.child("key"); k; k = k.next_sibling("key"))
            if (std::string(k.text().get()) == "textureFileName") tex = k.next_sibling("string").text().get();
        // A sheet names its texture relative to its own folder, so that folder is put in front.
        Image img = load((fs::path(plist).parent_path() / tex).string());
        ASSERT_GT(img.w, 0) << tex;
        int count = 0;
        for (auto k = frames.child("key"); k; k = k.next_sibling("key"), ++count) {
            auto rect = k.next_sibling("dict").child("string").text().get();
            int x, y, w, h;
            // All four numbers must be read. For example "{{2,4},{64,32}}" gives x 2, y 4, w 64
            // and h 32, which needs a texture at least 66 wide and 36 high.
            ASSERT_EQ(std::sscanf(rect, "{{%d,%d},{%d,%d}}", &x, &y, &w, &h), 4) << rect;
            EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= img.w && y + h <= img.h) << k.text().get();
        }
        // Without this, a sheet with no frames would pass because the loop had nothing to check.
        EXPECT_GT(count, 0) << plist;
    }
}

TEST(AssetPack, ParticleFilesNameTexturesInThePack) {
    for (const char* p : {"oil_particle.plist", "oil2_particle.plist", "penshui.plist", "penshui1.plist", "penwu.plist", "paopao.plist", "pop.plist"}) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((packDir() + "/" + p).c_str())) << p;
        auto tex = doc.select_node("/plist/dict/key[.='textureFileName']");
        ASSERT_TRUE(tex) << p;
        // Particle textures are looked up from the pack's root, unlike the sheet textures above.
        EXPECT_TRUE(fs::exists(packDir() + "/" + tex.node().next_sibling("string").text().get())) << p;
        EXPECT_TRUE(doc.select_node("/plist/dict/key[.='maxParticles']")) << p;
    }
}

}  // namespace
