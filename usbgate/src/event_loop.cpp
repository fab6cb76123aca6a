#include "event_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "log.h"

namespace usbgate {

namespace {
constexpr EventLoop::Token kWakeToken = 0;
}

EventLoop::~EventLoop() {
    Stop();
    if (wakeFd_ >= 0) close(wakeFd_);
    if (epollFd_ >= 0) close(epollFd_);
}

bool EventLoop::Open() {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epollFd_ < 0 || wakeFd_ < 0) return false;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeToken;
    return epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev) == 0;
}

EventLoop::Token EventLoop::Add(int fd, uint32_t epollEvents, Handler handler) {
    Token token = nextToken_++;
    epoll_event ev{};
    ev.events = epollEvents;
    ev.data.u64 = token;
    if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
        LogDebug("epoll add of fd %d failed (errno %d)", fd, errno);
        return 0;
    }
    handlers_.emplace(token, std::make_shared<Handler>(std::move(handler)));
    return token;
}

void EventLoop::Remove(Token token, int fd) {
    if (token == 0) return;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    handlers_.erase(token);
}

void EventLoop::Run() {
    thread_ = std::thread([this] { Loop(); });
}

void EventLoop::Stop() {
    if (!thread_.joinable()) return;
    uint64_t one = 1;
    while (write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
}

void EventLoop::Loop() {
    epoll_event events[16];
    for (;;) {
        int n = epoll_wait(epollFd_, events, 16, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            LogDebug("epoll_wait failed (errno %d); I/O thread ends", errno);
            return;
        }
        for (int i = 0; i < n; ++i) {
            if (events[i].data.u64 == kWakeToken) return;
        }
        for (int i = 0; i < n; ++i) {
            // A handler earlier in this batch may have removed this one.
            auto it = handlers_.find(events[i].data.u64);
            if (it == handlers_.end()) continue;
            // Held here so that a handler may remove itself while it runs.
            std::shared_ptr<Handler> handler = it->second;
            (*handler)(events[i].events);
        }
    }
}

}  // namespace usbgate
