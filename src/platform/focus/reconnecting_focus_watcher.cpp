#include "platform/focus/reconnecting_focus_watcher.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace keyvane {

namespace {

// A socket file that has just appeared may not take connections yet: it is bound a moment before
// the server listens on it (and one left by a server that was killed takes none at all). While it
// refuses, it is tried again this often, this many times after each appearance, before the
// watcher waits for the next; once it takes connections the watcher connects, and a server that
// then fails to answer is not tried again until its socket is made anew.
constexpr long kRetryMilliseconds = 100;
constexpr int kRetriesPerAppearance = 30;

// Whether a server listens on the socket (the probe's connection is closed at once).
bool Listening(const std::filesystem::path& socket) {
    sockaddr_un address{};
    const std::string path = socket.string();
    if (path.size() >= sizeof address.sun_path) return true;  // too long to probe: let the opener try
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    // A full backlog (EAGAIN) is a listening server too.
    const bool listening = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                           errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return listening;
}

class ReconnectingFocusWatcher : public FocusWatcher {
public:
    ReconnectingFocusWatcher(std::unique_ptr<FocusWatcher> first, FocusWatcherOpener open,
                             std::filesystem::path socket, int epoll, int inotify, int timer)
        : inner_(std::move(first)), open_(std::move(open)), socket_(std::move(socket)), epoll_(epoll),
          inotify_(inotify), timer_(timer) {
        if (inner_) source_ = inner_->source();
        add(inotify_);
        add(timer_);
        if (inner_) attach();
    }
    ~ReconnectingFocusWatcher() override {
        inner_.reset();
        for (int fd : {timer_, inotify_, epoll_}) ::close(fd);
    }

    FocusWatchSource source() const override {
        if (inner_) return inner_->source();
        FocusWatchSource waiting = source_;
        waiting.waiting = true;
        return waiting;
    }
    std::string description() const override {
        if (inner_) return inner_->description();
        return (source_.kind == FocusWatchKind::None ? std::string("desktop server") : Describe(source_)) +
               ", waiting for " + socket_.string() + " to come back";
    }
    int fd() const override { return epoll_; }
    std::optional<std::chrono::steady_clock::time_point> changedAt() const override {
        return inner_ ? inner_->changedAt() : std::nullopt;
    }

    bool dispatch() override {
        if (inner_ && innerFd_ >= 0) {
            pollfd p{innerFd_, POLLIN, 0};
            // The first call reports the window in front, whether or not the server has news.
            if ((!started_ || ::poll(&p, 1, 0) > 0) && !inner_->dispatch()) lose();
            started_ = true;
        }
        if (socketAppeared() && !inner_) {
            retriesLeft_ = kRetriesPerAppearance;
            reconnect();
        }
        uint64_t expirations = 0;
        if (::read(timer_, &expirations, sizeof expirations) == sizeof expirations && !inner_) reconnect();
        return true;
    }

private:
    void add(int fd) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
    }

    void attach() {
        innerFd_ = inner_->fd();
        if (innerFd_ >= 0) add(innerFd_);
        inner_->onFocus = [this](const FocusedWindow& w) {
            if (onFocus) onFocus(w);
        };
        inner_->onStatus = [this](const std::string& status) {
            if (onStatus) onStatus(status);
        };
    }

    void lose() {
        if (innerFd_ >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, innerFd_, nullptr);
        innerFd_ = -1;
        inner_.reset();
        if (onStatus) onStatus("lost " + Describe(source_));
        // The server may have been started again before its end was read here.
        retriesLeft_ = 0;
        reconnect();
    }

    // Whether the folder watch saw the socket made (or lost track of what it saw).
    bool socketAppeared() {
        alignas(inotify_event) char buffer[4096];
        bool appeared = false;
        for (;;) {
            const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                inotify_event e;
                std::memcpy(&e, buffer + at, sizeof e);
                const ssize_t next = at + static_cast<ssize_t>(sizeof e) + e.len;
                if (next > n) break;
                const std::string name =
                    e.len ? std::string(buffer + at + sizeof e, strnlen(buffer + at + sizeof e, e.len)) : std::string();
                if ((e.mask & IN_Q_OVERFLOW) || name == socket_.filename().string()) appeared = true;
                at = next;
            }
        }
        return appeared;
    }

    void reconnect() {
        if (!Listening(socket_)) {
            if (retriesLeft_ > 0) {
                --retriesLeft_;
                itimerspec t{};
                t.it_value.tv_nsec = kRetryMilliseconds * 1000000L;
                ::timerfd_settime(timer_, 0, &t, nullptr);
            }
            return;
        }
        FocusWatchProblem why;
        inner_ = open_(&why);
        if (!inner_) {
            if (onStatus) onStatus("not back: " + Describe(why));
            return;
        }
        source_ = inner_->source();
        attach();
        if (onStatus) onStatus("back: " + Describe(source_));
        started_ = false;
        // The new server's window in front is reported now.
        if (!inner_->dispatch()) lose();
        started_ = true;
    }

    std::unique_ptr<FocusWatcher> inner_;
    FocusWatcherOpener open_;
    std::filesystem::path socket_;
    FocusWatchSource source_;  // the last server connected to
    int epoll_, inotify_, timer_;
    int innerFd_ = -1;
    int retriesLeft_ = 0;
    bool started_ = false;
};

}  // namespace

std::unique_ptr<FocusWatcher> KeepReconnecting(std::unique_ptr<FocusWatcher> first, FocusWatcherOpener open,
                                               std::filesystem::path socket) {
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const bool watched =
        inotify >= 0 &&
        ::inotify_add_watch(inotify, socket.parent_path().c_str(), IN_CREATE | IN_MOVED_TO) >= 0;
    if (epoll < 0 || timer < 0 || !watched) {
        for (int fd : {epoll, inotify, timer})
            if (fd >= 0) ::close(fd);
        return first;
    }
    return std::make_unique<ReconnectingFocusWatcher>(std::move(first), std::move(open), std::move(socket), epoll,
                                                      inotify, timer);
}

}  // namespace keyvane
