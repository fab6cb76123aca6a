#pragma once
// A profile file's bytes with its header changed and the checksum made to fit again.
#include <cstring>
#include <functional>
#include <string>

#include "model/config_image.h"

namespace keyvane::test {

inline std::string WithHeader(std::string bytes, const std::function<void(ImageHeader&)>& change) {
    ImageHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    change(h);
    h.checksum = HeaderChecksum(h);
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}

}  // namespace keyvane::test
