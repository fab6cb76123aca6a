// KeyWarden, the companion daemon. The configurator starts it hidden at every start and relies
// on nothing from it, so it does the least a well-behaved daemon does: it detaches from its
// starter, keeps one copy per user (a lock in the runtime folder), holds no terminal and no
// files of the user open, starts no children, and ends cleanly on SIGTERM or SIGINT.
//
//     KeyWarden                 daemonise and wait
//     KeyWarden --foreground    wait in the foreground (for service managers and tests)
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/paths.h"

namespace {

// Detaches from the starter: the starter's child exits at once (so the starter reaps it), the
// grandchild leads no session and so can never take a controlling terminal again.
bool Daemonise() {
    const pid_t first = fork();
    if (first < 0) return false;
    if (first > 0) _exit(0);
    if (setsid() < 0) return false;
    const pid_t second = fork();
    if (second < 0) return false;
    if (second > 0) _exit(0);
    if (chdir("/") != 0) return false;
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return false;
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
    if (null > STDERR_FILENO) close(null);
    return true;
}

// Takes the per-user lock and writes this process's id into it. -1: another KeyWarden holds
// it; -2: the lock cannot be made.
int TakeLock() {
    const std::filesystem::path folder = keyvane::RuntimeFolder();
    mkdir(folder.c_str(), 0700);  // may exist already
    const std::string path = (folder / "keywarden.lock").string();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -2;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return errno == EWOULDBLOCK ? -1 : -2;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        close(fd);
        return -2;
    }
    return fd;  // held until the process ends
}

}  // namespace

int main(int argc, char** argv) {
    const bool foreground = argc > 1 && std::strcmp(argv[1], "--foreground") == 0;
    umask(077);
    // Termination requests are taken synchronously below; nothing is interrupted half-way.
    sigset_t wanted;
    sigemptyset(&wanted);
    sigaddset(&wanted, SIGTERM);
    sigaddset(&wanted, SIGINT);
    sigaddset(&wanted, SIGHUP);
    sigprocmask(SIG_BLOCK, &wanted, nullptr);
    signal(SIGPIPE, SIG_IGN);

    if (!foreground && !Daemonise()) return 1;
    const int lock = TakeLock();
    if (lock == -1) return 0;  // one is running already: nothing to do
    if (lock < 0) return 1;

    for (;;) {
        int received = 0;
        if (sigwait(&wanted, &received) != 0) continue;
        if (received == SIGTERM || received == SIGINT) break;
        // SIGHUP: nothing to reload.
    }
    close(lock);
    return 0;
}
