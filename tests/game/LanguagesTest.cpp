// Localized strings: the table follows the device language, a key is its own fallback, and a
// bad or missing table is logged and leaves every key readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Language.h"
#include "game/support/SHLanguages.h"

using SHSupports::SHLanguages;

namespace {

// Checks how SHLanguages picks, parses and serves its text tables. The fixture's helpers feed the
// tests: useTables swaps the search paths for a temporary directory, load switches the language
// and resets the shared SHLanguages object, and logged counts the captured log lines. Search
// paths, language override, log tap and the SHLanguages object outlive a single test, so TearDown
// puts them back. A test that wants its own tables calls useTables before load.
class LanguagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::resetLogOnce();
        // The tap captures this, so it has to be gone before the fixture is destroyed; TearDown
        // clears it.
        engine::setLogTap([this](const std::string& line) { m_log.push_back(line); });
        m_savedPaths = engine::FileUtils::instance().searchPaths();
    }
    void TearDown() override {
        engine::FileUtils::instance().setSearchPaths(m_savedPaths);
        engine::setLanguageOverride("");
        SHLanguages::curLanguages()->resetCurrentLanguage();
        engine::setLogTap(nullptr);
        // m_dir stays empty in tests that never call useTables, and then there is nothing to
        // delete.
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
    }
    // A pack holding only the given text tables; "" as content means the file is absent.
    void useTables(const std::string& en, const std::string& jp) {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        m_dir = std::filesystem::temp_directory_path() / ("carcare_lang_" + std::to_string(getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        if (!en.empty()) std::ofstream(m_dir / "en.txt", std::ios::binary) << en;
        if (!jp.empty()) std::ofstream(m_dir / "jp.txt", std::ios::binary) << jp;
        // Replaces the whole list instead of adding to it, so a table left out here cannot be
        // found in the real pack.
        engine::FileUtils::instance().setSearchPaths({m_dir.string()});
    }
    // The override is set before the reset, so the reset object works with the new code. The
    // pointer returned is the same shared object each time, so a later load also changes what an
    // earlier pointer answers.
    SHLanguages* load(const char* code) {
        engine::setLanguageOverride(code);
        SHLanguages* strings = SHLanguages::curLanguages();
        strings->resetCurrentLanguage();
        return strings;
    }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    int logged(const std::string& text) const {
        int n = 0;
        for (const auto& l : m_log) n += l.find(text) != std::string::npos;
        return n;
    }

    std::vector<std::string> m_log;
    std::vector<std::string> m_savedPaths;
    std::filesystem::path m_dir;
};

TEST_F(LanguagesTest, JapaneseDevicesReadJpTxtAndEveryOtherLanguageEnTxt) {
    EXPECT_EQ(SHLanguages::curLanguages(), SHLanguages::curLanguages());
    struct Case {
        const char* code;
        int language;
        const char* stamp;
        const char* chalk;
    };
    // Only language 1 gets Japanese text; zh, ko and fr keep their own numbers yet read English,
    // and the unknown code xx comes out as 0, like en.
    const Case cases[] = {
        {"ja", 1, "スタンプ", "チョーク"}, {"en", 0, "Stamp", "Chalk"}, {"zh", 2, "Stamp", "Chalk"},
        {"ko", 8, "Stamp", "Chalk"},       {"fr", 3, "Stamp", "Chalk"}, {"xx", 0, "Stamp", "Chalk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SHLanguages* strings = load(c.code);
        EXPECT_EQ(strings->getLanguage(), c.language);
        EXPECT_STREQ(strings->valueForString("Stamp"), c.stamp);
        EXPECT_STREQ(strings->valueForString("Chalk"), c.chalk);
    }
    SHLanguages* ja = load("ja");
    for (const char* key : {"Pencil", "Highlighter", "Two-color pen", "Two-color Pen", "Color Pen"})
        EXPECT_STRNE(ja->valueForString(key), key) << key;
}

TEST_F(LanguagesTest, AKeyWithoutTextIsItsOwnText) {
    SHLanguages* strings = load("ja");
    const char* key = "Rainbow";
    // EXPECT_EQ on two const char* compares addresses, so the lookup must hand back the caller's
    // own pointer, not an equal copy.
    EXPECT_EQ(strings->valueForString(key), key);
    EXPECT_EQ(strings->valueForString(key), key) << "a second lookup of a missing key";
    EXPECT_STREQ(strings->valueForString(nullptr), "");
}

TEST_F(LanguagesTest, TextPointerStaysValidAcrossOtherLookups) {
    SHLanguages* strings = load("ja");
    const char* stamp = strings->valueForString("Stamp");
    // Each key is a temporary that dies with its statement, so the pointer returned for it must
    // not be kept.
    for (int i = 0; i < 200; ++i) strings->valueForString(("missing " + std::to_string(i)).c_str());
    EXPECT_EQ(strings->valueForString("Stamp"), stamp);
    EXPECT_STREQ(stamp, "スタンプ");
}

TEST_F(LanguagesTest, ParsesEntriesTheWayTheTablesAreWritten) {
    struct Case {
        const char* name;
        std::string text;
        std::map<std::string, std::string> expected;
        int skipped;
    };
    // Longer than one entry may be. The limit of 10239 characters counts from after the key's
    // opening quote: k" = " takes 6, leaving 10233 for the value. The rest is dropped, the entry
    // is not counted as skipped, and the next one is still read.
    const std::string longValue(20000, 'v');
    const Case cases[] = {
        {"two on one line", "\"a\" = \"A\"; \"b\" = \"B\";", {{"a", "A"}, {"b", "B"}}, 0},
        {"comments and blank lines", "// heading\n\n\"a\" = \"A\";\n// end\n", {{"a", "A"}}, 0},
        {"empty value", "\"Stamp\" = \"\";", {}, 1},
        {"no value", "\"Stamp\";\"a\" = \"A\";", {{"a", "A"}}, 1},
        {"unterminated last entry", "\"a\" = \"A\";\"b\" = \"B\"", {{"a", "A"}, {"b", "B"}}, 0},
        {"later key wins", "\"a\" = \"1\";\"a\" = \"2\";", {{"a", "2"}}, 0},
        {"value cut at the entry limit", "\"k\" = \"" + longValue + "\";\"a\" = \"A\";",
         {{"k", std::string(10239 - 6, 'v')}, {"a", "A"}}, 0},
        {"lone quote at the end", "\"a\" = \"A\";\"", {{"a", "A"}}, 1},
        {"nothing", "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> table;
        EXPECT_EQ(SHLanguages::parseTable(c.text, table), c.skipped);
        EXPECT_EQ(table, c.expected);
    }
}

TEST_F(LanguagesTest, MalformedTableIsLoggedAndKeepsWhatItCanRead) {
    // Only the Chalk line is usable: Stamp has an empty value, Pencil has no quotes and
    // Highlighter has no value.
    useTables("\"Chalk\" = \"Kreide\";\n\"Stamp\" = \"\";\nPencil = Bleistift;\n\"Highlighter\"\n", "");
    SHLanguages* strings = load("de");
    EXPECT_STREQ(strings->valueForString("Chalk"), "Kreide");
    EXPECT_STREQ(strings->valueForString("Stamp"), "Stamp");
    EXPECT_STREQ(strings->valueForString("Highlighter"), "Highlighter");
    // Several bad entries in one table still give a single log line.
    EXPECT_EQ(logged("en.txt"), 1);
}

TEST_F(LanguagesTest, MissingTableIsLoggedAndEveryKeyStandsForItself) {
    useTables("", "\"Chalk\" = \"チョーク\";");
    SHLanguages* strings = load("en");
    for (const char* key : {"Pencil", "Chalk", "Stamp"}) EXPECT_EQ(strings->valueForString(key), key);
    EXPECT_GE(logged("en.txt"), 1);

    // Makes a file that exists but is empty, which useTables cannot do because it leaves out a
    // table given as "". The temporary stream closes at the end of the statement, before load.
    std::ofstream(m_dir / "jp.txt", std::ios::binary | std::ios::trunc) << "";
    strings = load("ja");
    EXPECT_STREQ(strings->valueForString("Chalk"), "Chalk") << "an empty table holds nothing";
}

// The pack's two tables hold the same keys, every Japanese text in Japanese letters: no label the
// game shows stays English on a Japanese device.
TEST_F(LanguagesTest, ThePacksTablesGiveEveryKeyAJapaneseText) {
    // Uses EXPECT because a fatal ASSERT cannot return from a lambda that yields a value; an
    // unreadable file gives an empty map.
    auto table = [](const char* file) {
        std::map<std::string, std::string> t;
        const auto text = engine::FileUtils::instance().getStringFromFile(file);
        EXPECT_TRUE(text) << file;
        if (text) SHLanguages::parseTable(*text, t);
        return t;
    };
    const auto english = table("en.txt"), japanese = table("jp.txt");
    ASSERT_FALSE(english.empty());
    // Map keys are case-sensitive, so both spellings of the two-color pen need an entry.
    for (const char* key : {"Pencil", "Highlighter", "Two-color pen", "Two-color Pen", "Chalk", "Color Pen", "Stamp",
                            "For grown-ups", "Type the answer, then OK.", "quit?", "Yes", "No"})
        EXPECT_TRUE(english.count(key)) << key;
    for (const auto& [key, text] : english) {
        const auto it = japanese.find(key);
        // Fatal, because the next check dereferences the iterator.
        ASSERT_NE(it, japanese.end()) << key << " has no Japanese";
        // In UTF-8 every byte of a non-ASCII character is 0x80 or above; ス starts with 0xE3. The
        // cast matters where char is signed, as such bytes would be negative. One such byte is
        // enough, so text mixing in Latin letters passes.
        EXPECT_TRUE(std::any_of(it->second.begin(), it->second.end(), [](char c) { return (unsigned char)c >= 0x80; }))
            << key << ": " << it->second;
    }
    // The loop only proves that English keys exist in Japanese; equal sizes then rule out extra
    // Japanese keys.
    EXPECT_EQ(japanese.size(), english.size());
}

}  // namespace
