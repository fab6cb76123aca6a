#include "platform/keyboard_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/paths.h"

namespace keyvane {

namespace fs = std::filesystem;

namespace {

struct LockState {
    bool enabled = false;
    KeyboardLockRules rules;
    // Held by the thread that holds the lock, for as long as it holds it.
    std::recursive_mutex owner;
    int depth = 0;  // nesting of the owning thread
    int fd = -1;
};

LockState& State() {
    static LockState state;
    return state;
}

constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr auto kNoticeAfter = std::chrono::seconds(1);

// Opens the lock file and takes the flock; "" when held (or when no lock file can be made),
// else why not.
const char* TakeFileLock(LockState& s) {
    const fs::path path = KeyboardLockPath();
    std::error_code ignored;
    if (!fs::exists(path.parent_path(), ignored)) {
        fs::create_directories(path.parent_path(), ignored);
        fs::permissions(path.parent_path(), fs::perms::owner_all, ignored);
    }
    // A lock file that cannot be made (a runtime folder that is not writable) must not keep the
    // program from the keyboard: the work goes on without the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return "";
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || !s.rules.wait) {
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK) return "";
            return "another program is using the keyboard";
        }
        if (!told && std::chrono::steady_clock::now() - start >= kNoticeAfter) {
            told = true;
            if (s.rules.waiting) s.rules.waiting();
        }
        std::this_thread::sleep_for(kPoll);
    }
    s.fd = fd;
    return "";
}

}  // namespace

void EnableKeyboardLock(KeyboardLockRules rules) {
    LockState& s = State();
    std::lock_guard lock(s.owner);
    s.rules = std::move(rules);
    s.enabled = true;
}

fs::path KeyboardLockPath() {
    const char* backends = std::getenv("USBGATE_BACKENDS");
    if (backends && std::string_view(backends) == "virtual") {
        const char* folder = std::getenv("USBGATE_VIRTUAL_DIR");
        return (folder && *folder ? fs::path(folder) : RuntimeFolder() / "keyvane-vkbd") / "keyboard.lock";
    }
    return RuntimeFolder() / "keyvane-keyboard.lock";
}

KeyboardLock::KeyboardLock() {
    LockState& s = State();
    s.owner.lock();
    if (!s.enabled) {
        s.owner.unlock();
        held_ = true;
        return;
    }
    if (s.depth == 0) error_ = TakeFileLock(s);
    if (*error_) {
        s.owner.unlock();
        return;
    }
    ++s.depth;
    held_ = true;
    counted_ = true;
}

KeyboardLock::~KeyboardLock() {
    if (!counted_) return;
    LockState& s = State();
    if (--s.depth == 0) {
        if (s.fd >= 0) {
            ::flock(s.fd, LOCK_UN);
            ::close(s.fd);
        }
        s.fd = -1;
    }
    s.owner.unlock();
}

}  // namespace keyvane
