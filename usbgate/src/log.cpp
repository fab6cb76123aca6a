#include "log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace usbgate {

std::atomic<int> gDebugLevel{0};

void InitDebugLevelFromEnvironment() {
    if (const char* v = std::getenv("USBGATE_DEBUG"); v && *v) gDebugLevel = std::atoi(v) > 0 ? 1 : 0;
}

void LogDebug(const char* format, ...) {
    if (gDebugLevel.load(std::memory_order_relaxed) <= 0) return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "libUsbGate: %s\n", line);
}

}  // namespace usbgate
