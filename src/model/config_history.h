#pragma once
// Earlier configurations: before an operation replaces what the keyboard holds, the profile
// cache file as it was is kept as a timestamped copy in the "history" folder of the data folder.
// The newest copies are kept, the oldest dropped; a copy identical to the newest one is not made
// again, so repeated operations on an unchanged configuration add nothing.
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace keyvane {

inline constexpr std::size_t kHistoryLimit = 30;

// The history folder: "history" in the data folder.
std::filesystem::path HistoryFolder();

struct HistoryEntry {
    std::filesystem::path file;
    std::time_t when = 0;  // when the copy was made
    std::string label;     // "YYYY-MM-DD HH:MM:SS" in local time, as shown in lists
};

// The kept copies, newest first. Files in the folder that are not copies of ours are ignored.
// A copy goes back to the keyboard with RestoreFromFile(entry.file) (device/keyboard_copy.h),
// which keeps the configuration it replaces in turn.
std::vector<HistoryEntry> ListHistory();

// Keeps the profile cache file as a new copy (named after the current time) and drops the
// oldest copies beyond kHistoryLimit. 1 when a copy was made; 0 when there was nothing to keep
// (no cache file, or the same bytes as the newest copy); -1 when the copy could not be written
// (errno tells why), also when the history folder is a link or not a folder: it is never
// followed. Files larger than a profile file can be are no copies of ours and are not listed.
int KeepCurrentConfiguration();

// The same for any file, into any folder: the seam the tests use and the work of the above.
int KeepConfigurationCopy(const std::filesystem::path& cacheFile, const std::filesystem::path& folder,
                          std::time_t now, std::size_t limit);

}  // namespace keyvane
