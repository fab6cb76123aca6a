// Profile files are outside input (backups the user picks, the cache file). Any bytes must
// validate and load without reading outside them; whatever loads must save as a valid file that
// loads completely and saves again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace keyvane;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckProfileHeader(bytes.substr(0, sizeof(ImageHeader)), size);

    WorkingConfig loaded;
    DecodeProfileFile(bytes, loaded);
    if (!loaded.image) return 0;
    std::string saved;
    if (!EncodeProfileFile(loaded, saved)) __builtin_trap();
    if (CheckProfileHeader(saved, saved.size()) != ProfileHeaderCheck::Valid) __builtin_trap();

    WorkingConfig reloaded;
    if (DecodeProfileFile(saved, reloaded) != 1) __builtin_trap();
    std::string resaved;
    if (!EncodeProfileFile(reloaded, resaved) || resaved != saved) __builtin_trap();
    return 0;
}
