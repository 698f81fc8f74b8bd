#include <cstring>
#include <string>
#include <vector>

#include "canvas.h"

namespace assetgen {

namespace {

struct Words {
    const char* english;
    const char* japanese;
};

// The words drawn into pictures, as a Japanese child reads them: kana, short.
constexpr Words kWords[] = {
    {"Engine ready!", "エンジン ばっちり!"},
    {"Off to the car wash", "つぎは せんしゃだよ"},
    {"Tank is full!", "まんタン!"},
    {"Time for a wash", "こんどは あらおう"},
    {"PLAY", "あそぶ"},
    {"CITY", "まち"},
    {"SPORT", "スポーツ"},
    {"BIG", "おおきい"},
    {"HELPERS", "はたらく"},
    {"Car Care", "カーケア"},
    {"Car", "カー"},
    {"Care", "ケア"},
    // The portal button's letters, one picture each round its face: as many as the English.
    {"MOREGAMES", "ゲームがいっぱい!"},
    {"FUEL", "ガソリン"},
    {"OIL", "オイル"},
    {"CAR WASH", "せんしゃ"},
};

}  // namespace

const char* japaneseFor(const std::string& english) {
    for (const Words& w : kWords)
        if (english == w.english) return w.japanese;
    return nullptr;
}

std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

bool saysTheSameInEveryLanguage(const std::string& text) {
    // Symbols and words a Japanese child reads as they are (the share button's "f" is a logo), and
    // the livery of two cars, which a
    // real car carries in these letters in Japan too.
    static const char* const kSame[] = {"OK", "X", "E", "F", "f", "~", "CARGO", "POLICE"};
    for (const char* same : kSame)
        if (text == same) return true;
    return false;
}

}  // namespace assetgen
