#pragma once
// Small stored settings by key, kept in "UserDefault.txt" in the writable directory.
// Every set rewrites the file atomically, so a crash leaves either the old or the new file.
#include <map>
#include <mutex>
#include <string>

namespace engine {

class UserDefault {
public:
    static UserDefault& instance();

    // The stored integer, or `def` when the key is unset or not an integer.
    int getIntegerForKey(const std::string& key, int def = 0);
    void setIntegerForKey(const std::string& key, int value);
    // The stored text, or `def` when unset.
    std::string getStringForKey(const std::string& key, const std::string& def = "");
    void setStringForKey(const std::string& key, const std::string& value);
    // The stored flag, or `def` when unset or not "true"/"false".
    bool getBoolForKey(const std::string& key, bool def = false);
    void setBoolForKey(const std::string& key, bool value);

    // Forgets what is in memory; the next get reads the file again (after setWritablePath()).
    void reload();
    // The settings file's path in the current writable directory.
    std::string filePath() const;

private:
    UserDefault() = default;
    void ensureLoaded();
    void set(const std::string& key, std::string value);
    void save();

    std::mutex m_mutex;
    bool m_loaded = false;
    std::map<std::string, std::string> m_values;
};

}  // namespace engine
