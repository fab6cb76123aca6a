/*
 * Holds the process's one working configuration and one upload snapshot, and changes them under
 * their locks. The string functions keep pool.totalBytes equal to the sum of the slots'
 * byteLength, and that total goes into the snapshot's header and stringBytes. CommitSnapshot
 * copies the working state into the snapshot and runs the uploader before releasing either lock.
 */
#include "model/working_config.h"

#include <new>

#include "model/profile_file.h"
#include "platform/text_encoding.h"

namespace keyvane {

std::recursive_mutex workingLock;
std::recursive_mutex snapshotLock;

namespace {
WorkingConfig working;
UploadSnapshot snapshot;
}  // namespace

WorkingConfig& Working() { return working; }
UploadSnapshot& Snapshot() { return snapshot; }

int MakeDefaultImage() {
    auto image = std::unique_ptr<ConfigImage>(new (std::nothrow) ConfigImage);
    if (!image) return 0;
    BuildDefaultImage(*image);
    // Taken only once the new image is built, so a failed allocation leaves the current image in
    // place.
    std::lock_guard lock(workingLock);
    working.image = std::move(image);
    return 1;
}

void FreeImage() {
    std::lock_guard lock(workingLock);
    working.image.reset();
}

void ClearStringPool() {
    std::lock_guard lock(workingLock);
    for (StringSlot& slot : working.pool.slots) slot = StringSlot{};
    working.pool.totalBytes = 0;
}

void ReleaseEntryString(uint16_t index) {
    if (index >= kEntryCount) return;
    std::lock_guard lock(workingLock);
    StringSlot& slot = working.pool.slots[index];
    // A stored string counts its terminator, so even an empty one has length 2; 0 means there is
    // nothing to subtract.
    if (slot.byteLength == 0) return;
    working.pool.totalBytes -= slot.byteLength;
    slot = StringSlot{};
}

bool SetEntryString(uint16_t index, std::u16string text) {
    if (index >= kEntryCount) return false;
    // Up to the first NUL: the packed area keeps NUL-terminated strings.
    if (auto nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    std::lock_guard lock(workingLock);
    // Takes workingLock again, which its being recursive permits. The old length must leave
    // totalBytes before the slot is overwritten.
    ReleaseEntryString(index);
    StringSlot& slot = working.pool.slots[index];
    // Two bytes per UTF-16 unit plus a two-byte NUL: "abc" gives 2 * 3 + 2 = 8. Computed before
    // the move empties text.
    slot.byteLength = static_cast<uint32_t>(2 * text.size() + 2);
    slot.text = std::move(text);
    working.pool.totalBytes += slot.byteLength;
    return true;
}

bool SetEntryString(uint16_t index, std::string_view text) { return SetEntryString(index, Utf8ToUtf16(text)); }

std::string EntryString(uint16_t index) {
    if (index >= kEntryCount) return {};
    std::lock_guard lock(workingLock);
    return Utf16ToUtf8(working.pool.slots[index].text);
}

bool WriteImageFile(std::string& out) {
    std::lock_guard lock(workingLock);
    return EncodeProfileFile(working, out);
}

UploadOutcome CommitSnapshot(Uploader& uploader, bool allProfiles) {
    std::lock_guard wlock(workingLock);
    std::lock_guard slock(snapshotLock);
    // Cleared before the image check, so a commit without a working image leaves no data from the
    // previous upload behind.
    snapshot.image.reset();
    snapshot.macros.clear();
    snapshot.macros.shrink_to_fit();
    snapshot.strings.clear();
    snapshot.strings.shrink_to_fit();
    snapshot.stringBytes = 0;
    if (!working.image) return {};
    try {
        snapshot.image = std::make_unique<ConfigImage>(*working.image);
        RefreshHeader(*snapshot.image, working.macros.macroCount(), working.pool.totalBytes);
        snapshot.macros = working.macros.records;
        // The snapshot image keeps the offsets of the previous packing; the upload never reads
        // them, and the working image gets the new ones.
        snapshot.strings = PackStrings(*working.image, working.pool);
        snapshot.stringBytes = working.pool.totalBytes;
    } catch (const std::bad_alloc&) {
        return {};
    }
    return uploader.Upload(snapshot, allProfiles);
}

}  // namespace keyvane
