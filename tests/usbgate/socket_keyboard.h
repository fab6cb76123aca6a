#pragma once
// A tiny keyboard at the far end of the virtual-keyboard socket, for the library's tests: it
// answers every 64-byte command with the command echoed and status 0, records the status reports
// it is sent, sends consumer events on request and injects the same faults as keyvane-vkbd
// (driven by the same words: "event 0x1810", "unplug", "plug", "fault lose 2", ...).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace keyvane::test {

class SocketKeyboard {
  public:
    SocketKeyboard(std::filesystem::path folder, std::string name);
    ~SocketKeyboard();
    SocketKeyboard(const SocketKeyboard&) = delete;
    SocketKeyboard& operator=(const SocketKeyboard&) = delete;

    // "plug", "unplug", "event CODE", "fault lose N", "fault wrong-command N",
    // "fault busy MARKER N", "fault latency MS", "fault unplug-after N", "fault clear",
    // and, beyond keyvane-vkbd, "crash" (connections close, the socket file stays) and
    // "raw HEXBYTES" (one packet sent as it stands). False for an unknown command.
    bool Ctl(const std::vector<std::string>& words);

    std::vector<std::vector<uint8_t>> StatusReports();
    int CommandsReceived();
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
