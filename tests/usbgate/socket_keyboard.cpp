/*
 * Plays a keyboard at the far end of a Unix packet socket, with faults on demand. A background
 * thread accepts connections, echoes command packets as answers and stores status packets, while
 * the test's thread plugs, unplugs, sends events and sets faults through Ctl. Both sides share the
 * sockets, counters and fault settings under mutex_. Whenever the set of sockets changes, a byte
 * in the wake pipe interrupts the thread's poll so that it builds its list anew.
 */
#include "socket_keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "usbgate/virtual_wire.h"

namespace keyvane::test {

namespace fs = std::filesystem;

SocketKeyboard::SocketKeyboard(fs::path folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)) {
    // Created before Plug, which already writes to it. Non-blocking, so that draining ends when
    // the pipe is empty and Wake cannot hang when it is full.
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe_[0] = wakePipe_[1] = -1;
    Plug();
    thread_ = std::thread([this] { Loop(); });
}

SocketKeyboard::~SocketKeyboard() {
    // Set before Wake, or the thread could return to a poll without timeout and the join would
    // hang. The sockets are closed after the join, and the pipe last, because CloseAll still
    // writes to it.
    stop_ = true;
    Wake();
    thread_.join();
    CloseAll(true);
    close(wakePipe_[0]);
    close(wakePipe_[1]);
}

void SocketKeyboard::Wake() {
    char c = 1;
    [[maybe_unused]] auto n = write(wakePipe_[1], &c, 1);
}

void SocketKeyboard::Plug() {
    std::lock_guard lock(mutex_);
    if (listenFd_ >= 0) return;
    // Bound under a temporary name and renamed once listening, so the socket file appears only
    // when connections are accepted.
    fs::path temporary = folder_ / ("." + name_ + ".tmp");
    // bind fails on an existing path, so a leftover from an earlier attempt is removed first.
    fs::remove(temporary);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, temporary.c_str(), sizeof address.sun_path - 1);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return;
    }
    // The rename also replaces a socket file that "crash" left behind.
    fs::rename(temporary, SocketPath());
    listenFd_ = fd;
    Wake();
}

// Without removeFile the socket file stays although nobody listens, which is what a crashed
// keyboard looks like to a client.
void SocketKeyboard::CloseAll(bool removeFile) {
    std::lock_guard lock(mutex_);
    if (removeFile) {
        std::error_code ec;
        fs::remove(SocketPath(), ec);
    }
    for (int fd : connections_) close(fd);
    connections_.clear();
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    Wake();
}

bool SocketKeyboard::Ctl(const std::vector<std::string>& words) {
    // Base 0 accepts both "0x1810" and decimal. A missing word counts as 0.
    auto number = [&](size_t i) { return i < words.size() ? std::stoi(words[i], nullptr, 0) : 0; };
    if (words.empty()) return false;
    const std::string& command = words[0];
    if (command == "plug") {
        Plug();
    } else if (command == "unplug") {
        CloseAll(true);
    } else if (command == "crash") {
        CloseAll(false);
    } else if (command == "event") {
        int code = number(1);
        // The code goes out low byte first: 0x1810 becomes 0x10, 0x18.
        Broadcast({USBGATE_WIRE_CONS, static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)});
    } else if (command == "raw") {
        std::vector<uint8_t> packet;
        for (size_t i = 1; i < words.size(); ++i) packet.push_back(static_cast<uint8_t>(number(i)));
        Broadcast(packet);
    } else if (command == "fault" && words.size() >= 2) {
        std::lock_guard lock(mutex_);
        const std::string& kind = words[1];
        if (kind == "lose")
            lose_ = number(2);
        else if (kind == "wrong-command")
            wrongCommand_ = number(2);
        else if (kind == "busy")
            busyMarker_ = static_cast<uint8_t>(number(2)), busy_ = number(3);
        else if (kind == "latency")
            latencyMs_ = number(2);
        else if (kind == "unplug-after")
            unplugAfter_ = number(2);
        else if (kind == "clear")
            lose_ = wrongCommand_ = busy_ = latencyMs_ = 0, unplugAfter_ = -1;
        else
            return false;
    } else {
        return false;
    }
    return true;
}

std::vector<std::vector<uint8_t>> SocketKeyboard::StatusReports() {
    std::lock_guard lock(mutex_);
    return statusReports_;
}

int SocketKeyboard::CommandsReceived() {
    std::lock_guard lock(mutex_);
    return commands_;
}

void SocketKeyboard::Broadcast(const std::vector<uint8_t>& packet) {
    // The library may have connected before this side has accepted the connection.
    for (int i = 0; i < 400; ++i) {
        {
            std::lock_guard lock(mutex_);
            // Waits at most 400 x 5 ms = 2 s, and stops early once a client is connected or the
            // keyboard is unplugged.
            if (!connections_.empty() || listenFd_ < 0) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard lock(mutex_);
    for (int fd : connections_) send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
}

void SocketKeyboard::OnCommand(int fd, const uint8_t* report, size_t length) {
    std::vector<uint8_t> answer(report, report + length);
    // The tag in front shifts the report by one, so its command byte 3 is answer[4] and its status
    // byte 7 is answer[8].
    answer.insert(answer.begin(), USBGATE_WIRE_CTRL);
    int latency;
    bool unplug = false;
    {
        std::lock_guard lock(mutex_);
        ++commands_;
        // A lost command is counted as received but gets no answer, and it does not count towards
        // unplug-after.
        if (lose_ > 0) {
            --lose_;
            return;
        }
        if (answer.size() > 8) answer[8] = 0;  // status byte 7 of the report
        if (wrongCommand_ > 0) {
            --wrongCommand_;
            // Flips the top bit, so command 0x03 is answered as 0x83. While this fault lasts, the
            // busy count is not used up.
            answer[4] ^= 0x80;
        } else if (busy_ > 0) {
            --busy_;
            if (answer.size() > 8) answer[8] = busyMarker_;
        }
        latency = latencyMs_;
        // With 2 set, the first answered command leaves 1 and the second reaches 0. That answer is
        // still sent before the sockets close.
        if (unplugAfter_ > 0 && --unplugAfter_ == 0) unplug = true;
    }
    // Sleeps without the lock, so the test can still call Ctl and read the counters meanwhile.
    if (latency > 0) std::this_thread::sleep_for(std::chrono::milliseconds(latency));
    send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    if (unplug) {
        CloseAll(true);
        std::lock_guard lock(mutex_);
        unplugAfter_ = -1;
    }
}

void SocketKeyboard::Loop() {
    while (!stop_) {
        std::vector<pollfd> fds{{wakePipe_[0], POLLIN, 0}};
        {
            // The descriptors are copied under the lock, and poll then waits without it, so Plug
            // and CloseAll are not blocked.
            std::lock_guard lock(mutex_);
            if (listenFd_ >= 0) fds.push_back({listenFd_, POLLIN, 0});
            for (int fd : connections_) fds.push_back({fd, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) {
            char drain[64];
            while (read(wakePipe_[0], drain, sizeof drain) > 0) {
            }
            continue;  // the set of descriptors may have changed
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            std::unique_lock lock(mutex_);
            if (fds[i].fd == listenFd_) {
                int connection = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) connections_.push_back(connection);
                continue;
            }
            // CloseAll may have run since the poll, so a descriptor is used only if it is still
            // listed.
            if (std::find(connections_.begin(), connections_.end(), fds[i].fd) == connections_.end())
                continue;
            // Released before OnCommand, which takes the same mutex itself.
            lock.unlock();
            uint8_t packet[USBGATE_WIRE_MAX_PACKET];
            ssize_t n = recv(fds[i].fd, packet, sizeof packet, MSG_DONTWAIT);
            if (n <= 0) {
                lock.lock();
                // Zero means the client closed its end. A negative result, such as nothing to
                // read, keeps the connection.
                if (n == 0) {
                    connections_.erase(std::find(connections_.begin(), connections_.end(), fds[i].fd));
                    close(fds[i].fd);
                }
                continue;
            }
            if (packet[0] == USBGATE_WIRE_CTRL) {
                OnCommand(fds[i].fd, packet + 1, static_cast<size_t>(n - 1));
            } else if (packet[0] == USBGATE_WIRE_STAT) {
                lock.lock();
                statusReports_.emplace_back(packet + 1, packet + n);
            }
        }
    }
}

}  // namespace keyvane::test
