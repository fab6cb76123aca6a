#pragma once
// One Keyvane per user. The running instance holds an exclusive lock on a per-user lock file
// named after "QM72T30B" for its whole life and listens on a per-user local socket of the same
// name; a later start finds the lock taken, connects, hands over its request (show the window,
// or exit) and ends. Both files live in the user's runtime folder with owner-only access, and
// the listening side accepts requests only from processes of the same user.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace keyvane {

// What a later start asks of the running instance: the message id and its code, exactly as
// the main dialog's hub receives them.
struct InstanceRequest {
    uint32_t msg = 0;
    uint32_t code = 0;
};

class SingleInstance {
public:
    // Lock and socket named `name` in `folder` (created with mode 0700 when missing).
    SingleInstance(std::filesystem::path folder, const char* name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the instance lock. True: this process is now the instance. False: another instance
    // holds it (or the folder is unusable, which also counts as "not ours").
    bool acquire();
    // Whether acquire() found the lock taken by another process.
    bool anotherRuns() const { return anotherRuns_; }

    // Sends the request to the running instance and waits (at most timeoutMs) for its handler's
    // result. False when no instance answers.
    bool notify(InstanceRequest request, int timeoutMs = 5000) const;

    // Instance side: starts listening. Returns the descriptor to watch for reading (it becomes
    // readable when a connection or a request arrives), or -1.
    int listen();
    // Instance side, when that descriptor is readable: accepts what connects and reads what has
    // arrived, without waiting for anything; runs handler on each request that is complete,
    // replying with the result. A peer that connects and stays silent never holds up the event
    // loop: its connection waits aside, and the oldest silent ones are dropped beyond a few.
    // Requests from another user and malformed requests are dropped.
    void serveOne(const std::function<intptr_t(InstanceRequest)>& handler);

    // Drops the lock and the socket (the process is ending).
    void release();

private:
    std::filesystem::path lockPath_;
    std::filesystem::path socketPath_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    int watchFd_ = -1;  // epoll over the listening socket and the connections being read
    struct Pending {
        int fd;
        std::size_t got;
        uint8_t bytes[8];
    };
    std::vector<Pending> pending_;  // oldest first
    bool anotherRuns_ = false;
};

}  // namespace keyvane
