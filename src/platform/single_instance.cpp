#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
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
// Connections that have not sent their whole request yet; beyond these the oldest is dropped.
constexpr size_t kMaxPending = 16;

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
        return -1;
    }
    watchFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = listenFd_;
    if (watchFd_ < 0 || ::epoll_ctl(watchFd_, EPOLL_CTL_ADD, listenFd_, &e) != 0) {
        release();
        return -1;
    }
    return watchFd_;
}

void SingleInstance::serveOne(const std::function<intptr_t(InstanceRequest)>& handler) {
    if (listenFd_ < 0) return;
    const auto drop = [this](size_t i) {
        ::close(pending_[i].fd);  // closing takes it out of the epoll set
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    };
    // New connections, each read once it has something to say.
    for (int fd; (fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
        ucred cred{};
        socklen_t len = sizeof cred;
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid() ||
            ::epoll_ctl(watchFd_, EPOLL_CTL_ADD, fd, &e) != 0) {
            ::close(fd);
            continue;
        }
        if (pending_.size() >= kMaxPending) drop(0);
        pending_.push_back({fd, 0, {}});
    }
    // Whatever the connections have sent so far; a complete request is answered at once. The
    // epoll descriptor stays readable while any of them has something unread.
    for (size_t i = 0; i < pending_.size();) {
        Pending& p = pending_[i];
        const ssize_t n = ::recv(p.fd, p.bytes + p.got, kRequestSize - p.got, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            ++i;
            continue;
        }
        if (n <= 0) {
            drop(i);
            continue;
        }
        p.got += static_cast<size_t>(n);
        if (p.got < kRequestSize) continue;
        const intptr_t result = handler({GetU32(p.bytes), GetU32(p.bytes + 4)});
        uint8_t reply[kReplySize];
        for (size_t k = 0; k < kReplySize; ++k) reply[k] = static_cast<uint8_t>(static_cast<uint64_t>(result) >> (8 * k));
        (void)::send(p.fd, reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT);
        drop(i);
    }
}

void SingleInstance::release() {
    for (const Pending& p : pending_) ::close(p.fd);
    pending_.clear();
    if (watchFd_ >= 0) {
        ::close(watchFd_);
        watchFd_ = -1;
    }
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
