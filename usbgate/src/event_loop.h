#pragma once
// I/O threads waiting in epoll on the descriptors of a backend. They sleep until a descriptor is
// ready or Stop wakes them: nothing runs while the devices are quiet.
//
// One thread at a time (the leader) waits in epoll and runs the handlers. A handler may hand one
// piece of work (a callback of the program) to the leader itself, for after the handlers are
// done (Defer): that spares the wake-up of a second thread on the way to the callback. Such work
// may block for as long as the program likes, so a timer runs meanwhile; should the work outlast
// it, a standby thread, woken by the timer alone, takes the leader's place. A blocked callback
// thus holds back other events by kTakeOver at most, and idle or quick work wakes no one.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace usbgate {

class EventLoop {
  public:
    using Handler = std::function<void(uint32_t epollEvents)>;
    using Token = uint64_t;

    EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;
    ~EventLoop();

    bool Open();
    // Add and Remove are called before Run, from a handler, or after Stop.
    Token Add(int fd, uint32_t epollEvents, Handler handler);
    void Remove(Token token, int fd);
    void Run();  // starts the leader
    // Wakes and joins the threads; handlers are not called afterwards. Called from deferred work
    // on a loop thread, that thread is let go instead and ends once the work returns.
    void Stop();

    // True on a loop thread running handlers whose deferral slot is still free.
    static bool CanDefer();
    // Runs work on this loop thread once its handlers are done and the lock is released.
    // Only after CanDefer returned true on this thread.
    static void Defer(std::function<void()> work);

  private:
    struct State;
    enum class Role { Leader, Standby };
    static void Loop(const std::shared_ptr<State>& state, Role role);
    // Each returns false when the thread is to end.
    static bool Lead(State& s, Role& role);
    static bool StandBy(State& s, Role& role);

    // Shared with the threads, so that a thread let go by Stop outlives the loop safely.
    std::shared_ptr<State> state_;
};

}  // namespace usbgate
