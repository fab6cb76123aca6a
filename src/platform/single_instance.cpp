#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>

namespace keyvane {

namespace {

// Wire of one request: msg and code as little-endian u32; reply: the result as little-endian i64.
constexpr size_t kRequestSize = 8;
constexpr size_t kReplySize = 8;

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

bool FillAddress(const std::filesystem::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string s = path.string();
    if (s.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}

bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & events);
}

}  // namespace

SingleInstance::SingleInstance(std::filesystem::path folder, const char* name)
    : lockPath_(folder / (std::string(name) + ".lock")), socketPath_(folder / (std::string(name) + ".sock")) {}

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::acquire() {
    anotherRuns_ = false;
    std::error_code ec;
    std::filesystem::create_directories(lockPath_.parent_path(), ec);
    // The folder must be this user's own: in a shared fallback such as /tmp another user could
    // have made it first and would then hold (or read) the instance's lock and socket.
    struct stat st {};
    if (::lstat(lockPath_.parent_path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    ::chmod(lockPath_.parent_path().c_str(), 0700);
    lockFd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) return false;
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        anotherRuns_ = (errno == EWOULDBLOCK);
        ::close(lockFd_);
        lockFd_ = -1;
        return false;
    }
    return true;
}

bool SingleInstance::notify(InstanceRequest request, int timeoutMs) const {
    sockaddr_un addr;
    if (!FillAddress(socketPath_, addr)) return false;
    // The running instance may still be starting and not listen yet: keep trying for a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            uint8_t out[kRequestSize];
            PutU32(out, request.msg);
            PutU32(out + 4, request.code);
            bool ok = ::send(fd, out, sizeof out, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof out);
            uint8_t reply[kReplySize];
            // The handler may run a long command (Exit closes dialogs); a missing reply still
            // means the request was delivered.
            if (ok && WaitFor(fd, POLLIN, timeoutMs)) (void)::recv(fd, reply, sizeof reply, 0);
            ::close(fd);
            return ok;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline) return false;
        ::usleep(20 * 1000);
    }
}

int SingleInstance::listen() {
    if (lockFd_ < 0) return -1;  // only the lock holder may own the socket
    sockaddr_un addr;
    if (!FillAddress(socketPath_, addr)) return -1;
    ::unlink(socketPath_.c_str());  // a socket left by a crashed instance; we hold the lock
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) return -1;
    mode_t old = ::umask(0077);
    int bound = ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0 || ::listen(listenFd_, 8) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
    return listenFd_;
}

void SingleInstance::serveOne(const std::function<intptr_t(InstanceRequest)>& handler) {
    if (listenFd_ < 0) return;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred cred{};
    socklen_t len = sizeof cred;
    uint8_t in[kRequestSize];
    timeval timeout{1, 0};  // a peer that stalls mid-request must not hang the UI thread
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    bool sameUser = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
    if (sameUser && WaitFor(fd, POLLIN, 1000) && ::recv(fd, in, sizeof in, MSG_WAITALL) == sizeof in) {
        intptr_t result = handler({GetU32(in), GetU32(in + 4)});
        uint8_t reply[kReplySize];
        for (size_t i = 0; i < kReplySize; ++i) reply[i] = static_cast<uint8_t>(static_cast<uint64_t>(result) >> (8 * i));
        (void)::send(fd, reply, sizeof reply, MSG_NOSIGNAL);
    }
    ::close(fd);
}

void SingleInstance::release() {
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        ::unlink(socketPath_.c_str());
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);  // closing drops the flock
        lockFd_ = -1;
    }
}

}  // namespace keyvane
