/*
 * Keeps started threads in a list until they are joined or detached, and runs ticket holders in
 * order. A ticket passes through take, wait and done; each class guards its state with its own
 * mutex.
 */
#include "device/thread_group.h"

namespace keyvane {

void ThreadGroup::spawn(std::function<void()> body) {
    std::list<Member> finished;
    std::lock_guard lock(mutex_);
    for (auto it = members_.begin(); it != members_.end();) {
        // Taken before the splice, which moves the node into finished, where ++it would follow the
        // wrong list.
        auto next = std::next(it);
        if (it->done->load()) finished.splice(finished.end(), members_, it);
        it = next;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    members_.push_back({std::thread([body = std::move(body), done] {
                            body();
                            done->store(true);
                        }),
                        done});
    // Finished threads have returned from their body; joining them does not wait.
    for (Member& m : finished) m.thread.join();
}

void ThreadGroup::joinAll() {
    for (;;) {
        std::list<Member> taken;
        {
            std::lock_guard lock(mutex_);
            if (members_.empty()) return;
            // Joining happens outside the lock, so a body still running can call spawn; the loop
            // then collects that thread too.
            taken.swap(members_);
        }
        for (Member& m : taken)
            if (m.thread.joinable() && m.thread.get_id() != std::this_thread::get_id()) m.thread.join();
            else if (m.thread.joinable()) m.thread.detach();
    }
}

uint64_t OrderedTurns::take() {
    std::lock_guard lock(mutex_);
    return next_++;
}

bool OrderedTurns::wait(uint64_t ticket, const std::atomic<bool>& stop) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return serving_ == ticket || stop.load(); });
    return serving_ == ticket && !stop.load();
}

void OrderedTurns::done(uint64_t ticket) {
    {
        std::lock_guard lock(mutex_);
        if (serving_ == ticket) ++serving_;
    }
    changed_.notify_all();
}

// Passing through the mutex keeps a stop flag set beforehand from slipping between a waiter's
// check and its sleep.
void OrderedTurns::wakeAll() {
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

void OrderedTurns::reset() {
    std::lock_guard lock(mutex_);
    // With next_ 5 and serving_ 2, the next ticket, 5, is served at once.
    serving_ = next_;
}

}  // namespace keyvane
