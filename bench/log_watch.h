#pragma once
// Waits for a line in a log file that another process appends to. inotify on the folder wakes
// the wait at each write, so the time a line is seen is the time it was written, without a
// polling loop competing for the processor with the process being timed.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace keyvane::bench {

class LogWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit LogWatch(std::filesystem::path file) : file_(std::move(file)) {
        fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        inotify_add_watch(fd_, file_.parent_path().c_str(), IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE);
    }
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;
    ~LogWatch() { ::close(fd_); }

    bool has(const std::string& line) const { return count(line) > 0; }
    // How many times line is in the file, as a whole line.
    int count(const std::string& line) const {
        const std::string all = "\n" + text(), wanted = "\n" + line + "\n";
        int n = 0;
        for (size_t at = all.find(wanted); at != std::string::npos; at = all.find(wanted, at + 1)) ++n;
        return n;
    }

    // True once line is in the file (times times); false after timeout.
    bool waitFor(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(20),
                 int times = 1) const {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            if (count(line) >= times) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            // The bounded wait also covers a write that landed between the read and the poll.
            if (::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 50))) > 0) {
                char buffer[4096];
                while (::read(fd_, buffer, sizeof buffer) > 0) {
                }
            }
        }
    }
    std::string text() const {
        std::ifstream in(file_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace keyvane::bench
