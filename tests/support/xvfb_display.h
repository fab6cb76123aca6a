#pragma once
// Xvfb started with "-displayfd FD" picks a free display number itself and writes it to FD.
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace keyvane::test {

// The display number Xvfb writes to the read end fd of the pipe it was given, up to the newline;
// empty when none comes within timeoutMs. Closes fd.
inline std::string ReadDisplayNumber(int fd, int timeoutMs = 10000) {
    pollfd p{fd, POLLIN, 0};
    std::string number;
    char c = 0;
    while (::poll(&p, 1, timeoutMs) > 0 && ::read(fd, &c, 1) == 1 && c != '\n') number += c;
    ::close(fd);
    return number;
}

// Starts "Xvfb -displayfd" with one screen of that size ("800x600x24"); its process id, and the
// display number it took in *number (empty when it did not start). With display (":5") that
// display is taken; *number is then written once the server is ready.
inline pid_t StartXvfb(const char* screen, std::string* number, const char* display = nullptr) {
    number->clear();
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const std::string fd = std::to_string(fds[1]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (display)
            ::execlp("Xvfb", "Xvfb", display, "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
        else
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return -1;
    }
    *number = ReadDisplayNumber(fds[0]);
    return pid;
}

}  // namespace keyvane::test
