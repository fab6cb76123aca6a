#pragma once
// Xvfb started with "-displayfd FD" picks a free display number itself and writes it to FD.
#include <poll.h>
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

}  // namespace keyvane::test
