#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace keyvane {

namespace fs = std::filesystem;

namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool closeChecked() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

fs::path FolderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The path a write must replace: the end of a chain of symbolic links, each checked against the
// protected-symlinks rule, else the path itself. nullopt, with error set, when a link may not be
// followed, the chain does not end, or the end exists and is not a regular file.
std::optional<fs::path> WriteTarget(const fs::path& file, int& error) {
    fs::path current = file;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (::lstat(current.c_str(), &link) != 0) {
            if (errno == ENOENT) return current;  // a new file
            error = errno;
            return std::nullopt;
        }
        if (!S_ISLNK(link.st_mode)) {
            if (S_ISREG(link.st_mode)) return current;
            error = kNotRegularFile;
            return std::nullopt;
        }
        const fs::path folder = FolderOf(current);
        struct stat dir {};
        if (::stat(folder.c_str(), &dir) != 0) {
            error = errno;
            return std::nullopt;
        }
        if (!MayFollowLink(link.st_uid, dir.st_uid, dir.st_mode, ::geteuid())) {
            error = EACCES;
            return std::nullopt;
        }
        std::error_code ec;
        const fs::path target = fs::read_symlink(current, ec);
        if (ec) {
            error = ec.value();
            return std::nullopt;
        }
        current = target.is_absolute() ? target : folder / target;
    }
    error = ELOOP;
    return std::nullopt;
}

// Temporary files are named ".<target name>.kvtmp-<pid>-<random>", so that a later save can tell
// ours from anything else and knows whose process wrote them.
constexpr std::string_view kTempMark = ".kvtmp-";
constexpr size_t kTempStemMax = 100;  // keeps the name within NAME_MAX for any target name

std::string TempName(const fs::path& target) {
    static std::atomic<uint64_t> counter{0};
    const uint64_t mix = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%ld-%016llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(mix));
    return "." + target.filename().string().substr(0, kTempStemMax) + std::string(kTempMark) + suffix;
}

// The pid in a temporary file name of ours, or 0 when name is not one.
long TempOwnerPid(std::string_view name) {
    if (name.empty() || name[0] != '.') return 0;
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos) return 0;
    const std::string_view rest = name.substr(mark + kTempMark.size());
    long pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || pid <= 0 || end == rest.data() + rest.size() || *end != '-') return 0;
    return pid;
}

// Removes the temporary files of ours in folder whose process no longer runs (a save that was
// killed between creating and renaming). Files of running processes, our own included, stay.
void RemoveStaleTemporaries(const fs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const long self = static_cast<long>(::getpid());
    while (const dirent* entry = ::readdir(dir)) {
        const long pid = TempOwnerPid(entry->d_name);
        if (pid == 0 || pid == self) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
}

int ReadOnlyFile::open(const fs::path& file) {
    if (fd_ >= 0) ::close(fd_);
    size_ = 0;
    // Opening some devices has effects of its own, so what is plainly not a regular file is not
    // opened at all; the check on the descriptor below catches a swap in between.
    struct stat before {};
    if (::stat(file.c_str(), &before) != 0) return errno;
    if (!S_ISREG(before.st_mode)) return kNotRegularFile;
    fd_ = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return errno;
    struct stat info {};
    const int error = ::fstat(fd_, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : kNotRegularFile;
    if (error != 0) {
        ::close(fd_);
        fd_ = -1;
        return error;
    }
    size_ = static_cast<uint64_t>(info.st_size);
    return 0;
}

std::optional<std::string> ReadOnlyFile::read(uint64_t offset, size_t count) const {
    if (fd_ < 0) return std::nullopt;
    std::string bytes(count, '\0');
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd_, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

std::optional<std::string> ReadWholeFile(const fs::path& file, size_t maxBytes, int* error) {
    int ignored = 0;
    int& reason = error ? *error : ignored;
    ReadOnlyFile in;
    if ((reason = in.open(file)) != 0) return std::nullopt;
    if (in.size() > maxBytes) {
        reason = EFBIG;
        return std::nullopt;
    }
    // The size at the open bounds the read: a file that grows meanwhile cannot pass the limit.
    std::optional<std::string> bytes = in.read(0, static_cast<size_t>(in.size()));
    if (!bytes) reason = EIO;
    return bytes;
}

bool MayFollowLink(unsigned linkOwner, unsigned folderOwner, unsigned folderMode, unsigned user) {
    const bool sharedSticky = (folderMode & S_ISVTX) && (folderMode & S_IWOTH);
    return !sharedSticky || linkOwner == user || linkOwner == folderOwner;
}

bool WriteFileAtomically(const fs::path& file, std::string_view bytes, WriteDurability durability) {
    int error = 0;
    const std::optional<fs::path> target = WriteTarget(file, error);
    if (!target) {
        errno = error == kNotRegularFile ? EINVAL : error;
        return false;
    }
    const fs::path folder = FolderOf(*target);
    RemoveStaleTemporaries(folder);

    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / TempName(*target);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return false;
    }
    Fd out(fd);
    if (out.get() < 0) return false;

    bool ok = WriteAll(out.get(), bytes);
    struct stat old {};
    if (ok && ::stat(target->c_str(), &old) == 0) ok = ::fchmod(out.get(), old.st_mode & 07777) == 0;
    ok = ok && (durability == WriteDurability::kToPageCache || ::fsync(out.get()) == 0);
    ok = out.closeChecked() && ok;
    ok = ok && ::rename(temp.c_str(), target->c_str()) == 0;
    if (!ok) {
        const int failure = errno;
        ::unlink(temp.c_str());
        errno = failure;
        return false;
    }
    if (durability == WriteDurability::kToDisk) {
        // Make the rename itself durable; a failure here leaves a complete file either way.
        Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() >= 0) ::fsync(dir.get());
    }
    return true;
}

}  // namespace keyvane
