#pragma once
// Diagnostics of the library on stderr, off unless Debug(level > 0) or USBGATE_DEBUG is set.
#include <atomic>

namespace usbgate {

extern std::atomic<int> gDebugLevel;

void InitDebugLevelFromEnvironment();

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void LogDebug(const char* format, ...);

}  // namespace usbgate
