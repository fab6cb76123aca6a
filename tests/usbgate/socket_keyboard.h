#pragma once
// A tiny keyboard at the far end of the virtual-keyboard socket, in the test process: it
// answers every 64-byte command with the command echoed and status 0, records the status reports
// it is sent, sends consumer events and injects faults, driven by keyvane-vkbd's control words.
// Beyond keyvane-vkbd it can send malformed packets, which the real keyboard never does.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "keyboard_peer.h"

namespace keyvane::test {

class SocketKeyboard : public KeyboardPeer {
  public:
    SocketKeyboard(std::filesystem::path folder, std::string name);
    ~SocketKeyboard() override;
    SocketKeyboard(const SocketKeyboard&) = delete;
    SocketKeyboard& operator=(const SocketKeyboard&) = delete;

    // "plug", "unplug", "event CODE", "fault lose N", "fault wrong-command N",
    // "fault busy MARKER N", "fault latency MS", "fault unplug-after N", "fault clear",
    // and, beyond keyvane-vkbd, "crash" (connections close, the socket file stays) and
    // "raw HEXBYTES" (one packet sent as it stands). False for an unknown command.
    bool Ctl(const std::vector<std::string>& words) override;

    std::vector<std::vector<uint8_t>> StatusReports() override;
    int CommandsReceived() override;
    std::filesystem::path SocketPath() const { return folder_ / (name_ + ".sock"); }

  private:
    void Plug();
    void CloseAll(bool removeFile);
    void Loop();
    void Broadcast(const std::vector<uint8_t>& packet);
    void OnCommand(int fd, const uint8_t* report, size_t length);
    void Wake();

    std::filesystem::path folder_;
    std::string name_;
    int wakePipe_[2] = {-1, -1};
    std::atomic<bool> stop_{false};

    std::mutex mutex_;
    int listenFd_ = -1;
    std::vector<int> connections_;
    std::vector<std::vector<uint8_t>> statusReports_;
    int commands_ = 0;
    int lose_ = 0, wrongCommand_ = 0, busy_ = 0, latencyMs_ = 0, unplugAfter_ = -1;
    uint8_t busyMarker_ = 0xFF;
    std::thread thread_;
};

}  // namespace keyvane::test
