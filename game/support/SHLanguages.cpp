#include "game/support/SHLanguages.h"

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Language.h"

namespace SHSupports {

namespace {
// An entry holds at most this many characters after its opening quote; longer ones are cut.
constexpr std::size_t kMaxEntryChars = 10239;
}  // namespace

SHLanguages* SHLanguages::curLanguages() {
    // Kept for the life of the process: the returned text pointers must stay valid.
    static SHLanguages* s_instance = new SHLanguages();
    return s_instance;
}

SHLanguages::SHLanguages() { initCurLanguage(); }

SHLanguages::~SHLanguages() { m_tTable.clear(); }

const char* SHLanguages::valueForString(const char* key) {
    if (!key) return "";
    // Insertion on purpose: a looked-up key stays in the table, so its text pointer stays put.
    const std::string& text = m_tTable[key];
    return text.empty() ? key : text.c_str();
}

void SHLanguages::resetCurrentLanguage() {
    m_tTable.clear();
    initCurLanguage();
}

int SHLanguages::parseTable(const std::string& text, std::map<std::string, std::string>& table) {
    int skipped = 0;
    std::size_t pos = 0;
    while ((pos = text.find('"', pos)) != std::string::npos) {
        const std::size_t start = pos + 1;
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(start, std::min(end - start, kMaxEntryChars));
        pos = end == text.size() ? end : end + 1;

        // Pieces between quotes: key, separator, value.
        std::string pieces[3];
        std::size_t from = 0;
        int count = 0;
        while (count < 3) {
            const std::size_t quote = entry.find('"', from);
            pieces[count++] = entry.substr(from, quote == std::string::npos ? std::string::npos : quote - from);
            if (quote == std::string::npos) break;
            from = quote + 1;
        }
        if (count == 3 && !pieces[0].empty() && !pieces[2].empty()) {
            table[pieces[0]] = pieces[2];
        } else {
            ++skipped;
        }
    }
    return skipped;
}

void SHLanguages::initCurLanguage() {
    m_nLanguage = static_cast<int>(engine::currentLanguage());
    const char* file = m_nLanguage == static_cast<int>(engine::LanguageType::Japanese) ? "jp.txt" : "en.txt";
    const std::optional<std::string> text = engine::FileUtils::instance().getStringFromFile(file);
    if (!text || text->empty()) {
        engine::logOnce(std::string("SHLanguages missing ") + file, "SHLanguages: %s is missing or empty; keys stand for their texts", file);
        return;
    }
    const int skipped = parseTable(*text, m_tTable);
    if (skipped > 0) {
        engine::logOnce(std::string("SHLanguages skipped ") + file, "SHLanguages: %s: %d entries without a key or text were skipped", file, skipped);
    }
}

}  // namespace SHSupports
