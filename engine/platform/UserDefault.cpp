/*
 * Keeps settings as a map of strings in memory and mirrors them to one text file. The first get or
 * set after start or after reload() reads the file through parse(); later gets are answered from
 * the map, while a set changes the map and rewrites the whole file. The typed getters and setters
 * convert to and from text at the edge. ensureLoaded() and save() count on the caller holding
 * m_mutex, which is not recursive, so code that holds it must not call a public getter or setter.
 */
#include "engine/platform/UserDefault.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

constexpr const char* kHeader = "# carcare settings 1";

// One "key=value" per line; '\\', '=', newlines and CR are escaped so any text round-trips.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            // '=' becomes "\e", which holds no raw '=', so parse() can split a line at its first
            // '='. Key "a=b" with value "c" is stored as a\eb=c.
            case '=': out += "\\e"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

// Undoes escape() in one pass: a backslash takes the next character with it, so an escaped
// backslash followed by 'n' stays those two characters and does not turn into a newline. An
// unknown escape or a backslash at the very end gives nullopt, which makes parse() drop the line.
std::optional<std::string> unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\0') return std::nullopt;
        if (c != '\\') { out += c; continue; }
        if (++i == s.size()) return std::nullopt;
        switch (s[i]) {
            case '\\': out += '\\'; break;
            case 'e': out += '='; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return std::nullopt;
        }
    }
    return out;
}

// Line by line: a line that cannot be read (a bad escape, no '=', cut off without its '\n')
// is reported and skipped, so one bad line never costs the child every other setting.
std::map<std::string, std::string> parse(const std::string& text, const std::string& path) {
    std::map<std::string, std::string> values;
    size_t pos = 0;
    for (int number = 1; pos < text.size(); ++number) {
        size_t end = text.find('\n', pos);
        const bool cut = end == std::string::npos;  // every line we write ends in '\n'
        std::string_view line(text.data() + pos, (cut ? text.size() : end) - pos);
        pos = cut ? text.size() : end + 1;
        if (number == 1 && line == kHeader) continue;
        size_t eq = line.find('=');
        // A cut line is refused even when it has an '=': "coins=10" without its '\n' could be the
        // start of "coins=100".
        auto key = cut || eq == std::string_view::npos ? std::nullopt : unescape(line.substr(0, eq));
        auto value = key ? unescape(line.substr(eq + 1)) : std::nullopt;
        if (!value) {
            log("UserDefault: unreadable line %d of %s skipped", number, path.c_str());
            continue;
        }
        // When a key occurs twice, the later line wins.
        values[*key] = *value;
    }
    return values;
}

}  // namespace

UserDefault& UserDefault::instance() {
    static UserDefault ud;
    return ud;
}

std::string UserDefault::filePath() const {
    return FileUtils::instance().getWritablePath() + "UserDefault.txt";
}

void UserDefault::ensureLoaded() {
    if (m_loaded) return;
    // Set before the file is opened, so a missing file counts as loaded and empty, and is not
    // looked for again until reload().
    m_loaded = true;
    m_values.clear();
    std::string path = filePath();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;  // first run: nothing stored yet
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    m_values = parse(text, path);
}

void UserDefault::save() {
    std::string path = filePath();
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [k, v] : m_values) text += escape(k) + "=" + escape(v) + "\n";
    if (!FileUtils::writeFileAtomically(path, text.data(), text.size()))
        logOnce("cannot save settings: " + path, "UserDefault: cannot write %s: %s", path.c_str(),
                std::strerror(errno));
}

// Loading comes before the change because save() writes the whole map: without it, the first set
// of a run would replace the file with this one key. If the write fails, the new value still holds
// in memory.
void UserDefault::set(const std::string& key, std::string value) {
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    m_values[key] = std::move(value);
    save();
}

int UserDefault::getIntegerForKey(const std::string& key, int def) {
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    int v = 0;
    const std::string& s = it->second;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must use up the whole text: "12px", an empty value or one too large for int gives
    // def.
    return (ec == std::errc() && p == s.data() + s.size()) ? v : def;
}

void UserDefault::setIntegerForKey(const std::string& key, int value) { set(key, std::to_string(value)); }

std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) {
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    auto it = m_values.find(key);
    return it == m_values.end() ? def : it->second;
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) { set(key, value); }

bool UserDefault::getBoolForKey(const std::string& key, bool def) {
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    if (it->second == "true") return true;
    if (it->second == "false") return false;
    return def;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { set(key, value ? "true" : "false"); }

void UserDefault::reload() {
    std::lock_guard lock(m_mutex);
    m_loaded = false;
    m_values.clear();
}

}  // namespace engine
