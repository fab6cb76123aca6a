#pragma once
// The device link for the length of one keyvane-ctl command, through libUsbGate.so as the
// program uses it.
#include <optional>

#include "device/usbgate_binding.h"
#include "platform/keyboard_lock.h"

namespace keyvane::ctl {

class KeyboardSession {
public:
    // Takes the keyboard lock for the whole command, binds the library and starts the device
    // link; nothing more when no keyboard is present or another program holds the lock.
    KeyboardSession();
    ~KeyboardSession();
    KeyboardSession(const KeyboardSession&) = delete;
    KeyboardSession& operator=(const KeyboardSession&) = delete;

    // The exit code when the keyboard cannot be reached (the reason printed), else nothing.
    std::optional<int> unreachable() const;

private:
    KeyboardLock lock_;  // let go after the device link has stopped
    BindResult bind_ = BindResult::LibraryMissing;
    bool bound_ = false;
};

}  // namespace keyvane::ctl
