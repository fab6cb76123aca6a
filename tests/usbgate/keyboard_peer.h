#pragma once
// The far end of a virtual keyboard's socket as the tests drive it: a keyvane-vkbd process, or
// the in-process SocketKeyboard where a test needs what the real keyboard never does.
#include <cstdint>
#include <string>
#include <vector>

namespace keyvane::test {

class KeyboardPeer {
  public:
    virtual ~KeyboardPeer() = default;
    // keyvane-vkbd's control words ("plug", "unplug", "event 0x1810", "fault lose 1", ...), and
    // "crash": the keyboard vanishes and leaves its socket file behind.
    virtual bool Ctl(const std::vector<std::string>& words) = 0;
    // Every status report and the number of command reports the keyboard has received.
    virtual std::vector<std::vector<uint8_t>> StatusReports() = 0;
    virtual int CommandsReceived() = 0;
};

}  // namespace keyvane::test
