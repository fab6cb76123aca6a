#pragma once
// Whether the locks a message box must not wait under are free at the moment of asking: the
// keyboard lock that other programs wait on, and the two configuration locks.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/keyboard_lock.h"
#include "support/fake_uploader.h"

namespace keyvane::test {

// Whether another program could take the keyboard lock now. An flock of its own open file
// conflicts with this process's lock as another program's would. Meaningful only once the
// process has turned the lock on (EnableKeyboardLock).
inline bool KeyboardLockFree() {
    const int fd = ::open(KeyboardLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free) ::flock(fd, LOCK_UN);
    ::close(fd);
    return free;
}

inline bool AllLocksFree() { return KeyboardLockFree() && ConfigurationLocksFree(); }

}  // namespace keyvane::test
