#pragma once
// The keyvane-vkbd process: serves one VirtualKeyboard on "<name>.sock" (present exactly while the
// keyboard is plugged in), takes commands on "<name>.ctl", keeps the state file and the trace.
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "firmware/virtual_keyboard.h"
#include "options.h"
#include "trace.h"

namespace keyvane::vkbd {

class KeyboardServer {
  public:
    KeyboardServer(const Options& options, Memory memory);
    ~KeyboardServer();
    KeyboardServer(const KeyboardServer&) = delete;
    KeyboardServer& operator=(const KeyboardServer&) = delete;

    // Opens the trace, the control socket and plugs the keyboard in; false, with the reason in
    // error, when one of them fails.
    bool Start(std::string& error);
    // Serves until SIGINT or SIGTERM; then unplugs and removes the control socket. Returns the
    // process's exit code.
    int Run();

  private:
    struct Client {
        int fd = -1;
        std::uint64_t id = 0;
    };
    struct PendingAnswer {
        std::chrono::steady_clock::time_point due;
        std::uint64_t clientId = 0;
        Report report{};
        bool unplugAfter = false;
    };

    bool Plug(std::string& error);
    void Unplug();
    void AcceptKeyboardClients();
    void ReadKeyboardClient(std::size_t index);
    void HandleCommandReport(std::uint64_t clientId, const std::uint8_t* bytes, std::size_t n);
    void SendDueAnswers();
    void SendTo(std::uint64_t clientId, const std::uint8_t* packet, std::size_t n);
    void SendEvent(std::uint16_t code);
    void CloseClient(std::size_t index);
    void SaveState();
    void AnswerControl(int fd);
    std::string Control(const std::vector<std::string>& words, bool& ok);
    int PollTimeout() const;

    Options options_;
    VirtualKeyboard keyboard_;
    Trace trace_;
    std::filesystem::path keyboardPath_;
    std::filesystem::path controlPath_;
    int signalFd_ = -1;
    int controlFd_ = -1;
    int keyboardFd_ = -1;  // listening while plugged in
    std::vector<Client> clients_;
    std::uint64_t nextClientId_ = 1;
    std::deque<PendingAnswer> pending_;
};

}  // namespace keyvane::vkbd
