#pragma once
// Threads the device link starts (connection sequences, tray icon workers) are kept here so that
// shutdown can wait for every one of them; finished ones are joined as new ones start.
// Ordered turns let such threads run one after another in the order their events came.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace keyvane {

class ThreadGroup {
public:
    ~ThreadGroup() { joinAll(); }
    void spawn(std::function<void()> body);
    // Waits for every thread started so far.
    void joinAll();

private:
    struct Member {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex mutex_;
    std::list<Member> members_;
};

// Tickets taken in event order; a holder waits until every earlier ticket is done.
class OrderedTurns {
public:
    uint64_t take();
    // Waits for the ticket's turn; returns false (without the turn) when stop becomes true.
    bool wait(uint64_t ticket, const std::atomic<bool>& stop);
    void done(uint64_t ticket);
    // Wakes waiters so that they see their stop flag.
    void wakeAll();
    // Forgets tickets that will never be done (their threads stopped); call with no waiter left.
    void reset();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t next_ = 0;
    uint64_t serving_ = 0;
};

}  // namespace keyvane
