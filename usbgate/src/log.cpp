/*
 * Formats diagnostics into single prefixed lines on stderr, LogDebug only while gDebugLevel is
 * above 0.
 */
#include "log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace usbgate {

std::atomic<int> gDebugLevel{0};

void InitDebugLevelFromEnvironment() {
    // Unset or empty keeps the level a former Debug call set; text without a leading number gives
    // 0.
    if (const char* v = std::getenv("USBGATE_DEBUG"); v && *v) gDebugLevel = std::atoi(v) > 0 ? 1 : 0;
}

namespace {

void Print(const char* format, va_list args) {
    // Longer messages are cut at 511 characters.
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    std::fprintf(stderr, "libUsbGate: %s\n", line);
}

}  // namespace

void LogDebug(const char* format, ...) {
    if (gDebugLevel.load(std::memory_order_relaxed) <= 0) return;
    va_list args;
    va_start(args, format);
    Print(format, args);
    va_end(args);
}

void LogError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Print(format, args);
    va_end(args);
}

}  // namespace usbgate
