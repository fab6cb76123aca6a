#include "event_loop.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>

#include "log.h"

namespace usbgate {

namespace {
constexpr EventLoop::Token kWakeToken = 0;

// How long deferred work may keep the leader before the standby thread takes its place.
constexpr long kTakeOverNs = 2'000'000;

// The work a handler deferred, on the leader while handlers run; null elsewhere.
thread_local std::function<void()>* tDeferred = nullptr;

void SetTimer(int fd, long ns) {
    itimerspec spec{};
    spec.it_value.tv_nsec = ns;
    timerfd_settime(fd, 0, &spec, nullptr);
}
}  // namespace

struct EventLoop::State : std::enable_shared_from_this<State> {
    // Under mutex: a thread that stands by until the leader's work outlasts the timer.
    void StartStandbyLocked() {
        standbyPresent = true;
        if (parked > 0) {
            --parked;
            ++promotions;
            spares.notify_one();
        } else
            threads.emplace_back([state = shared_from_this()] { Loop(state, Role::Standby); });
    }

    ~State() {
        if (timerFd >= 0) close(timerFd);
        if (wakeFd >= 0) close(wakeFd);
        if (epollFd >= 0) close(epollFd);
    }

    int epollFd = -1;
    int wakeFd = -1;
    int timerFd = -1;  // armed while the leader runs deferred work
    Token nextToken = 1;

    // Held while handlers run; guards everything below.
    std::mutex mutex;
    std::unordered_map<Token, std::shared_ptr<Handler>> handlers;
    std::vector<std::thread> threads;
    std::condition_variable spares;  // parked threads, waiting to become the standby
    size_t parked = 0;
    size_t promotions = 0;        // parked threads asked to stand by, not yet awake
    bool standbyPresent = false;  // running or promised to a parked thread
    bool leaderInWork = false;    // the leader runs deferred work and the timer is armed
    uint64_t leaderTerm = 0;      // counts changes of leader
    bool stopping = false;
};

EventLoop::EventLoop() : state_(std::make_shared<State>()) {}

EventLoop::~EventLoop() {
    Stop();
}

bool EventLoop::Open() {
    state_->epollFd = epoll_create1(EPOLL_CLOEXEC);
    state_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    state_->timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (state_->epollFd < 0 || state_->wakeFd < 0 || state_->timerFd < 0) return false;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeToken;
    return epoll_ctl(state_->epollFd, EPOLL_CTL_ADD, state_->wakeFd, &ev) == 0;
}

EventLoop::Token EventLoop::Add(int fd, uint32_t epollEvents, Handler handler) {
    State& s = *state_;
    Token token = s.nextToken++;
    epoll_event ev{};
    ev.events = epollEvents;
    ev.data.u64 = token;
    if (epoll_ctl(s.epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) {
        LogDebug("epoll add of fd %d failed (errno %d)", fd, errno);
        return 0;
    }
    s.handlers.emplace(token, std::make_shared<Handler>(std::move(handler)));
    return token;
}

void EventLoop::Remove(Token token, int fd) {
    if (token == 0) return;
    epoll_ctl(state_->epollFd, EPOLL_CTL_DEL, fd, nullptr);
    state_->handlers.erase(token);
}

void EventLoop::Run() {
    std::lock_guard lock(state_->mutex);
    state_->threads.emplace_back([state = state_] { Loop(state, Role::Leader); });
}

void EventLoop::Stop() {
    std::vector<std::thread> threads;
    {
        // Waits for handlers still running.
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->stopping = true;
        threads.swap(state_->threads);
    }
    if (threads.empty()) return;
    // Never read: it stays readable and wakes the leader and the standby alike.
    uint64_t one = 1;
    while (write(state_->wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    state_->spares.notify_all();
    for (std::thread& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

bool EventLoop::CanDefer() {
    return tDeferred && !*tDeferred;
}

void EventLoop::Defer(std::function<void()> work) {
    *tDeferred = std::move(work);
}

void EventLoop::Loop(const std::shared_ptr<State>& state, Role role) {
    State& s = *state;
    for (;;) {
        {
            std::lock_guard lock(s.mutex);
            if (s.stopping) return;
        }
        if (!(role == Role::Leader ? Lead(s, role) : StandBy(s, role))) return;
    }
}

// Waits for events, handles them and runs the work deferred meanwhile.
bool EventLoop::Lead(State& s, Role& role) {
    epoll_event events[16];
    int n = epoll_wait(s.epollFd, events, 16, -1);
    if (n < 0) {
        if (errno == EINTR) return true;
        LogDebug("epoll_wait failed (errno %d); I/O thread ends", errno);
        return false;
    }
    std::function<void()> deferred;
    uint64_t term;
    {
        std::lock_guard lock(s.mutex);
        for (int i = 0; i < n; ++i) {
            if (events[i].data.u64 == kWakeToken) return false;
        }
        if (s.stopping) return false;
        tDeferred = &deferred;
        for (int i = 0; i < n; ++i) {
            // A handler earlier in this batch may have removed this one.
            auto it = s.handlers.find(events[i].data.u64);
            if (it == s.handlers.end()) continue;
            // Held here so that a handler may remove itself while it runs.
            std::shared_ptr<Handler> handler = it->second;
            (*handler)(events[i].events);
        }
        tDeferred = nullptr;
        if (!deferred) return true;
        if (!s.standbyPresent) s.StartStandbyLocked();
        s.leaderInWork = true;
        term = s.leaderTerm;
        SetTimer(s.timerFd, kTakeOverNs);
    }
    deferred();
    deferred = nullptr;
    std::unique_lock lock(s.mutex);
    if (s.leaderTerm == term) {
        // Done in time: still the leader.
        s.leaderInWork = false;
        SetTimer(s.timerFd, 0);
        return true;
    }
    // The standby took over meanwhile; this thread stands by in its turn when asked to.
    ++s.parked;
    s.spares.wait(lock, [&s] { return s.stopping || s.promotions > 0; });
    if (s.stopping) return false;
    --s.promotions;
    role = Role::Standby;
    return true;
}

// Sleeps until the leader's work outlasts the timer, then takes the leader's place.
bool EventLoop::StandBy(State& s, Role& role) {
    pollfd fds[2] = {{s.timerFd, POLLIN, 0}, {s.wakeFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) return errno == EINTR;
    if (fds[1].revents & POLLIN) return false;
    std::lock_guard lock(s.mutex);
    // Read under the lock: arming the timer anew clears what an earlier run left behind.
    uint64_t expirations = 0;
    bool expired = read(s.timerFd, &expirations, sizeof expirations) > 0;
    if (s.stopping) return false;
    // The timer may have gone off just as the work ended in time.
    if (!expired || !s.leaderInWork) return true;
    LogDebug("a callback keeps the I/O thread; another one takes over");
    s.leaderInWork = false;
    ++s.leaderTerm;
    role = Role::Leader;
    s.StartStandbyLocked();
    return true;
}

}  // namespace usbgate
