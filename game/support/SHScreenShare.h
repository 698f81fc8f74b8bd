#pragma once
// Pictures of the screen for the host: drawn into a file in the writable directory, then handed
// to the device album or to mail.
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace SHScreenShare {

// The mail and Facebook picture, overwritten on every capture.
constexpr const char* kScreenPictureName = "screen.png";

// Draws the nodes, in list order and each with its own transform (layers land where they show),
// into a window-sized picture and writes it as a PNG without alpha to writable directory + name;
// uncovered pixels come out black. Only a plain file name is accepted ("screen.png"): a path or
// an empty name is logged and nothing is written. False on failure.
bool saveScreenToFile(const char* name, const std::vector<engine::Node*>& nodes);
// The album picture's file name: the stored integer "CAKE_PICTURE" (0 when unset) in decimal and
// ".png". Built from the number alone, so stored text can never steer the path.
std::string albumPictureName();
// Hands writable directory + albumPictureName() to the host's album; captures nothing.
void saveToAlbum();
// Frees the cached textures no node holds, then hands writable directory + "screen.png" to mail.
void mail();
// Writable directory + "screen.png": the Facebook share is the host's own.
std::string screenPicturePath();

}  // namespace SHScreenShare
