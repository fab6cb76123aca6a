#pragma once
// The working configuration (image, macros, string pool) that the editors change and the files
// store, and the upload snapshot, a frozen copy of it taken before each write to the keyboard.
//
// Locks: workingLock guards the WorkingConfig, snapshotLock the UploadSnapshot. Both are
// recursive (Apply holds workingLock around CommitSnapshot, which takes both again, and the
// upload takes snapshotLock once more) and are always taken in that order.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "model/config_image.h"
#include "model/macro_records.h"
#include "model/string_pool.h"
#include "model/uploader.h"

namespace keyvane {

struct WorkingConfig {
    std::unique_ptr<ConfigImage> image;  // none after FreeImage
    MacroTable macros;
    StringPool pool;
};

struct UploadSnapshot {
    std::unique_ptr<ConfigImage> image;  // header refreshed
    std::vector<MacroRecord> macros;
    std::vector<uint8_t> strings;  // packed string area
    uint32_t stringBytes = 0;
};

extern std::recursive_mutex workingLock;
extern std::recursive_mutex snapshotLock;

// The process-wide working configuration (guarded by workingLock) and upload snapshot
// (guarded by snapshotLock).
WorkingConfig& Working();
UploadSnapshot& Snapshot();

// Installs a default image as the working image, under workingLock. 1, or 0 when memory is
// short.
int MakeDefaultImage();
// Frees the working image.
void FreeImage();
// Frees every string of the pool.
void ClearStringPool();
// Frees the string of entry index, keeping totalBytes right.
void ReleaseEntryString(uint16_t index);
// Gives entry index (of kind 3 or 6) its string, replacing any previous one. False when the
// index is out of range.
bool SetEntryString(uint16_t index, std::u16string text);
// The same from UTF-8, the form the screens use.
bool SetEntryString(uint16_t index, std::string_view text);
// The string of entry index in UTF-8; empty when its slot is empty.
std::string EntryString(uint16_t index);

// Encodes the working configuration as a profile file into out: refreshes the working header
// (macro count, totalBytes), packs the strings (storing their offsets into the working entries)
// and appends image, macro records and string area. False, with out unchanged, when there is no
// working image or memory is short. Caller holds workingLock.
bool WriteImageFile(std::string& out);

// Takes workingLock and snapshotLock, rebuilds the UploadSnapshot from the WorkingConfig and
// hands it to uploader with both locks held, so the snapshot and the working configuration
// agree while it writes. The uploader's outcome; NothingToUpload, with nothing handed on, when
// there is no working image or memory is short.
UploadOutcome CommitSnapshot(Uploader& uploader, bool allProfiles);

}  // namespace keyvane
