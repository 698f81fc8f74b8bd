/*
 * Checks how a language is chosen, first from a single code string and then from the competing
 * sources. The second part uses a fixture that saves the locale variables and points the settings
 * at a temporary directory, then puts both back. The order of precedence tested is override,
 * stored setting, LC_ALL, LC_MESSAGES, LANG, and finally English.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/PlatformTestSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Language.h"
#include "engine/platform/UserDefault.h"

using engine::LanguageType;

namespace {

// Letter case does not matter, and a region, encoding or modifier after the language is ignored:
// "KO_kr" gives Korean. The language part must match as a whole, so "jap" falls back to English.
// Numbers are checked apart from the names because reordering the enum would keep the names right
// but shift the numbers.
TEST(LanguageTest, CodesMapToTheNumbersTheTextTablesUse) {
    struct Case {
        const char* code;
        LanguageType type;
        int number;
    } cases[] = {
        {"en", LanguageType::English, 0},    {"ja_JP.UTF-8", LanguageType::Japanese, 1},
        {"zh_TW.UTF-8", LanguageType::Chinese, 2}, {"fr_FR", LanguageType::French, 3},
        {"it", LanguageType::Italian, 4},    {"de_DE@euro", LanguageType::German, 5},
        {"es-MX", LanguageType::Spanish, 6}, {"ru", LanguageType::Russian, 7},
        {"KO_kr", LanguageType::Korean, 8},  {"pt_BR", LanguageType::Portuguese, 9},
        {"ar", LanguageType::Arabic, 10},    {"C", LanguageType::English, 0},
        {"POSIX", LanguageType::English, 0}, {"", LanguageType::English, 0},
        {"nl_NL", LanguageType::English, 0}, {"jap", LanguageType::English, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::languageFromCode(c.code), c.type) << c.code;
        EXPECT_EQ(static_cast<int>(engine::languageFromCode(c.code)), c.number) << c.code;
    }
    EXPECT_STREQ(engine::languageCode(LanguageType::Japanese), "ja");
}

class CurrentLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : kVars) {
            const char* value = std::getenv(v);
            // An unset variable is saved as nullopt and an empty one as "", so that TearDown can
            // restore the difference.
            m_saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        m_savedWritable = engine::FileUtils::instance().getWritablePath();
        // The path changes before the reload, so the settings are read again with the temporary
        // directory in place. TearDown keeps the same order when it goes back.
        engine::FileUtils::instance().setWritablePath(m_dir.str());
        engine::UserDefault::instance().reload();
    }
    void TearDown() override {
        for (size_t i = 0; i < 3; ++i) setVar(kVars[i], m_saved[i]);
        // The override is process-wide and beats every other source, so leaving it set would
        // decide the language in later tests.
        engine::setLanguageOverride("");
        engine::FileUtils::instance().setWritablePath(m_savedWritable);
        engine::UserDefault::instance().reload();
    }
    static void setVar(const char* name, const std::optional<std::string>& value) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }

    static constexpr const char* kVars[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> m_saved;
    testsupport::TempDir m_dir;
    std::string m_savedWritable;
};

TEST_F(CurrentLanguageTest, SettingThenLocaleThenEnglish) {
    using S = std::optional<std::string>;
    struct Case {
        const char* label;
        S setting, lcAll, lcMessages, lang;
        LanguageType expected;
    } cases[] = {
        {"setting wins", "ja", "en_US.UTF-8", S(), "en_US.UTF-8", LanguageType::Japanese},
        {"LC_ALL before LANG", S(), "fr_FR.UTF-8", S(), "ja_JP.UTF-8", LanguageType::French},
        {"empty LC_ALL skipped", S(), "", "de_DE.UTF-8", "ja_JP.UTF-8", LanguageType::German},
        {"LANG alone", S(), S(), S(), "ja_JP.UTF-8", LanguageType::Japanese},
        {"unknown setting is English", "xx", S(), S(), "ja_JP.UTF-8", LanguageType::English},
        {"nothing set", S(), S(), S(), S(), LanguageType::English},
    };
    // Each case writes all three variables and the setting, so nothing carries over from the case
    // before. A missing setting is stored as "", which counts as no choice, whereas "xx" counts as
    // a choice and gives English despite the Japanese LANG.
    for (const auto& c : cases) {
        setVar("LC_ALL", c.lcAll);
        setVar("LC_MESSAGES", c.lcMessages);
        setVar("LANG", c.lang);
        engine::UserDefault::instance().setStringForKey("language", c.setting.value_or(""));
        EXPECT_EQ(engine::currentLanguage(), c.expected) << c.label;
    }
}

TEST_F(CurrentLanguageTest, OverrideBeatsSettingAndLocale) {
    setenv("LANG", "ja_JP.UTF-8", 1);
    engine::UserDefault::instance().setStringForKey("language", "ja");
    engine::setLanguageOverride("ko");
    EXPECT_EQ(engine::currentLanguage(), LanguageType::Korean);
    // An empty override removes it, and the stored "ja" takes effect again.
    engine::setLanguageOverride("");
    EXPECT_EQ(engine::currentLanguage(), LanguageType::Japanese);
}

}  // namespace
