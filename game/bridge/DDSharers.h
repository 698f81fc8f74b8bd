#pragma once
// Handing a picture file to the host's album or mail.
#include <string>

class DDSharers {
public:
    // path: a PNG the game wrote into its writable directory. Mail waits for the grown-ups'
    // gate; the album too when SHGrownUpGate::setGuardsAlbum(true) was called.
    static void shareByEmailWithFile(const std::string& path);
    static void saveToAlbumWithFile(const std::string& path);
    // The host reports that it saved a picture; nothing follows from it.
    static void pictureDidSave(int result);
};
