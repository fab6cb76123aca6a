#pragma once
// A keyvane-vkbd process serving one virtual keyboard in a test's folder, with a trace of every
// report it receives.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "keyboard_peer.h"

namespace keyvane::test {

class VkbdProcess : public KeyboardPeer {
  public:
    // program: the keyvane-vkbd executable; folder: the virtual folder; traces go to traceFolder.
    VkbdProcess(std::filesystem::path program, std::filesystem::path folder,
                std::filesystem::path traceFolder, std::string name);
    ~VkbdProcess() override;
    VkbdProcess(const VkbdProcess&) = delete;
    VkbdProcess& operator=(const VkbdProcess&) = delete;

    bool running() const { return pid_ > 0; }
    bool Ctl(const std::vector<std::string>& words) override;
    std::vector<std::vector<uint8_t>> StatusReports() override;
    int CommandsReceived() override;

  private:
    bool Start();
    void Stop(int signal);
    std::vector<std::string> TraceLines(const std::string& prefix);

    std::filesystem::path program_, folder_, traceFolder_;
    std::string name_;
    pid_t pid_ = -1;
    int runs_ = 0;
};

}  // namespace keyvane::test
