#pragma once
#include <memory>

#include "backend.h"

namespace usbgate {

// Real keyboards through hidapi's hidraw backend.
std::unique_ptr<Backend> MakeHidapiBackend();

}  // namespace usbgate
