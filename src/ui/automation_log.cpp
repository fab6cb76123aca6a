/*
 * Appends event lines to the file named in the environment; both environment settings are read at
 * first use and then kept, so a later change to them has no effect.
 */
#include "ui/automation_log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace keyvane {

namespace {
const char* LogPath() {
    static const char* path = [] {
        const char* p = std::getenv("KEYVANE_AUTOMATION_LOG");
        return (p && *p) ? p : nullptr;
    }();
    return path;
}
std::mutex logMutex;
}  // namespace

bool AutomationLogEnabled() { return LogPath() != nullptr; }

bool AutomationAnswersBoxes() {
    static const bool shown = [] {
        const char* v = std::getenv("KEYVANE_AUTOMATION_SHOW_BOXES");
        return v && std::string(v) == "1";
    }();
    return AutomationLogEnabled() && !shown;
}

void AutomationLog(const std::string& line) {
    const char* path = LogPath();
    if (!path) return;
    // Opening, writing and closing happen under the lock, so lines from several threads do not
    // mix.
    std::lock_guard lock(logMutex);
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

}  // namespace keyvane
