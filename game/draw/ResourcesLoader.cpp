/*
 * Holds the doodle module's fixed colour tables and copies them, once, into the vectors the
 * catalogue hands out. The per-pen lists are derived from those vectors in the constructor, so one
 * colour index fits the colours and the matching pen list alike. randomColor() is the only part
 * with changing state, kept in a file-level variable rather than in the object.
 */
#include "game/draw/ResourcesLoader.h"

#include <cstdlib>

namespace VimbleDraw {

namespace {

using engine::Color3B;

const Color3B kUsedColors[] = {
    {0, 0, 0},       {255, 255, 255}, {127, 127, 127}, {196, 0, 0},     {121, 1, 1},     {255, 99, 161},
    {0, 120, 255},   {0, 18, 255},    {78, 0, 255},    {144, 0, 255},   {255, 0, 210},   {246, 120, 254},
    {0, 198, 255},   {133, 236, 255}, {95, 255, 182},  {0, 255, 42},    {19, 185, 1},    {0, 111, 29},
    {255, 0, 0},     {255, 120, 0},   {255, 180, 0},   {255, 222, 0},   {252, 255, 0},   {228, 255, 0},
};

// From index 3 on, the second colour of each pair equals the entry of kUsedColors at the same
// index; the first three differ. Keep both tables the same length and order when editing, since
// the same colour index is used for either.
const ResourcesLoader::ColorPair kDoubleColors[] = {
    {{0, 0, 0}, {255, 255, 255}},       {{230, 230, 230}, {127, 127, 127}}, {{255, 255, 255}, {0, 0, 0}},
    {{255, 233, 0}, {196, 0, 0}},       {{203, 253, 0}, {121, 1, 1}},       {{255, 250, 199}, {255, 99, 161}},
    {{255, 252, 0}, {0, 120, 255}},     {{0, 251, 255}, {0, 18, 255}},      {{12, 255, 0}, {78, 0, 255}},
    {{216, 255, 0}, {144, 0, 255}},     {{255, 222, 159}, {255, 0, 210}},   {{225, 254, 182}, {246, 120, 254}},
    {{3, 33, 100}, {0, 198, 255}},      {{0, 78, 255}, {133, 236, 255}},    {{42, 2, 254}, {95, 255, 182}},
    {{22, 1, 134}, {0, 255, 42}},       {{255, 246, 0}, {19, 185, 1}},      {{0, 254, 191}, {0, 111, 29}},
    {{246, 254, 0}, {255, 0, 0}},       {{122, 253, 0}, {255, 120, 0}},     {{255, 0, 0}, {255, 180, 0}},
    {{0, 0, 0}, {255, 222, 0}},         {{0, 78, 255}, {252, 255, 0}},      {{162, 0, 255}, {228, 255, 0}},
};

// A hue circle in 21 steps.
const Color3B kRandomColors[] = {
    {255, 218, 0}, {218, 255, 0}, {145, 255, 0}, {72, 255, 0},  {0, 255, 0},   {0, 255, 72},  {0, 255, 145},
    {0, 255, 218}, {0, 218, 255}, {0, 145, 255}, {0, 72, 255},  {0, 0, 255},   {72, 0, 255},  {145, 0, 255},
    {218, 0, 255}, {255, 0, 218}, {255, 0, 145}, {255, 0, 72},  {255, 0, 0},   {255, 72, 0},  {255, 145, 0},
};

// File numbers start at 1 but list indices at 0: index 0 is stamp_1.png and index 23 is
// stamp_24.png.
constexpr int kStampCount = 24;

// The entry randomColor() returned last; starts at 0, so the very first call never gives entry 0.
unsigned s_lastRandomIndex = 0;

}  // namespace

ResourcesLoader::ResourcesLoader()
    : m_tUsedColors(std::begin(kUsedColors), std::end(kUsedColors)),
      m_tDoubleColors(std::begin(kDoubleColors), std::end(kDoubleColors)),
      m_tRandomColors(std::begin(kRandomColors), std::end(kRandomColors)) {
    for (const Color3B& c : m_tUsedColors) m_tNormalPenFiles.push_back({c});
    for (const Color3B& c : m_tUsedColors) m_tLightPenFiles.push_back({c});
    for (const ColorPair& pair : m_tDoubleColors) m_tDoubleColorPenFiles.push_back({pair.first, pair.second});
    for (const Color3B& c : m_tUsedColors) m_tChalkPenFiles.push_back({c});
    for (int i = 1; i <= kStampCount; ++i) m_tStampFiles.push_back({"stamp_" + std::to_string(i) + ".png"});
}

// Of the 21 entries the previous one cannot come up, and the one after it is twice as likely as
// the others: after entry 5, a draw of 5 or 6 gives 6.
Color3B ResourcesLoader::randomColor() const {
    const unsigned count = static_cast<unsigned>(m_tRandomColors.size());
    unsigned i = static_cast<unsigned long>(lrand48()) % count;
    // Stepping past the last entry keeps two strokes in a row apart without a second draw.
    if (i == s_lastRandomIndex) {
        ++i;
        // Wraps round at the end: if 20 was last and is drawn again, 21 becomes 0.
        if (i >= count) i = 0;
    }
    s_lastRandomIndex = i;
    return m_tRandomColors[i];
}

}  // namespace VimbleDraw
