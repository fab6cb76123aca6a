#pragma once
// What a benchmark reads of a process it started: the moment it ends, and from /proc its
// memory, its processor time and how often its threads wake.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/child_process.h"

namespace keyvane::bench {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits for the end of a child process through a pidfd, so that the moment of its end is seen
// at once; returns the time it ended, or nullopt after timeout.
inline std::optional<std::chrono::steady_clock::time_point> WaitForEnd(test::ChildProcess& child,
                                                                       std::chrono::milliseconds timeout) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child.pid(), 0));
    if (pidfd < 0) return std::nullopt;
    pollfd p{pidfd, POLLIN, 0};
    const bool ended = ::poll(&p, 1, static_cast<int>(timeout.count())) > 0;
    const auto end = std::chrono::steady_clock::now();
    ::close(pidfd);
    if (!ended) return std::nullopt;
    child.wait();
    return end;
}

// Kilobytes of a "Name:   123 kB" line of /proc/PID/status.
inline double StatusKb(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, name.size() + 1, name + ":") == 0) return std::atof(line.c_str() + name.size() + 1);
    }
    return -1;
}

// utime + stime of the whole process (every thread), in clock ticks.
inline long CpuTicks(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    // After the command name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    return utime + stime;
}

// Context switches of every thread of the process: how often it wakes.
inline double ContextSwitches(pid_t pid) {
    double total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "status");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                total += std::atof(line.c_str() + line.find(':') + 1);
            }
        }
    }
    return total;
}

}  // namespace keyvane::bench
