// Property lists, and every typed read a caller makes of them.
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/Plist.h"

namespace {
// Visits the tree depth first. Every key gets every typed read whatever its value's real type, so
// mismatched reads are covered too; the results are dropped.
void walk(const engine::PlistValue& v, int depth) {
    // Bounds this function's own recursion, so a deeply nested input cannot exhaust the stack
    // here.
    if (depth > 300) return;
    if (v.isDict()) {
        for (const auto& e : v.entries()) {
            v.number(e.key);
            v.boolean(e.key);
            const std::string s = v.string(e.key);
            engine::Rect r;
            engine::Vec2 p;
            engine::parsePlistRect(s, r);
            engine::parsePlistPoint(s, p);
            v.dict(e.key);
            v.array(e.key);
            walk(e.value, depth + 1);
        }
    } else if (v.type() == engine::PlistValue::Type::Array) {
        for (const auto& item : v.items()) walk(item, depth + 1);
    } else {
        v.asNumber(0);
        v.asBool(false);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    // The view has no terminating zero, so the parser must go by the size.
    auto root = engine::parsePlist(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.plist");
    if (root) walk(*root, 0);
    return 0;
}
