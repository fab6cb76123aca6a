#pragma once
// The device link for the length of one keyvane-ctl command, through libUsbGate.so as the
// program uses it.
#include <optional>

namespace keyvane::ctl {

class KeyboardSession {
public:
    // Binds the library and starts the device link; nothing more when no keyboard is present.
    KeyboardSession();
    ~KeyboardSession();
    KeyboardSession(const KeyboardSession&) = delete;
    KeyboardSession& operator=(const KeyboardSession&) = delete;

    // The exit code when the keyboard cannot be reached (the reason printed), else nothing.
    std::optional<int> unreachable() const;

private:
    bool bound_ = false;
};

}  // namespace keyvane::ctl
