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

// A refusal the user must hear of (a folder or a peer that is not safe to use): always printed.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void LogError(const char* format, ...);

}  // namespace usbgate
