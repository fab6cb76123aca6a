/*
 * Runs keyvane-vkbd as a child process and steers it by running the same program again with "ctl"
 * and the control words. What the keyboard received is read back from the trace files it writes,
 * one per start, so the records outlive a crash. Start and Stop keep pid_ above 0 while there is a
 * child to signal and collect, and the other methods go by that.
 */
#include "vkbd_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace keyvane::test {

namespace fs = std::filesystem;

namespace {

// The pointers in argv borrow the strings of arguments, which outlive the call. The program is
// taken as a path, without a search in PATH. Returns -1 when it cannot be started.
pid_t Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// A successful connect proves that a process is listening; a socket file left behind by a dead one
// refuses. The zeroed address keeps the copied path terminated.
bool Accepts(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

}  // namespace

// A failed start is not thrown; callers ask running() afterwards.
VkbdProcess::VkbdProcess(fs::path program, fs::path folder, fs::path traceFolder, std::string name)
    : program_(std::move(program)),
      folder_(std::move(folder)),
      traceFolder_(std::move(traceFolder)),
      name_(std::move(name)) {
    Start();
}

VkbdProcess::~VkbdProcess() {
    Stop(SIGTERM);
}

bool VkbdProcess::Start() {
    // Counted before the spawn, so each start gets its own trace: "kbd.1.trace", then
    // "kbd.2.trace" after a crash and a replug.
    ++runs_;
    pid_ = Spawn({program_.string(), "--name", name_, "--dir", folder_.string(), "--trace",
                  (traceFolder_ / (name_ + "." + std::to_string(runs_) + ".trace")).string()});
    if (pid_ <= 0) return false;
    // Ready once its control socket answers and its keyboard socket is there.
    for (int i = 0; i < 1000; ++i) {
        // The file of the keyboard socket alone is not enough, as a crashed run leaves it behind.
        // With 5 ms per round the wait is about 5 s at most.
        if (Accepts(folder_ / (name_ + ".ctl")) && fs::exists(folder_ / (name_ + ".sock"))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Waits for the process to end, so its sockets are closed on return. Resetting pid_ makes a second
// Stop do nothing and keeps a later signal from hitting a reused process id.
void VkbdProcess::Stop(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

bool VkbdProcess::Ctl(const std::vector<std::string>& words) {
    if (!words.empty() && words[0] == "crash") {
        Stop(SIGKILL);  // dies without removing its socket file
        return true;
    }
    // After a crash there is no process to take the word, so "plug" starts a new one; while one
    // runs, "plug" goes through "ctl" like the other words.
    if (words.size() == 1 && words[0] == "plug" && pid_ <= 0) return Start();
    std::vector<std::string> arguments{program_.string(), "--name", name_, "--dir", folder_.string(), "ctl"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    pid_t pid = Spawn(arguments);
    if (pid <= 0) return false;
    int status = 0;
    // Waiting for the helper makes Ctl return after the word was handled. Death by a signal counts
    // as failure, like a nonzero exit code.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads the traces of all runs in order on each call, so counts keep growing across restarts. A
// trace that cannot be opened adds no lines.
std::vector<std::string> VkbdProcess::TraceLines(const std::string& prefix) {
    std::vector<std::string> lines;
    for (int run = 1; run <= runs_; ++run) {
        std::ifstream trace(traceFolder_ / (name_ + "." + std::to_string(run) + ".trace"));
        for (std::string line; std::getline(trace, line);)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    }
    return lines;
}

std::vector<std::vector<uint8_t>> VkbdProcess::StatusReports() {
    std::vector<std::vector<uint8_t>> reports;
    for (const std::string& line : TraceLines("> STAT")) {
        // What follows the prefix is split at blanks and read as hexadecimal: " 05 03" becomes the
        // bytes 0x05 and 0x03.
        std::istringstream hex(line);
        std::vector<uint8_t> bytes;
        for (std::string byte; hex >> byte;)
            bytes.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
        reports.push_back(bytes);
    }
    return reports;
}

int VkbdProcess::CommandsReceived() {
    return static_cast<int>(TraceLines("> CTRL").size());
}

}  // namespace keyvane::test
