/*
 * Moves profile files between disk and the working configuration. ReadProfileFile is the common
 * way in: it checks size and header before validation or loading uses the result. Loading decodes
 * into a separate object first, and saving encodes the whole image in memory before the target is
 * replaced. workingLock guards the working configuration, and the takeLock flags let a caller that
 * already holds it save without locking twice.
 */
#include "model/profile_store.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "model/config_history.h"
#include "model/lang_text.h"
#include "model/profile_file.h"
#include "model/text_format.h"
#include "model/working_config.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/ui_bridge.h"

namespace keyvane {

namespace fs = std::filesystem;

namespace {

void ShowFormatError(const fs::path& file) {
    std::error_code ec;
    const fs::path full = fs::absolute(file, ec);
    // If the absolute path cannot be formed, the message shows the path as given.
    const std::string text = FormatTextWithString(LangText("PROFILE_FORMAT_ERROR", CurrentLanguageIndex()),
                                                  (ec ? file : full).string());
    Ui().messageBox(text, "", MessageBoxStyle{});
}

// Needs workingLock held, by the calling function or by its own caller. An encoding failure
// returns before the target is touched.
bool SaveWorkingConfig(const fs::path& file) {
    std::string bytes;
    if (!WriteImageFile(bytes)) return false;
    return WriteFileAtomically(file, bytes);
}

}  // namespace

bool EnsureDataFolder() {
    std::error_code ec;
    const fs::path folder = UserDataFolder();
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    // Asks again instead of using create_directories' result, which is also false when the folder
    // already exists, for instance because another process has just made it.
    return fs::is_directory(folder, ec);
}

fs::path ProfileFilePath(int /*profileIndex*/) { return UserDataFolder() / "$Profile0"; }

ProfileFileRead ReadProfileFile(const fs::path& file, bool wantBytes) {
    ProfileFileRead read;
    ReadOnlyFile in;
    if ((read.error = in.open(file)) != 0) {
        read.result = read.error == ENOENT ? 0 : -2;
        return read;
    }
    if (in.size() > kMaxProfileFileBytes) {
        // result stays 0 and check stays TooShort here, so this flag is what tells an oversized
        // file from a short one.
        read.tooLarge = true;
        return read;
    }
    std::optional<std::string> head = in.read(0, sizeof(ImageHeader));
    if (!head) {
        read.error = EIO;
        read.result = -2;
        return read;
    }
    // The real size goes in as well, so that the length stated in the header can be compared with
    // it.
    read.check = CheckProfileHeader(*head, in.size());
    if (read.check != ProfileHeaderCheck::Valid) return read;
    if (wantBytes) {
        // Only what the header announces: anything after fileSize is not part of the file.
        uint32_t fileSize;
        // Copied out because the character buffer need not be aligned for a uint32_t.
        std::memcpy(&fileSize, head->data() + offsetof(ImageHeader, fileSize), sizeof fileSize);
        std::optional<std::string> bytes = in.read(0, fileSize);
        // The file can shrink after the header check; a partial read counts as an I/O error.
        if (!bytes || bytes->size() != fileSize) {
            read.error = EIO;
            read.result = -2;
            return read;
        }
        read.bytes = std::move(*bytes);
    }
    read.result = 1;
    return read;
}

int ValidateProfileFile(const fs::path& file) {
    const ProfileFileRead read = ReadProfileFile(file, false);
    // A missing file also has result 0, but its check keeps the initial TooShort, so no message
    // box appears for it.
    if (read.result == 0 && !read.tooLarge && read.check != ProfileHeaderCheck::TooShort) ShowFormatError(file);
    return read.result;
}

int LoadProfileFile(const fs::path& file, WorkingConfig& config) {
    const ProfileFileRead read = ReadProfileFile(file, true);
    if (read.result != 1) return 0;
    // Decoded aside and moved in whole, so that a failure leaves config as it was.
    std::unique_ptr<WorkingConfig> loaded(new (std::nothrow) WorkingConfig);
    // Running out of memory is reported like an unreadable file, with config unchanged.
    if (!loaded || DecodeProfileFile(read.bytes, *loaded) != 1) return 0;
    config = std::move(*loaded);
    return 1;
}

int LoadImageFile(const fs::path& file) {
    // Held through the disk read and the decoding, so no other holder of the lock sees a
    // half-replaced configuration.
    std::lock_guard lock(workingLock);
    return LoadProfileFile(file, Working());
}

int MakeDefaultImage(const fs::path& file) {
    ConfigImage image;
    BuildDefaultImage(image);
    // The struct's memory is written as it stands, so its layout is the file format.
    return WriteFileAtomically(file, std::string_view(reinterpret_cast<const char*>(&image), sizeof image)) ? 1 : 0;
}

bool SaveConfigToFile(bool takeLock, const fs::path& file) {
    std::unique_lock lock(workingLock, std::defer_lock);
    if (takeLock) lock.lock();
    return SaveWorkingConfig(file);
}

int SaveCurrentProfile(bool takeLock) {
    const fs::path file = ProfileFilePath(0);
    // With takeLock false the lock object never owns the mutex and releases nothing on return.
    std::unique_lock lock(workingLock, std::defer_lock);
    if (takeLock) lock.lock();
    std::error_code ec;
    // An error while looking counts as absent, and nothing is kept or written.
    if (!fs::exists(file, ec)) return 0;
    // What the keyboard held until now stays within reach as an earlier configuration.
    KeepCurrentConfiguration();
    return SaveWorkingConfig(file) ? 1 : 0;
}

}  // namespace keyvane
