#include "platform/program_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

#include <cerrno>
#include <string>

extern char** environ;

namespace keyvane {

bool IsExecutableFile(const std::filesystem::path& file) {
    if (file.empty()) return false;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::access(file.c_str(), X_OK) == 0;
}

namespace {

// Marks every descriptor from 3 up close-on-exec, so that the program inherits none of ours
// (the instance lock above all, which would otherwise outlive this process in the updater).
void CloseOurDescriptorsOnExec() {
#ifdef CLOSE_RANGE_CLOEXEC
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
    const long last = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (last > 0 && last < 65536 ? last : 65536); ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// Retries a call interrupted by a signal.
template <typename Call>
auto Retry(Call call) {
    for (;;) {
        auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

}  // namespace

int StartDetached(const std::filesystem::path& program) {
    if (program.empty()) return 0;
    // Everything the children need is made before forking: between fork and exec they only
    // call functions that are safe in the child of a threaded process.
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    // The grandchild reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return 0;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return 0;
    }
    if (child == 0) {
        // The middle process leaves our session and ends at once, so the program is adopted
        // by init (or the session's reaper) and never waits as a zombie on us.
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(1);
        }
        if (grandchild == 0) {
            CloseOurDescriptorsOnExec();
            ::execve(argv[0], argv, environ);
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    Retry([&] { return ::waitpid(child, &status, 0); });
    int error = 0;
    const ssize_t got = Retry([&] { return ::read(report[0], &error, sizeof error); });
    ::close(report[0]);
    return got == 0 ? 1 : 0;
}

}  // namespace keyvane
