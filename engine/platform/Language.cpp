/*
 * Picks the language from the first source that has a value: the override, the stored setting,
 * then the locale variables. Each source's text goes through languageFromCode(), which falls back
 * to English, so an unknown code in an earlier source still ends the search. The override is
 * shared state behind g_mutex.
 */
#include "engine/platform/Language.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "engine/platform/UserDefault.h"

namespace engine {
namespace {

struct Entry {
    const char* code;
    LanguageType type;
};

constexpr Entry kLanguages[] = {
    {"en", LanguageType::English}, {"ja", LanguageType::Japanese}, {"zh", LanguageType::Chinese},
    {"fr", LanguageType::French},  {"it", LanguageType::Italian},  {"de", LanguageType::German},
    {"es", LanguageType::Spanish}, {"ru", LanguageType::Russian},  {"ko", LanguageType::Korean},
    {"pt", LanguageType::Portuguese}, {"ar", LanguageType::Arabic},
};

std::mutex g_mutex;
std::string g_override;

}  // namespace

LanguageType languageFromCode(const std::string& code) {
    // Only the language part counts: "zh_TW.UTF-8" and "zh-Hans" are both Chinese.
    std::string lang;
    for (char c : code) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The whole letter run must match: "pt-BR" stops at the hyphen and finds "pt", but "jpn"
    // matches nothing and becomes English.
    for (const auto& e : kLanguages)
        if (lang == e.code) return e.type;
    return LanguageType::English;
}

const char* languageCode(LanguageType language) {
    for (const auto& e : kLanguages)
        if (e.type == language) return e.code;
    return "en";
}

void setLanguageOverride(const std::string& code) {
    std::lock_guard lock(g_mutex);
    g_override = code;
}

LanguageType currentLanguage() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_override.empty()) return languageFromCode(g_override);
    }
    std::string setting = UserDefault::instance().getStringForKey("language");
    if (!setting.empty()) return languageFromCode(setting);
    // POSIX precedence for message catalogues: the first non-empty of these decides.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        // LC_ALL=C decides for English even when LANG is ja_JP.UTF-8, because "c" is not in the
        // table.
        if (value && *value) return languageFromCode(value);
    }
    return LanguageType::English;
}

}  // namespace engine
