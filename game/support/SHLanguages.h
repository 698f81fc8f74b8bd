#pragma once
// Key-to-text lookup for the few words the doodle choosers show. The English key is its own
// English fallback, so a missing table or entry still shows something readable.
#include <map>
#include <string>

namespace SHSupports {

class SHLanguages {
public:
    // The one instance, loaded from "jp.txt" (Japanese) or "en.txt" (anything else) on first call.
    static SHLanguages* curLanguages();

    SHLanguages();
    virtual ~SHLanguages();

    // The text for key, or key itself when the table has no non-empty text for it. The result
    // stays valid until the table is reloaded; pass a key that outlives the call.
    const char* valueForString(const char* key);
    // Empties the table and loads it again: call after the device language changed.
    void resetCurrentLanguage();
    // The engine's language number when the table was loaded (0 English, 1 Japanese, ...).
    int getLanguage() const { return m_nLanguage; }

    // Adds every entry of a table's text to `table` (later keys win); returns how many entries
    // were skipped for having no key or no value. Exposed so the file format can be checked alone.
    static int parseTable(const std::string& text, std::map<std::string, std::string>& table);

private:
    void initCurLanguage();

    int m_nLanguage = 0;
    std::map<std::string, std::string> m_tTable;
};

}  // namespace SHSupports
