#pragma once
// The language the child's texts are shown in: a stored setting, else the system locale.
#include <string>

namespace engine {

// Numbered the way the game's text tables expect (English 0, Japanese 1, ...); never renumber.
enum class LanguageType {
    English = 0,
    Japanese = 1,
    Chinese = 2,
    French = 3,
    Italian = 4,
    German = 5,
    Spanish = 6,
    Russian = 7,
    Korean = 8,
    Portuguese = 9,
    Arabic = 10,
};

// The current language: the override if set, else the setting "language" (e.g. "ja"), else
// LC_ALL / LC_MESSAGES / LANG ("ja_JP.UTF-8" is Japanese), else English.
LanguageType currentLanguage();
// Maps "ja", "ja_JP.UTF-8", "pt-BR" ... to a language; anything unknown is English.
LanguageType languageFromCode(const std::string& code);
// The two-letter code: "en", "ja", "zh", ...
const char* languageCode(LanguageType language);
// Forces the language regardless of setting and locale; "" removes the override.
void setLanguageOverride(const std::string& code);

}  // namespace engine
