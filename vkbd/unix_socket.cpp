/*
 * Opens both ends of a local packet socket, which keeps message boundaries. Both functions build
 * the address first, so an overlong path fails before any descriptor exists. The caller owns the
 * returned descriptor.
 */
#include "unix_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace keyvane::vkbd {

namespace {

bool AddressOf(const std::filesystem::path& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // The terminating NUL must fit too: with Linux's 108-byte sun_path, 107 characters pass and
    // 108 are refused rather than cut short.
    if (text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

int ListenAt(const std::filesystem::path& path, std::string& error) {
    sockaddr_un address;
    if (!AddressOf(path, address)) {
        error = path.string() + ": path too long for a local socket";
        return -1;
    }
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    ::unlink(path.c_str());
    // Only the owner may talk to the keyboard: bind under a umask that leaves the socket 0600.
    mode_t previous = ::umask(0077);
    // bind creates the socket file and fails if the path exists, hence the unlink before it.
    int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(previous);
    if (bound != 0 || ::listen(fd, 16) != 0) {
        // The message is built before close, which could overwrite errno.
        error = path.string() + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

int ConnectTo(const std::filesystem::path& path) {
    sockaddr_un address;
    if (!AddressOf(path, address)) return -1;
    // Unlike the listening socket, this one is blocking, so later reads wait for data.
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace keyvane::vkbd
