#pragma once
// Percent-escaping of URL parts (form fields, query values) through libcurl.
#include <string>

namespace SHSupports {

class SHUrlEncoding {
public:
    // Escapes every byte except letters, digits and "-._~" ("a b&c" -> "a%20b%26c").
    static std::string encoding(const std::string& text);
    // Undoes %XX escapes; "+" stays "+". Embedded NULs are kept.
    static std::string decoding(const std::string& text);
};

}  // namespace SHSupports
