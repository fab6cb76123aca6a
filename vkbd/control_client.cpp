/*
 * Joins the control words into one request, sends it over the socket of the keyboard named in the
 * options and waits for a single reply. The reply's first byte tells success from failure, and the
 * rest is text for the user. Failing to connect, to send or to get an answer prints a message to
 * stderr and gives exit code 1.
 */
#include "control_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "unix_socket.h"

namespace keyvane::vkbd {

namespace {

// The keyboard answers at once; a long wait means it hangs.
constexpr int kReplyTimeoutMs = 5000;

}  // namespace

int RunControl(const Options& options) {
    const std::filesystem::path path = options.folder / (options.name + kControlSocketSuffix);
    int fd = ConnectTo(path);
    if (fd < 0) {
        std::fprintf(stderr, "keyvane-vkbd: no virtual keyboard \"%s\" runs in %s\n", options.name.c_str(),
                     options.folder.c_str());
        return 1;
    }
    std::string request;
    for (const std::string& word : options.controlWords) {
        if (!request.empty()) request += ' ';
        request += word;
    }
    // MSG_NOSIGNAL turns a keyboard that has gone away into an error here instead of a SIGPIPE
    // that would end this process.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
        std::fprintf(stderr, "keyvane-vkbd: the virtual keyboard \"%s\" did not take the command\n",
                     options.name.c_str());
        ::close(fd);
        return 1;
    }

    pollfd wait{fd, POLLIN, 0};
    // Stays -1 on a timeout or a failed poll, so both end in the same check as an empty reply.
    ssize_t size = -1;
    std::vector<char> reply;
    if (::poll(&wait, 1, kReplyTimeoutMs) > 0) {
        // One packet holds the whole reply: learn its size, then take it.
        size = ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC);
        if (size > 0) {
            reply.resize(static_cast<std::size_t>(size));
            size = ::recv(fd, reply.data(), reply.size(), 0);
        }
    }
    ::close(fd);
    if (size <= 0) {
        std::fprintf(stderr, "keyvane-vkbd: the virtual keyboard \"%s\" did not answer\n",
                     options.name.c_str());
        return 1;
    }
    const bool ok = reply[0] == '0';
    // A reply of "0done" prints done with a newline to stdout and returns 0.
    std::string text(reply.begin() + 1, reply.begin() + size);
    if (!text.empty()) {
        if (text.back() != '\n') text += '\n';
        std::fputs(text.c_str(), ok ? stdout : stderr);
    }
    return ok ? 0 : 1;
}

}  // namespace keyvane::vkbd
