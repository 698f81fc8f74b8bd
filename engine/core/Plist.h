#pragma once
// Apple XML property lists: sprite-sheet frame lists and particle definitions.
// Dicts keep their key order. A bad file or a wrongly typed value is logged once with the
// file's name and reads as the default, so loaders never have to check every field.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

struct PlistEntry;

class PlistValue {
public:
    enum class Type { Null, Dict, Array, String, Integer, Real, Bool, Date, Data };

    PlistValue() = default;
    static PlistValue makeString(std::string s, Type t = Type::String);
    static PlistValue makeInteger(int64_t v);
    static PlistValue makeReal(double v);
    static PlistValue makeBool(bool v);
    static PlistValue makeArray(std::vector<PlistValue> items);
    static PlistValue makeDict(std::vector<PlistEntry> entries);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isDict() const { return m_type == Type::Dict; }
    bool isArray() const { return m_type == Type::Array; }

    // Integer, real or a numeric string as a number; `def` otherwise.
    double asNumber(double def = 0) const;
    // String, date and data (base64 text) as text; `def` otherwise.
    std::string asString(const std::string& def = "") const;
    // Bool, an integer (non-zero) or "true"/"false"; `def` otherwise.
    bool asBool(bool def = false) const;

    // A dict's entries in file order (empty for other types): iterate these for big dicts.
    const std::vector<PlistEntry>& entries() const { return m_dict; }
    // An array's items (empty for other types).
    const std::vector<PlistValue>& items() const { return m_array; }
    // The value under `key` in a dict, or nullptr. Linear in the dict's size.
    const PlistValue* find(std::string_view key) const;

    // Typed reads of a dict member. Missing keys give the default silently; a member of the
    // wrong type gives the default and is logged once with the file's name.
    double number(std::string_view key, double def = 0) const;
    std::string string(std::string_view key, const std::string& def = "") const;
    bool boolean(std::string_view key, bool def = false) const;
    // The member dict / array, or an empty one.
    const PlistValue& dict(std::string_view key) const;
    const std::vector<PlistValue>& array(std::string_view key) const;

    // The file this value came from ("" for values built in code); used in log lines.
    const std::string& source() const;
    void setSource(std::shared_ptr<const std::string> source);

private:
    const PlistValue* member(std::string_view key, const char* wanted, bool (*ok)(Type)) const;

    Type m_type = Type::Null;
    std::string m_string;
    int64_t m_integer = 0;
    double m_real = 0;
    bool m_bool = false;
    std::vector<PlistValue> m_array;
    std::vector<PlistEntry> m_dict;
    std::shared_ptr<const std::string> m_source;
};

struct PlistEntry {
    std::string key;
    PlistValue value;
};

const char* plistTypeName(PlistValue::Type type);

// Reads a plist through FileUtils. nullopt (logged once) for a missing file, malformed XML,
// a root element other than <plist> or a plist without a value.
std::optional<PlistValue> loadPlist(const std::string& path);
// Like loadPlist(), but the top value must also be a dict: what sheets and particles need.
std::optional<PlistValue> loadPlistDict(const std::string& path);
// Parses plist XML text; `sourceName` names it in log lines.
std::optional<PlistValue> parsePlist(std::string_view text, const std::string& sourceName = "<text>");

// "{x,y}" (spaces allowed) into a point / size; false, leaving `out` alone, when malformed.
bool parsePlistPoint(std::string_view text, Vec2& out);
bool parsePlistSize(std::string_view text, Size& out);
// "{{x,y},{w,h}}" into a rect; false, leaving `out` alone, when malformed.
bool parsePlistRect(std::string_view text, Rect& out);

}  // namespace engine
