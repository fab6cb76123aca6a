#pragma once
// The keyvane-vkbd process: serves one VirtualKeyboard on "<name>.sock" (present exactly while the
// keyboard is plugged in), takes commands on "<name>.ctl", keeps the state file and the trace.
//
// The state file is replaced atomically after every change of the memory, before the answer to the
// report that made it is queued and before any later report or control command is handled: whoever
// has seen that answer, or asks anything afterwards, finds the file current and whole. Those
// rewrites stay in the page cache; the file is flushed to the disk once, when the process stops on
// SIGINT or SIGTERM, so a crash of the whole system can lose the changes since the last start.
//
// An answer delayed by the latency fault is due that long after its report arrived on the socket
// (the kernel's receive time), and leaves at that instant rather than at the next whole millisecond.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "firmware/state_file.h"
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
    void HandleCommandReport(std::uint64_t clientId, const std::uint8_t* bytes, std::size_t n,
                             std::chrono::steady_clock::time_point arrival);
    void SendDueAnswers();
    void SendTo(std::uint64_t clientId, const std::uint8_t* packet, std::size_t n);
    void SendEvent(std::uint16_t code);
    void CloseClient(std::size_t index);
    void SaveState(StateFlush flush);
    void AnswerControl(int fd);
    std::string Control(const std::vector<std::string>& words, bool& ok);
    // Time left until the first queued answer is due; null, so ppoll waits for ever, when none is.
    const timespec* PollTimeout(timespec& left) const;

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
    bool stateOnlyInCache_ = false;  // saved since the last flush to the disk
};

}  // namespace keyvane::vkbd
