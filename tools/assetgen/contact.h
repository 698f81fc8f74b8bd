// Contact sheet: every picture of a pack tiled into one labelled PNG for a quick look.
#pragma once

#include <string>

namespace assetgen {

// Writes out (a PNG) showing every picture of packDir at one density (1..4), each at its own
// pixels; a 3x or 4x sheet goes on several pages. Returns false when nothing was found.
bool writeContactSheet(const std::string& out, const std::string& packDir, int density = 1);

}  // namespace assetgen
