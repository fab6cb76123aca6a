// KeyWarden, the companion daemon. The configurator starts it hidden at every start and relies
// on nothing from it, so it does the least a well-behaved daemon does: it detaches from its
// starter, keeps one copy per user (a lock in the runtime folder), holds no terminal and no
// files of the user open, starts no children, and ends cleanly on SIGTERM or SIGINT. It also
// ends when its lock file leaves the runtime folder: the folder is removed when the user's
// last session ends, and a daemon must not outlive the session it belongs to.
//
//     KeyWarden                 daemonise and wait
//     KeyWarden --foreground    wait in the foreground (for service managers and tests)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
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

std::filesystem::path LockPath() {
    return keyvane::RuntimeFolder() / "keywarden.lock";
}

// Takes the per-user lock and writes this process's id into it. -1: another KeyWarden holds
// it; -2: the lock cannot be made.
int TakeLock() {
    const std::filesystem::path folder = keyvane::RuntimeFolder();
    mkdir(folder.c_str(), 0700);  // may exist already
    const std::string path = LockPath().string();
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

// Whether the lock file held open as lock is still the one at its path.
bool LockStillInPlace(int lock) {
    struct stat held {}, named {};
    if (fstat(lock, &held) != 0 || stat(LockPath().c_str(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Waits for SIGTERM or SIGINT; SIGHUP has nothing to reload.
void WaitForTermination(const sigset_t& wanted) {
    for (;;) {
        int received = 0;
        if (sigwait(&wanted, &received) != 0) continue;
        if (received == SIGTERM || received == SIGINT) return;
    }
}

// Waits for a termination request or for the lock file to leave its place (deleted, renamed,
// replaced, or its folder removed or renamed). Other files coming and going in the runtime
// folder wake it only for a look at the lock's path.
void WaitForTheEnd(const sigset_t& wanted, int lock) {
    const int signals = signalfd(-1, &wanted, SFD_CLOEXEC | SFD_NONBLOCK);
    const int watcher = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    const uint32_t mask = IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (signals < 0 || watcher < 0 || inotify_add_watch(watcher, keyvane::RuntimeFolder().c_str(), mask) < 0) {
        // Without a watch only termination requests end it.
        if (signals >= 0) close(signals);
        if (watcher >= 0) close(watcher);
        WaitForTermination(wanted);
        return;
    }
    // The lock may have gone between taking it and watching its folder.
    bool end = !LockStillInPlace(lock);
    while (!end) {
        pollfd fds[2] = {{signals, POLLIN, 0}, {watcher, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            WaitForTermination(wanted);
            break;
        }
        signalfd_siginfo info{};
        while (read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            if (info.ssi_signo == SIGTERM || info.ssi_signo == SIGINT) end = true;
        }
        if (fds[1].revents & POLLIN) {
            alignas(inotify_event) char events[4096];
            while (read(watcher, events, sizeof events) > 0) {
            }
            if (!LockStillInPlace(lock)) end = true;
        }
    }
    close(watcher);
    close(signals);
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

    WaitForTheEnd(wanted, lock);
    close(lock);
    return 0;
}
