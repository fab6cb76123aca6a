#pragma once
// Starting the helper processes of a benchmark (keyvane-vkbd and its control commands).
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace keyvane::bench {

// Starts words[0] with the other words as arguments and this process's environment. With wait,
// the process's exit code (-1 when it did not exit normally); otherwise its process id. -1 when
// it cannot be started.
inline int Spawn(const std::vector<std::string>& words, bool wait) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    if (!wait) return pid;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace keyvane::bench
