#include "model/config_history.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>

#include "model/config_image.h"
#include "model/profile_file.h"
#include "model/profile_store.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace keyvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "profile-";
constexpr const char* kExtension = ".fwc";
// Nothing larger is a profile file: bigger files in the folder are not copies of ours, and the
// cache file is never read beyond it.
constexpr uint64_t kMaxCopyBytes = kMaxProfileFileBytes;
// Length of "profile-YYYYMMDD-HHMMSS".
constexpr int kStampEnd = 23;

// "profile-YYYYMMDD-HHMMSS[-N].fwc", the time in UTC so that names sort by time across changes
// of the clock's offset: that time, or nothing for other files.
std::optional<std::tm> TimeOfCopy(const std::string& name) {
    std::tm t{};
    int end = 0;
    // %n stores how many characters were read and does not count among the six fields; comparing
    // it with kStampEnd rejects names with shortened fields.
    if (std::sscanf(name.c_str(), "profile-%4d%2d%2d-%2d%2d%2d%n", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                    &t.tm_min, &t.tm_sec, &end) != 6 ||
        end != kStampEnd || !name.ends_with(kExtension))
        return std::nullopt;
    // std::tm counts years from 1900 and months from 0.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    return t;
}

std::string Stamp(std::time_t when, const char* format, bool utc) {
    std::tm t{};
    if (utc)
        gmtime_r(&when, &t);
    else
        localtime_r(&when, &t);
    // A format added later must give at most 31 characters.
    char text[32];
    std::strftime(text, sizeof text, format, &t);
    return text;
}

// Whether folder is a real folder (or absent), never a link to one: pruning through a link
// would delete another folder's files.
bool PlainFolder(const fs::path& folder) {
    std::error_code ec;
    const fs::file_status s = fs::symlink_status(folder, ec);
    return s.type() == fs::file_type::not_found || s.type() == fs::file_type::directory;
}

std::vector<HistoryEntry> ListFolder(const fs::path& folder) {
    std::vector<HistoryEntry> entries;
    std::error_code ec;
    if (!PlainFolder(folder)) return entries;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        std::optional<std::tm> t = TimeOfCopy(name);
        if (!t || !e.is_regular_file(ec) || e.is_symlink(ec) || e.file_size(ec) > kMaxCopyBytes || ec) continue;
        const std::time_t when = timegm(&*t);
        entries.push_back({e.path(), when, Stamp(when, "%Y-%m-%d %H:%M:%S", false)});
    }
    // Names sort by time; a suffix orders copies made in the same second.
    std::sort(entries.begin(), entries.end(), [](const HistoryEntry& a, const HistoryEntry& b) {
        const std::string an = a.file.filename().string(), bn = b.file.filename().string();
        return an.size() != bn.size() && an.compare(0, kStampEnd, bn, 0, kStampEnd) == 0 ? an.size() > bn.size() : an > bn;
    });
    return entries;
}

}  // namespace

fs::path HistoryFolder() { return UserDataFolder() / "history"; }

std::vector<HistoryEntry> ListHistory() { return ListFolder(HistoryFolder()); }

int KeepCurrentConfiguration() { return KeepConfigurationCopy(ProfileFilePath(0), HistoryFolder(), std::time(nullptr), kHistoryLimit); }

int KeepConfigurationCopy(const fs::path& cacheFile, const fs::path& folder, std::time_t now, size_t limit) {
    const std::optional<std::string> bytes = ReadWholeFile(cacheFile, kMaxCopyBytes);
    if (!bytes || bytes->size() < kImageBytes) return 0;
    if (!PlainFolder(folder)) {
        errno = ENOTDIR;
        return -1;
    }
    std::vector<HistoryEntry> entries = ListFolder(folder);
    // The newest copy is read only when its size matches.
    std::error_code ec;
    if (!entries.empty() && fs::file_size(entries.front().file, ec) == bytes->size() && !ec &&
        ReadWholeFile(entries.front().file, kMaxCopyBytes) == bytes)
        return 0;

    fs::create_directories(folder, ec);
    const std::string base = kPrefix + Stamp(now, "%Y%m%d-%H%M%S", true);
    fs::path target = folder / (base + kExtension);
    for (int n = 2; fs::exists(target, ec); ++n) target = folder / (base + "-" + std::to_string(n) + kExtension);
    if (!WriteFileAtomically(target, *bytes)) return -1;

    entries = ListFolder(folder);
    for (size_t i = limit; i < entries.size(); ++i) fs::remove(entries[i].file, ec);
    return 1;
}

}  // namespace keyvane
