/*
 * Turns property-list XML into a tree of PlistValue and reads typed members out of it.
 * parsePlist() checks the document and hands its first value to Parser, which recurses through
 * dicts and arrays and stamps each value with the shared source name. Malformed XML or a wrong
 * root fails the whole parse, while a bad value inside is logged and replaced, and the rest is
 * kept. Readers then ask a dict for a key with a default, and member() logs a value of the wrong
 * type once. The point, size and rect functions at the end parse the brace notation held in
 * strings.
 */
#include "engine/core/Plist.h"

#include <pugixml.hpp>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

// These three are returned by reference when there is nothing to return, so they must outlive the
// callers' use of them.
const std::string kNoSource;
const PlistValue kEmptyDict = PlistValue::makeDict({});
const std::vector<PlistValue> kEmptyArray;

// The cast matters: isspace() is undefined for negative char values, which bytes of UTF-8 text can
// be.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Succeeds only if the whole trimmed text is one number: " +12 " gives 12, while "12px" and ""
// fail. On failure `out` is left as it was, and callers rely on that to keep their preset value.
template <class T>
bool parseNumber(std::string_view s, T& out) {
    s = trim(s);
    // from_chars does not accept a leading plus sign.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    T v{};
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    // This libc++ (the web build's) has no floating-point from_chars; strtod reads the same
    // decimal forms in the C locale the game runs in.
    if constexpr (std::is_floating_point_v<T>) {
        // strtod would read hexadecimal, which from_chars in its default format does not.
        if (s.find_first_of("xX") != std::string_view::npos) return false;
        // strtod needs a terminated string, and a view into a longer text has no terminator of its
        // own.
        const std::string text(s);
        char* end = nullptr;
        errno = 0;
        v = T(std::strtod(text.c_str(), &end));
        if (errno == ERANGE || end != text.c_str() + text.size()) return false;
        out = v;
        return true;
    } else
#endif
    {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || p != s.data() + s.size()) return false;
        out = v;
        return true;
    }
}

// Lives for one parse. Every value made by it shares the one source string instead of copying it.
struct Parser {
    std::shared_ptr<const std::string> source;

    // The message is part of the key, so the same complaint about the same source appears once,
    // however often it is parsed.
    void complain(const std::string& what) {
        logOnce("plist " + *source + ": " + what, "plist %s: %s", source->c_str(), what.c_str());
    }

    // Recursion goes through here rather than straight to convert(), so nested values get their
    // source too.
    PlistValue value(const pugi::xml_node& node, int depth) {
        PlistValue v = convert(node, depth);
        v.setSource(source);
        return v;
    }

    // Picks the conversion by element name. An unreadable value is either a zero or an empty
    // value; member() treats the empty one as absent, so only then does the reader's default
    // apply.
    PlistValue convert(const pugi::xml_node& node, int depth) {
        // Deeply nested input is hostile or broken; stop before the stack does.
        if (depth > 256) {
            complain("nested too deeply");
            return {};
        }
        std::string_view name = node.name();
        std::string_view text = node.text().get();
        if (name == "dict") return dict(node, depth);
        if (name == "array") {
            std::vector<PlistValue> items;
            for (auto child = node.first_child(); child; child = child.next_sibling())
                if (child.type() == pugi::node_element) items.push_back(value(child, depth + 1));
            return PlistValue::makeArray(std::move(items));
        }
        // Plain strings keep their surrounding whitespace; dates and data below are trimmed.
        if (name == "string") return PlistValue::makeString(std::string(text));
        if (name == "date") return PlistValue::makeString(std::string(trim(text)), PlistValue::Type::Date);
        if (name == "data") return PlistValue::makeString(std::string(trim(text)), PlistValue::Type::Data);
        if (name == "integer") {
            int64_t i = 0;
            // "3.0" stops the integer parse at the dot, so it is read as a double and cast to 3.
            // The cast truncates: "3.7" also gives 3.
            if (!parseNumber(text, i)) {
                // Some writers put "3.0" in an <integer>; keep its value rather than drop it.
                double d = 0;
                if (!parseNumber(text, d)) {
                    complain("bad integer '" + std::string(text) + "'");
                    return PlistValue::makeInteger(0);
                }
                // 2^63 itself does not fit; a value outside the type reads as the reader's default.
                if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) {
                    complain("integer '" + std::string(text) + "' out of range");
                    return {};
                }
                i = static_cast<int64_t>(d);
            }
            return PlistValue::makeInteger(i);
        }
        if (name == "real") {
            double d = 0;
            // A failed parse leaves d at 0, so a bad real reads as 0 and not as the reader's
            // default.
            if (!parseNumber(text, d)) complain("bad real '" + std::string(text) + "'");
            return PlistValue::makeReal(d);
        }
        if (name == "true") return PlistValue::makeBool(true);
        if (name == "false") return PlistValue::makeBool(false);
        complain("unknown element <" + std::string(name) + ">");
        return {};
    }

    // Keys and values are siblings in the XML, so the loop remembers the last key until its value
    // arrives. A key followed by another key is dropped, and so is a value with no key before it;
    // both are logged.
    PlistValue dict(const pugi::xml_node& node, int depth) {
        std::vector<PlistEntry> entries;
        std::string key;
        bool haveKey = false;
        for (auto child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            if (std::strcmp(child.name(), "key") == 0) {
                if (haveKey) complain("key '" + key + "' has no value");
                key = child.text().get();
                haveKey = true;
                continue;
            }
            if (!haveKey) {
                complain(std::string("value <") + child.name() + "> without a key");
                continue;
            }
            PlistValue v = value(child, depth + 1);
            haveKey = false;
            // A repeated key keeps its first place and takes the later value.
            bool replaced = false;
            // With a=1, b=2, a=3 the result is a=3, b=2. The search is linear because entries keep
            // document order.
            for (auto& e : entries)
                if (e.key == key) { e.value = std::move(v); replaced = true; break; }
            if (!replaced) entries.push_back({std::move(key), std::move(v)});
            // The key may have been moved from just above; clearing it puts it back in a known
            // state.
            key.clear();
        }
        if (haveKey) complain("key '" + key + "' has no value");
        return PlistValue::makeDict(std::move(entries));
    }
};

// These predicates tell member() which stored types a reader accepts. Strings count as numbers and
// bools because asNumber() and asBool() can parse them.
bool isNumeric(PlistValue::Type t) {
    return t == PlistValue::Type::Integer || t == PlistValue::Type::Real || t == PlistValue::Type::String;
}
bool isText(PlistValue::Type t) {
    return t == PlistValue::Type::String || t == PlistValue::Type::Date || t == PlistValue::Type::Data;
}
bool isBoolish(PlistValue::Type t) {
    return t == PlistValue::Type::Bool || t == PlistValue::Type::Integer || t == PlistValue::Type::String;
}
bool isDictType(PlistValue::Type t) { return t == PlistValue::Type::Dict; }
bool isArrayType(PlistValue::Type t) { return t == PlistValue::Type::Array; }

// Reads "{a,b}" from the front of `s`, advancing it.
bool takePair(std::string_view& s, float& a, float& b) {
    s = trim(s);
    if (s.empty() || s.front() != '{') return false;
    size_t close = s.find('}');
    if (close == std::string_view::npos) return false;
    // From "{1,2},{3,4}" this takes "1,2", and the view is later left at ",{3,4}" for the caller
    // to go on with.
    std::string_view inner = s.substr(1, close - 1);
    size_t comma = inner.find(',');
    if (comma == std::string_view::npos) return false;
    // Spaces around either number are fine, as parseNumber() trims. "{1,2,3}" fails because "2,3"
    // is not a number. `a` may already be written when `b` fails.
    if (!parseNumber(inner.substr(0, comma), a) || !parseNumber(inner.substr(comma + 1), b)) return false;
    s.remove_prefix(close + 1);
    return true;
}

}  // namespace

const char* plistTypeName(PlistValue::Type type) {
    switch (type) {
        case PlistValue::Type::Null: return "nothing";
        case PlistValue::Type::Dict: return "dict";
        case PlistValue::Type::Array: return "array";
        case PlistValue::Type::String: return "string";
        case PlistValue::Type::Integer: return "integer";
        case PlistValue::Type::Real: return "real";
        case PlistValue::Type::Bool: return "bool";
        case PlistValue::Type::Date: return "date";
        case PlistValue::Type::Data: return "data";
    }
    // Reached only for a value that is none of the enumerators above.
    return "?";
}

// Dates and data are kept as text in the same field as strings; only the type tag tells them
// apart.
PlistValue PlistValue::makeString(std::string s, Type t) {
    PlistValue v;
    v.m_type = t;
    v.m_string = std::move(s);
    return v;
}
PlistValue PlistValue::makeInteger(int64_t i) {
    PlistValue v;
    v.m_type = Type::Integer;
    v.m_integer = i;
    return v;
}
PlistValue PlistValue::makeReal(double d) {
    PlistValue v;
    v.m_type = Type::Real;
    v.m_real = d;
    return v;
}
PlistValue PlistValue::makeBool(bool b) {
    PlistValue v;
    v.m_type = Type::Bool;
    v.m_bool = b;
    return v;
}
PlistValue PlistValue::makeArray(std::vector<PlistValue> items) {
    PlistValue v;
    v.m_type = Type::Array;
    v.m_array = std::move(items);
    return v;
}
PlistValue PlistValue::makeDict(std::vector<PlistEntry> entries) {
    PlistValue v;
    v.m_type = Type::Dict;
    v.m_dict = std::move(entries);
    return v;
}

// Returns `def` both for types that hold no number and for a string that does not parse, so a
// caller who must tell failure apart needs a default that cannot occur.
double PlistValue::asNumber(double def) const {
    switch (m_type) {
        case Type::Integer: return static_cast<double>(m_integer);
        case Type::Real: return m_real;
        case Type::String: {
            double d = 0;
            return parseNumber(std::string_view(m_string), d) ? d : def;
        }
        default: return def;
    }
}

std::string PlistValue::asString(const std::string& def) const { return isText(m_type) ? m_string : def; }

// Strings must match exactly: "true" and "1" are true, "false" and "0" are false, and anything
// else, such as "YES", gives `def`. Integers are true when not zero.
bool PlistValue::asBool(bool def) const {
    switch (m_type) {
        case Type::Bool: return m_bool;
        case Type::Integer: return m_integer != 0;
        case Type::String:
            if (m_string == "true" || m_string == "1") return true;
            if (m_string == "false" || m_string == "0") return false;
            return def;
        default: return def;
    }
}

// Returns a pointer into this value's own entries, so it is good only while this value lives and
// its entries stay put.
const PlistValue* PlistValue::find(std::string_view key) const {
    for (const auto& e : m_dict)
        if (e.key == key) return &e.value;
    return nullptr;
}

const std::string& PlistValue::source() const { return m_source ? *m_source : kNoSource; }

void PlistValue::setSource(std::shared_ptr<const std::string> source) { m_source = std::move(source); }

// The shared gate of the typed readers below. A missing key gives nullptr silently, since defaults
// are normal; a present value of a type that `ok` refuses gives nullptr and a log line.
const PlistValue* PlistValue::member(std::string_view key, const char* wanted, bool (*ok)(Type)) const {
    const PlistValue* v = find(key);
    // A value that could not be read was logged when it was parsed.
    if (!v || v->m_type == Type::Null) return nullptr;
    if (ok(v->m_type)) return v;
    std::string k(key);
    // The key holds source and member name but not the type, so each member of a source is
    // reported once.
    logOnce("plist type " + source() + ":" + k, "plist %s: '%s' is %s, expected %s", source().c_str(),
            k.c_str(), plistTypeName(v->m_type), wanted);
    return nullptr;
}

double PlistValue::number(std::string_view key, double def) const {
    const PlistValue* v = member(key, "a number", isNumeric);
    if (!v) return def;
    // NaN serves as the failure mark, because the caller's own default could equal a number really
    // in the file. NaN is the one value that differs from itself, which the next test uses.
    double d = v->asNumber(std::numeric_limits<double>::quiet_NaN());
    if (d != d) {
        std::string k(key);
        logOnce("plist type " + source() + ":" + k, "plist %s: '%s' is not a number: '%s'", source().c_str(),
                k.c_str(), v->m_string.c_str());
        return def;
    }
    return d;
}

std::string PlistValue::string(std::string_view key, const std::string& def) const {
    const PlistValue* v = member(key, "a string", isText);
    return v ? v->m_string : def;
}

// A string that passes the type check but is no known bool word falls back to `def` without a log
// line.
bool PlistValue::boolean(std::string_view key, bool def) const {
    const PlistValue* v = member(key, "a bool", isBoolish);
    return v ? v->asBool(def) : def;
}

// Always returns a usable dict, so lookups can be chained: with "a" missing, dict("a").number("b",
// 5) gives 5. The reference points into this value or to the shared empty dict, so do not keep it
// longer than this value.
const PlistValue& PlistValue::dict(std::string_view key) const {
    const PlistValue* v = member(key, "a dict", isDictType);
    return v ? *v : kEmptyDict;
}

// Same lifetime rule as dict(); a missing or mistyped array reads as empty, so callers can loop
// over it unchecked.
const std::vector<PlistValue>& PlistValue::array(std::string_view key) const {
    const PlistValue* v = member(key, "an array", isArrayType);
    return v ? v->m_array : kEmptyArray;
}

// Returns nullopt only when there is no top value to give: malformed XML, another root element, or
// an empty root. Faults deeper down still yield a tree. The values copy their text, so they
// outlive the XML document, which dies here.
std::optional<PlistValue> parsePlist(std::string_view text, const std::string& sourceName) {
    Parser parser{std::make_shared<const std::string>(sourceName)};
    pugi::xml_document doc;
    auto result = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        logOnce("plist malformed " + sourceName, "plist %s: malformed XML (%s at offset %lld)",
                sourceName.c_str(), result.description(), static_cast<long long>(result.offset));
        return std::nullopt;
    }
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "plist") != 0) {
        logOnce("plist root " + sourceName, "plist %s: root element is <%s>, expected <plist>",
                sourceName.c_str(), root.name());
        return std::nullopt;
    }
    // Takes the first element and skips comments or text before it; further elements are ignored.
    pugi::xml_node top = root.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    if (!top) {
        logOnce("plist root " + sourceName, "plist %s: holds no value", sourceName.c_str());
        return std::nullopt;
    }
    return parser.value(top, 0);
}

std::optional<PlistValue> loadPlist(const std::string& path) {
    auto text = FileUtils::instance().getStringFromFile(path);
    if (!text) return std::nullopt;
    return parsePlist(*text, path);
}

// Adds the check that callers reading members need. A file that cannot be read and a top value
// that is no dict both give nullopt.
std::optional<PlistValue> loadPlistDict(const std::string& path) {
    auto value = loadPlist(path);
    if (value && !value->isDict()) {
        logOnce("plist root " + path, "plist %s: top value is %s, expected dict", path.c_str(),
                plistTypeName(value->type()));
        return std::nullopt;
    }
    return value;
}

bool parsePlistPoint(std::string_view text, Vec2& out) {
    float x, y;
    // Anything but whitespace after the closing brace is an error. `out` is written only on
    // success, so a caller can preset a default.
    if (!takePair(text, x, y) || !trim(text).empty()) return false;
    out = {x, y};
    return true;
}

bool parsePlistSize(std::string_view text, Size& out) {
    Vec2 p;
    if (!parsePlistPoint(text, p)) return false;
    out = {p.x, p.y};
    return true;
}

// Reads "{{x,y},{w,h}}". For "{{0,0},{32,48}}" the outer braces come off first, the first pair
// leaves ",{32,48}", the comma is dropped and the second pair gives width 32 and height 48. A
// missing comma or leftover text fails, and `out` then stays untouched.
bool parsePlistRect(std::string_view text, Rect& out) {
    text = trim(text);
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return false;
    std::string_view inner = text.substr(1, text.size() - 2);
    float x, y, w, h;
    if (!takePair(inner, x, y)) return false;
    inner = trim(inner);
    if (inner.empty() || inner.front() != ',') return false;
    inner.remove_prefix(1);
    if (!takePair(inner, w, h) || !trim(inner).empty()) return false;
    out = Rect(x, y, w, h);
    return true;
}

}  // namespace engine
