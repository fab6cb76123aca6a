#include "model/profile_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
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

// Profile files are below 4 GiB: fileSize is 32 bits wide.
constexpr uint64_t kProfileFileLimit = uint64_t{1} << 32;

// Reads the first bytes of a file and its length.
struct FileHead {
    std::string bytes;
    uint64_t length = 0;
};
enum class HeadResult { Read, Missing, CannotOpen };

HeadResult ReadFileHead(const fs::path& file, size_t count, FileHead& head) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? HeadResult::Missing : HeadResult::CannotOpen;
    struct stat info {};
    HeadResult result = HeadResult::CannotOpen;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        head.length = static_cast<uint64_t>(info.st_size);
        head.bytes.resize(std::min<uint64_t>(count, head.length));
        size_t got = 0;
        while (got < head.bytes.size()) {
            const ssize_t n = ::pread(fd, head.bytes.data() + got, head.bytes.size() - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        head.bytes.resize(got);
        result = HeadResult::Read;
    }
    ::close(fd);
    return result;
}

void ShowFormatError(const fs::path& file) {
    std::error_code ec;
    const fs::path full = fs::absolute(file, ec);
    const std::string text = FormatTextWithString(LangText("PROFILE_FORMAT_ERROR", CurrentLanguageIndex()),
                                                  (ec ? file : full).string());
    Ui().messageBox(text, "", MessageBoxStyle{});
}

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
    return fs::is_directory(folder, ec);
}

fs::path ProfileFilePath(int /*profileIndex*/) { return UserDataFolder() / "$Profile0"; }

int ValidateProfileFile(const fs::path& file) {
    FileHead head;
    switch (ReadFileHead(file, sizeof(ImageHeader), head)) {
        case HeadResult::Missing: return 0;
        case HeadResult::CannotOpen: return -2;
        case HeadResult::Read: break;
    }
    if (head.length >= kProfileFileLimit) return 0;
    const ProfileHeaderCheck check = CheckProfileHeader(head.bytes, head.length);
    if (check == ProfileHeaderCheck::Valid) return 1;
    if (check != ProfileHeaderCheck::TooShort) ShowFormatError(file);
    return 0;
}

int LoadImageFile(const fs::path& file) {
    const std::optional<std::string> bytes = ReadWholeFile(file, kProfileFileLimit - 1);
    if (!bytes || bytes->size() < kImageBytes) return 0;
    std::lock_guard lock(workingLock);
    return DecodeProfileFile(*bytes, Working());
}

int MakeDefaultImage(const fs::path& file) {
    ConfigImage image;
    BuildDefaultImage(image);
    return WriteFileAtomically(file, std::string_view(reinterpret_cast<const char*>(&image), sizeof image)) ? 1 : 0;
}

bool SaveConfigToFile(bool takeLock, const fs::path& file) {
    std::unique_lock lock(workingLock, std::defer_lock);
    if (takeLock) lock.lock();
    return SaveWorkingConfig(file);
}

int SaveCurrentProfile(bool takeLock) {
    const fs::path file = ProfileFilePath(0);
    std::unique_lock lock(workingLock, std::defer_lock);
    if (takeLock) lock.lock();
    std::error_code ec;
    if (!fs::exists(file, ec)) return 0;
    // What the keyboard held until now stays within reach as an earlier configuration.
    KeepCurrentConfiguration();
    return SaveWorkingConfig(file) ? 1 : 0;
}

}  // namespace keyvane
