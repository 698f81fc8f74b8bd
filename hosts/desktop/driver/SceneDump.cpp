/*
 * Walks a node tree depth first and appends each node's JSON object to one shared string, indented
 * by depth. Helpers turn numbers, pairs and strings into valid JSON first, so the walk itself only
 * joins finished pieces. Hidden nodes are written too, marked by their visible flag. The scene
 * dump is the same walk started at the director's running scene.
 */
#include "hosts/desktop/driver/SceneDump.h"

#include <cmath>
#include <cstdio>

#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "hosts/desktop/driver/SceneQuery.h"

namespace carcare {
namespace {

std::string number(double v) {
    // JSON has no NaN or infinity.
    if (!std::isfinite(v)) return "null";
    if (v == 0) return "0";  // also folds -0
    char buf[32];
    // Six significant digits keep float noise out of the dump: 0.1f widened to a double prints as
    // 0.1, and 1234.5678 as 1234.57.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string pair(double a, double b) { return "[" + number(a) + "," + number(b) + "]"; }

std::string baseName(const std::string& path) {
    // Cuts at the last forward slash: "a/b/play1.png" gives "play1.png", and a path without a
    // slash comes back whole.
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void write(const engine::Node* n, std::string& out, int depth) {
    using engine::Rect;
    // Two spaces per level, so depth 3 indents by six. The same pad opens the object and, when
    // there are children, lines up its closing bracket.
    const std::string pad(std::size_t(depth) * 2, ' ');
    engine::Size size = n->getContentSize();
    // A render texture shows its picture through a sprite of its own, centred on its position.
    if (auto* rt = dynamic_cast<const engine::RenderTexture*>(n); rt && rt->getSprite())
        size = rt->getSprite()->getContentSize();
    const Rect world = worldBounds(n);
    out += pad + "{\"class\":" + jsonString(n->className());
    out += ",\"tag\":" + std::to_string(n->getTag());
    out += ",\"z\":" + std::to_string(n->getZOrder());
    out += ",\"position\":" + pair(n->getPositionX(), n->getPositionY());
    out += ",\"anchor\":" + pair(n->getAnchorPoint().x, n->getAnchorPoint().y);
    out += ",\"size\":" + pair(size.width, size.height);
    out += ",\"scale\":" + pair(n->getScaleX(), n->getScaleY());
    out += ",\"rotation\":" + number(n->getRotation());
    out += std::string(",\"visible\":") + (n->isVisible() ? "true" : "false");
    out += ",\"opacity\":" + std::to_string(n->getOpacity());
    out += ",\"world\":[" + number(world.origin.x) + "," + number(world.origin.y) + "," +
           number(world.size.width) + "," + number(world.size.height) + "]";
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(n)) {
        const engine::Texture2D* t = sprite->getTexture();
        out += ",\"texture\":" + jsonString(t ? baseName(t->getPath()) : "");
        // A frame of a sprite sheet is known by its own name; the sheet's file says little.
        if (!sprite->getFrameName().empty()) out += ",\"frame\":" + jsonString(sprite->getFrameName());
    }
    const auto& children = n->getChildren();
    // A leaf closes on its own line. No newline is added here, because the caller adds the comma
    // or line end after each child.
    if (children.empty()) {
        out += ",\"children\":[]}";
        return;
    }
    out += ",\"children\":[\n";
    for (std::size_t i = 0; i < children.size(); ++i) {
        write(children[i], out, depth + 1);
        // JSON allows no comma after the last element, so only the children before it get one.
        out += i + 1 < children.size() ? ",\n" : "\n";
    }
    out += pad + "]}";
}

}  // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    // The bytes are read as unsigned, otherwise a UTF-8 byte of 0x80 or more could be negative and
    // be caught by the control character test below.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);  // UTF-8 passes through unchanged
            }
        }
    }
    return out + "\"";
}

std::string dumpNodeJson(const engine::Node* node) {
    // The bare word has no line end, while a dumped tree ends with one.
    if (!node) return "null";
    std::string out;
    write(node, out, 0);
    return out + "\n";
}

std::string dumpRunningSceneJson() {
    engine::Director* d = engine::Director::peekInstance();
    // Without a director, or with no running scene, the null pointer is passed on and comes out as
    // "null".
    return dumpNodeJson(d ? d->getRunningScene() : nullptr);
}

}  // namespace carcare
