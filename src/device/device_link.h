#pragma once
// What the files of the device link share among themselves; the rest of the program uses
// transport.h.
#include <atomic>

namespace keyvane {

// Set while the device link is stopped (StopDeviceLink until the next StartDeviceLink): no
// answer or event can come any more.
const std::atomic<bool>& DeviceLinkStopping();

}  // namespace keyvane
