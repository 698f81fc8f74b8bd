// The strings tables the choosers read their words from.
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "game/support/SHLanguages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    std::map<std::string, std::string> table;
    SHSupports::SHLanguages::parseTable(std::string(reinterpret_cast<const char*>(data), size), table);
    return 0;
}
