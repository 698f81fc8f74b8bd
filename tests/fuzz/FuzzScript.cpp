// The driver's script language.
#include <string>

#include "FuzzSupport.h"
#include "hosts/desktop/driver/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built with an explicit size, so zero bytes inside the input reach the parser.
    carcare::parseScript(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
