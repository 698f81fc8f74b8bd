#include "game/net/SHUrlEncoding.h"

#include <curl/curl.h>

namespace SHSupports {

std::string SHUrlEncoding::encoding(const std::string& text) {
    // curl_easy_escape does not need a handle since 7.82; passing null keeps it stateless.
    char* escaped = curl_easy_escape(nullptr, text.data(), int(text.size()));
    if (!escaped) return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

std::string SHUrlEncoding::decoding(const std::string& text) {
    int length = 0;
    char* plain = curl_easy_unescape(nullptr, text.data(), int(text.size()), &length);
    if (!plain) return {};
    std::string out(plain, std::size_t(length));
    curl_free(plain);
    return out;
}

}  // namespace SHSupports
