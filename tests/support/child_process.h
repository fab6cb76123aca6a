#pragma once
// A real child process for end-to-end tests: started with extra environment variables, waited
// for with a time-out, and killed when the test ends without having waited for it; and a
// command run to its end with its output caught in files.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace keyvane::test {

class ChildProcess {
public:
    // env entries are "NAME=value" and override the test's own environment.
    ChildProcess(std::vector<std::string> argv, std::vector<std::string> env = {}) {
        std::vector<std::string> merged = std::move(env);
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            std::string name = entry.substr(0, entry.find('='));
            bool overridden = false;
            for (const auto& m : merged) overridden |= m.compare(0, name.size() + 1, name + "=") == 0;
            if (!overridden) merged.push_back(entry);
        }
        std::vector<char*> args, envp;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& e : merged) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (pid_ > 0 && !exitCode_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The exit code (128 + signal for a signalled end), or nullopt if it still runs at the end.
    std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        if (exitCode_ || pid_ <= 0) return exitCode_;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return exitCode_;
            }
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void signal(int sig) const {
        if (pid_ > 0 && !exitCode_) ::kill(pid_, sig);
    }

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// Runs argv (its first word the program's path) to its end in the test's environment, standard
// output and error written to out and err. The exit code, or -1 when the program cannot start
// or ends by a signal.
inline int RunToEnd(std::vector<std::string> argv, const std::filesystem::path& out,
                    const std::filesystem::path& err = "/dev/null") {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polls pred until it holds or the time-out passes; returns the last result.
template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace keyvane::test
