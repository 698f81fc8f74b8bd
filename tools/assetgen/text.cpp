#include <filesystem>
#include <fstream>

#include "art.h"

namespace assetgen {

namespace {

// The parent folder comes first because an ofstream does not create directories; binary mode keeps
// each \n a single byte on every platform.
void writeText(const std::string& name, const std::string& body) {
    std::string path = packRoot() + "/" + name;
    ensureParent(path);
    std::ofstream(path, std::ios::binary) << body;
}

// The error_code overload reports failure on stderr instead of throwing, so one missing source
// does not stop the copies after it. An existing target is replaced.
void copyFile(const std::string& from, const std::string& to) {
    std::string path = packRoot() + "/" + to;
    ensureParent(path);
    std::error_code ec;
    std::filesystem::copy_file(from, path, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) std::fprintf(stderr, "assetgen: cannot copy %s: %s\n", from.c_str(), ec.message().c_str());
}

}  // namespace

void addTextJobs(Jobs& jobs) {
    jobs.push_back({"texts", [] {
        writeText("en.txt",
                  "// Car Care: English texts of the drawing screen, the gate and the quit dialog\n"
                  "\"Pencil\" = \"Pencil\";\n\"Highlighter\" = \"Highlighter\";\n"
                  "\"Two-color pen\" = \"Two-color pen\";\n\"Two-color Pen\" = \"Two-color Pen\";\n"
                  "\"Chalk\" = \"Chalk\";\n\"Color Pen\" = \"Color Pen\";\n\"Stamp\" = \"Stamp\";\n"
                  "\"For grown-ups\" = \"For grown-ups\";\n"
                  "\"Type the answer, then OK.\" = \"Type the answer, then OK.\";\n"
                  "\"quit?\" = \"quit?\";\n\"Yes\" = \"Yes\";\n\"No\" = \"No\";\n");
        // Keys stay in English and match en.txt exactly; only the right side is translated.
        // "Two-color pen" and "Two-color Pen" differ in case alone, and both are kept.
        writeText("jp.txt",
                  "// Car Care: 日本語\n"
                  "\"Pencil\" = \"えんぴつ\";\n\"Highlighter\" = \"けいこうペン\";\n"
                  "\"Two-color pen\" = \"2しょくペン\";\n\"Two-color Pen\" = \"2しょくペン\";\n"
                  "\"Chalk\" = \"チョーク\";\n\"Color Pen\" = \"カラーペン\";\n\"Stamp\" = \"スタンプ\";\n"
                  "\"For grown-ups\" = \"おとなの かたへ\";\n"
                  "\"Type the answer, then OK.\" = \"こたえを いれて OK\";\n"
                  "\"quit?\" = \"おわりにする？\";\n\"Yes\" = \"はい\";\n\"No\" = \"いいえ\";\n");
    }});
    jobs.push_back({"fonts", [] {
        copyFile("/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf", "fonts/ComicNeue-Bold.otf");
        copyFile("/usr/share/doc/fonts-comic-neue/copyright", "fonts/ComicNeue-COPYRIGHT.txt");
        copyFile("/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", "fonts/VL-Gothic-Regular.ttf");
        copyFile("/usr/share/doc/fonts-vlgothic/copyright", "fonts/VL-Gothic-COPYRIGHT.txt");
        // Paths here are relative to the pack root and must match the copy targets above.
        writeText("fonts/fonts.txt",
                  "ChalkboardSE-Bold=fonts/ComicNeue-Bold.otf\n"
                  "default=fonts/ComicNeue-Bold.otf\n"
                  "japanese=fonts/VL-Gothic-Regular.ttf\n");
    }});
}

}  // namespace assetgen
