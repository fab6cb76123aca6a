#pragma once
// The advisory lock that keeps Keyvane programs sharing one keyboard from mixing their work: a
// lock file in the runtime folder, held with flock for each whole upload, read, and
// read-modify-write of the keyboard. Two writers at once would leave one file's key tables beside
// the other's macro memory, and a read beside a write would copy neither configuration.
//
// The lock is taken only in processes that turn it on (the program, keyvane-ctl); elsewhere (the
// core's unit tests) KeyboardLock holds nothing and always succeeds. Within a process it is
// re-entrant and shared by all threads: an operation that holds it may call others that take it,
// and a second thread waits until the first has let go.
#include <filesystem>
#include <functional>

namespace keyvane {

struct KeyboardLockRules {
    bool wait = true;  // false: fail at once when another program holds the lock
    // Called once, on the waiting thread, when another program has held the lock for a second.
    std::function<void()> waiting;
};

// Turns the lock on for this process with these rules.
void EnableKeyboardLock(KeyboardLockRules rules);

// The lock file: keyboard.lock in the virtual keyboards' folder when only virtual keyboards are
// used ($USBGATE_BACKENDS "virtual"; each such folder holds keyboards of its own), else
// keyvane-keyboard.lock in the runtime folder.
std::filesystem::path KeyboardLockPath();

class KeyboardLock {
public:
    // Takes the lock, waiting for another program as the rules say.
    KeyboardLock();
    ~KeyboardLock();
    KeyboardLock(const KeyboardLock&) = delete;
    KeyboardLock& operator=(const KeyboardLock&) = delete;

    // False when another program holds the lock and the rules say not to wait (errorText says
    // so). A lock file that cannot be made counts as held: the work goes on without the lock.
    bool held() const { return held_; }
    const char* errorText() const { return error_; }

private:
    bool held_ = false;
    bool counted_ = false;
    const char* error_ = "";
};

}  // namespace keyvane
