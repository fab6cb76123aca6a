#pragma once
// The advisory lock that keeps programs sharing one settings store from losing each other's
// changes: a lock file beside the store (settings.lock), held with flock for each write of a
// value (the store's file is read, changed and replaced whole) and for each whole
// read-modify-write a caller makes of it, such as "keyvane-ctl apps add" appending a rule to the
// list it read. Two such writers at once would each write back the list without the other's
// rule.
//
// Within a process the lock is re-entrant and shared by all threads: a caller that holds it may
// write values (which take it again), and a second thread waits until the first has let go.
#include <filesystem>

namespace keyvane {

// UserConfigFolder()/settings.lock.
std::filesystem::path SettingsLockPath();

class SettingsLock {
public:
    // Takes the lock, waiting for another program that holds it. A lock file that cannot be made
    // (a read-only folder) counts as held: the store's own write then fails as it would.
    SettingsLock();
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
};

}  // namespace keyvane
