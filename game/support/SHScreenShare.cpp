#include "game/support/SHScreenShare.h"

#include <cctype>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "game/bridge/DDSharers.h"

using namespace engine;

namespace SHScreenShare {
namespace {
// The name is appended to the writable directory as it is, so anything that could climb out of
// it or into a sub-folder is refused rather than cleaned up.
bool isPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

std::string writablePath(const std::string& name) {
    return FileUtils::instance().getWritablePath() + name;
}
}  // namespace

bool saveScreenToFile(const char* name, const std::vector<Node*>& nodes) {
    const std::string file = name ? name : "";
    if (!isPlainFileName(file)) {
        logOnce("screenshot-name:" + file, "screenshot: refused file name \"%s\": not a plain file name", file.c_str());
        return false;
    }
    const Size win = Director::getInstance()->getWinSize();
    RenderTexture* picture = RenderTexture::create(int(win.width), int(win.height));
    if (!picture) {
        logOnce("screenshot-texture", "screenshot: no %dx%d render texture for %s", int(win.width), int(win.height),
                file.c_str());
        return false;
    }
    picture->setPosition(win.width * 0.5f, win.height * 0.5f);
    // Not cleared: a new texture starts transparent, which the opaque PNG turns black.
    picture->begin();
    for (Node* node : nodes)
        if (node) node->visit();
    picture->end();
    const std::string path = writablePath(file);
    if (!picture->saveToFile(path, false)) {
        logOnce("screenshot-write:" + path, "screenshot: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

std::string albumPictureName() {
    return std::to_string(UserDefault::instance().getIntegerForKey("CAKE_PICTURE", 0)) + ".png";
}

void saveToAlbum() {
    DDSharers::saveToAlbumWithFile(writablePath(albumPictureName()));
}

void mail() {
    // The mail composer opens over the game; give it the memory of textures nothing shows.
    TextureCache::instance().removeUnusedTextures();
    DDSharers::shareByEmailWithFile(writablePath(kScreenPictureName));
}

std::string screenPicturePath() {
    return writablePath(kScreenPictureName);
}

}  // namespace SHScreenShare
