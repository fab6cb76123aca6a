#include "platform/settings_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/paths.h"

namespace keyvane {

namespace {

struct ProcessHold {
    std::recursive_mutex mutex;  // the threads of this process, one at a time
    int depth = 0;               // how many SettingsLock objects the holding thread has
    int fd = -1;                 // the lock file, flocked while depth > 0
};

ProcessHold& Hold() {
    static ProcessHold hold;
    return hold;
}

}  // namespace

std::filesystem::path SettingsLockPath() { return UserConfigFolder() / "settings.lock"; }

SettingsLock::SettingsLock() {
    ProcessHold& h = Hold();
    h.mutex.lock();
    if (h.depth++ > 0) return;
    const std::filesystem::path path = SettingsLockPath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    h.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (h.fd < 0) return;
    while (::flock(h.fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

SettingsLock::~SettingsLock() {
    ProcessHold& h = Hold();
    if (--h.depth == 0 && h.fd >= 0) {
        ::close(h.fd);  // lets the flock go
        h.fd = -1;
    }
    h.mutex.unlock();
}

}  // namespace keyvane
