#pragma once
// Profile files on disk: the per-user data folder, the profile cache file, validation, loading
// into and saving from the working configuration, new default files. Every save writes a
// temporary file beside its target and renames it over the target only once all bytes are
// written and flushed, so a failed save leaves the previous file as it was.
#include <filesystem>
#include <string>

#include "model/profile_file.h"

namespace keyvane {

struct WorkingConfig;

// A profile file read from disk: opened without blocking, only a regular file, only up to
// kMaxProfileFileBytes long, and only the fileSize bytes its header announces.
struct ProfileFileRead {
    int result = 0;  // 1 read; 0 missing, not a valid profile file or too large; -2 cannot be opened
    int error = 0;   // why it could not be opened or read: errno, or kNotRegularFile
    ProfileHeaderCheck check = ProfileHeaderCheck::TooShort;
    bool tooLarge = false;  // longer than the largest valid profile file
    std::string bytes;      // the fileSize bytes, when result is 1 and they were asked for
};
ProfileFileRead ReadProfileFile(const std::filesystem::path& file, bool wantBytes);

// The per-user data folder ($XDG_DATA_HOME/Pellmark), created when missing. False when it
// cannot be created.
bool EnsureDataFolder();

// The profile cache file, "$Profile0" in the data folder. The one file mirrors every profile of
// the keyboard, so the index does not change the result.
std::filesystem::path ProfileFilePath(int profileIndex);

// 1 valid; 0 missing, shorter than the image, longer than kMaxProfileFileBytes, or failing a
// check of its header (including a file shorter than the fileSize it states); -2 when it cannot
// be opened or is not a regular file. A header
// that fails shows the "PROFILE_FORMAT_ERROR" text, filled with the file's full path, in a
// message box; the other outcomes show nothing.
int ValidateProfileFile(const std::filesystem::path& file);

// Loads a profile file into config (emptied by the caller): 1 when the file was read and
// decoded whole; 0, config untouched, when it is missing, cannot be read or its header fails a
// check of validation.
int LoadProfileFile(const std::filesystem::path& file, WorkingConfig& config);

// LoadProfileFile into the working configuration, which the caller has emptied (under
// workingLock).
int LoadImageFile(const std::filesystem::path& file);

// Writes a new profile file with a default image (no macros, no strings). 1, or 0 when the file
// cannot be written.
int MakeDefaultImage(const std::filesystem::path& file);

// Writes the working configuration as a profile file (backups). Takes workingLock when takeLock
// is set; callers that hold it pass false. True when the whole file was written.
bool SaveConfigToFile(bool takeLock, const std::filesystem::path& file);

// Writes the working configuration to the profile cache file, only when that file exists
// already. 1 when written, 0 otherwise.
int SaveCurrentProfile(bool takeLock);

}  // namespace keyvane
