#include "model/profile_list.h"

#include <cerrno>
#include <system_error>

#include "model/lang_text.h"
#include "model/profile_store.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace keyvane {

namespace fs = std::filesystem;

bool ProfileFileUsable(const fs::path& file) { return ReadProfileFile(file, false).result == 1; }

std::string ProfileFileProblem(const fs::path& file) {
    const ProfileFileRead read = ReadProfileFile(file, false);
    if (read.result == 1) return {};
    if (read.error == ENOENT || read.error == ENOTDIR) return "PROFILE_ROW_MISSING";
    if (read.error == kNotRegularFile) return "PROFILE_ROW_NOT_A_FILE";
    if (read.error == EACCES || read.error == EPERM) return "PROFILE_ROW_NO_ACCESS";
    if (read.tooLarge) return "PROFILE_ROW_TOO_LARGE";
    return "PROFILE_ROW_DAMAGED";
}

ProfileRow MakeProfileRow(fs::path file, int keyboardProfile) {
    ProfileRow row;
    row.usable = ProfileFileUsable(file);
    // Moved only after the usability check above, which still needs the path.
    row.file = std::move(file);
    row.keyboardProfile = keyboardProfile;
    return row;
}

std::vector<ProfileRow> InitialProfileRows(int onBoard, const std::vector<std::string>& stored) {
    std::vector<ProfileRow> rows;
    for (int i = 0; i < onBoard; ++i) rows.push_back(MakeProfileRow(ProfileFilePath(i), i));
    const fs::path cache = ProfileFilePath(0).lexically_normal();
    for (const std::string& path : stored) {
        // The comparison is textual, so "data/./$Profile0" matches "data/$Profile0", but a
        // symbolic link to the cache file does not.
        if (path.empty() || fs::path(path).lexically_normal() == cache) continue;
        rows.push_back(MakeProfileRow(path));
    }
    return rows;
}

std::string RowNameText(const ProfileRow& row, const LangTexts& texts) {
    if (row.keyboardProfile < 0) return row.file.stem().string();
    return texts.Text("PROFILE_" + std::to_string(row.keyboardProfile + 1));
}

std::string RowFolderText(const ProfileRow& row) {
    fs::path folder = row.file.parent_path();
    if (folder.empty()) return {};
    folder /= "";  // the trailing separator
    return folder.string();
}

std::vector<std::string> StoredPaths(const std::vector<ProfileRow>& rows) {
    std::vector<std::string> paths;
    paths.reserve(rows.size());
    for (const ProfileRow& row : rows) paths.push_back(row.file.string());
    return paths;
}

int ProfileOfRow(const std::vector<ProfileRow>& rows, int row) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return -1;
    return rows[static_cast<size_t>(row)].keyboardProfile;
}

int RowOfProfile(const std::vector<ProfileRow>& rows, int profile) {
    // Without this, -1 would match the first row of a user's file.
    if (profile < 0) return -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].keyboardProfile == profile) return static_cast<int>(i);
    return -1;
}

fs::path NewProfileStartPath(const std::string& newName) {
    fs::path name = fs::path(newName).filename();
    // A name ending in a separator has an empty filename, and "." or ".." would name a folder
    // rather than a file.
    if (name.empty() || name == "." || name == "..") name = "profile";
    return UserDataFolder() / name;
}

}  // namespace keyvane
