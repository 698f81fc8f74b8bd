// Contact sheet: every picture of a pack tiled into one labelled PNG for a quick look.
#pragma once

#include <string>

namespace assetgen {

// Writes out (a PNG) showing every .png under packDir; returns false when nothing was found.
bool writeContactSheet(const std::string& out, const std::string& packDir);

}  // namespace assetgen
