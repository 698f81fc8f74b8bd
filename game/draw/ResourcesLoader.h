#pragma once
// The doodle module's fixed catalogue: pen colours, two-colour pairs, the random-colour palette,
// one entry per choosable colour of each pen kind, and the stamp frames. Read-only; reach it as
// CPSingleton<VimbleDraw::ResourcesLoader>::instance().
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Color.h"
#include "game/draw/CPSingleton.h"

namespace VimbleDraw {

struct NormalPenFile {
    engine::Color3B m_tColor;
};

struct LightPenFile {
    engine::Color3B m_tColor;
};

struct DoubleColorPenFile {
    engine::Color3B m_tOutsideColor;
    engine::Color3B m_tInsideColor;
};

struct ChalkPenFile {
    engine::Color3B m_tColor;
};

// A frame name of the stamp sheet "DrawResources/stamp/stamp.plist".
struct StampFile {
    std::string m_sFileName;
};

class ResourcesLoader {
public:
    // first = outside colour, second = inside colour.
    using ColorPair = std::pair<engine::Color3B, engine::Color3B>;

    // The 24 pen colours; the colour indices of the scene and the choosers index this.
    const std::vector<engine::Color3B>& getUsedColors() const { return m_tUsedColors; }
    // The 24 two-colour pen pairs.
    const std::vector<ColorPair>& getDoubleColors() const { return m_tDoubleColors; }
    const std::vector<NormalPenFile>& getNormalPenFiles() const { return m_tNormalPenFiles; }
    const std::vector<LightPenFile>& getLightPenFiles() const { return m_tLightPenFiles; }
    const std::vector<DoubleColorPenFile>& getDoubleColorPenFiles() const { return m_tDoubleColorPenFiles; }
    const std::vector<ChalkPenFile>& getChalkPenFiles() const { return m_tChalkPenFiles; }
    // "stamp_1.png" … "stamp_24.png".
    const std::vector<StampFile>& getStampFiles() const { return m_tStampFiles; }

    // A colour of the 21-step hue circle, drawn with lrand48(); never the same entry twice in a row.
    engine::Color3B randomColor() const;
    // The 21 colours randomColor() draws from, in order.
    const std::vector<engine::Color3B>& getRandomColors() const { return m_tRandomColors; }

private:
    friend class CPSingleton<ResourcesLoader>;
    ResourcesLoader();

    std::vector<engine::Color3B> m_tUsedColors;
    std::vector<ColorPair> m_tDoubleColors;
    std::vector<engine::Color3B> m_tRandomColors;
    std::vector<NormalPenFile> m_tNormalPenFiles;
    std::vector<LightPenFile> m_tLightPenFiles;
    std::vector<DoubleColorPenFile> m_tDoubleColorPenFiles;
    std::vector<ChalkPenFile> m_tChalkPenFiles;
    std::vector<StampFile> m_tStampFiles;
};

}  // namespace VimbleDraw
