#include "keyboard_server.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "firmware/state_file.h"
#include "unix_socket.h"
#include "usbgate/virtual_wire.h"

namespace keyvane::vkbd {

namespace {

using Clock = std::chrono::steady_clock;

// A delayed answer's timer wakes the loop this long before the answer is due, and the loop waits
// out the rest awake: waking from a timer takes tens of microseconds, often more on a busy machine.
constexpr Clock::duration kWakeAheadOfDue = std::chrono::microseconds(100);
// The scheduler slice asked for: the loop runs for microseconds at a time, and a short slice lets
// it preempt busier processes when a report arrives or an answer falls due.
constexpr std::uint64_t kSchedulerSliceNs = 100'000;

// Longest control request or reply; a dump of the largest macro memory fits well inside.
constexpr std::size_t kMaxControlRequest = 4096;
// How long a control client may take to send its request once connected.
constexpr int kControlRequestTimeoutMs = 1000;

std::optional<unsigned long> ParseNumber(const std::string& text, unsigned long max) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value > max) return std::nullopt;
    return value;
}

// When a packet reached the socket, from the receive time the kernel attaches to it (SO_TIMESTAMPNS,
// on the real-time clock) moved onto the steady clock; now when the packet carries none.
Clock::time_point ArrivalTime(msghdr& message) {
    const Clock::time_point now = Clock::now();
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
        timespec received{};
        std::memcpy(&received, CMSG_DATA(c), sizeof received);
        timespec realNow{};
        ::clock_gettime(CLOCK_REALTIME, &realNow);
        const auto age = std::chrono::seconds(realNow.tv_sec - received.tv_sec) +
                         std::chrono::nanoseconds(realNow.tv_nsec - received.tv_nsec);
        // A negative or implausibly old age means the real-time clock was set in between.
        if (age < Clock::duration::zero() || age > std::chrono::seconds(1)) return now;
        return now - std::chrono::duration_cast<Clock::duration>(age);
    }
    return now;
}

// Asks for kSchedulerSliceNs as this process's slice of the normal scheduling class. Kernels that
// do not know per-task slices refuse, and the process keeps the default one.
void RequestShortSchedulerSlice() {
    // The kernel's struct sched_attr; its header clashes with <sched.h>.
    struct {
        std::uint32_t size;
        std::uint32_t policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        std::uint64_t runtime;
        std::uint64_t deadline;
        std::uint64_t period;
    } attributes{};
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    attributes.runtime = kSchedulerSliceNs;
    ::syscall(SYS_sched_setattr, 0, &attributes, 0);
}

const char* InterfaceName(std::uint8_t wireInterface) {
    switch (wireInterface) {
        case USBGATE_WIRE_CTRL:
            return "CTRL";
        case USBGATE_WIRE_CONS:
            return "CONS";
        case USBGATE_WIRE_STAT:
            return "STAT";
    }
    return nullptr;
}

}  // namespace

KeyboardServer::KeyboardServer(const Options& options, Memory memory)
    : options_(options),
      keyboard_(std::move(memory)),
      keyboardPath_(options.folder / (options.name + USBGATE_VIRTUAL_SOCKET_SUFFIX)),
      controlPath_(options.folder / (options.name + kControlSocketSuffix)) {}

KeyboardServer::~KeyboardServer() {
    Unplug();
    if (stateOnlyInCache_) SaveState(StateFlush::kToDisk);
    if (controlFd_ >= 0) {
        ::close(controlFd_);
        ::unlink(controlPath_.c_str());
    }
    if (signalFd_ >= 0) ::close(signalFd_);
}

bool KeyboardServer::Start(std::string& error) {
    if (!options_.traceFile.empty() && !trace_.Open(options_.traceFile, error)) return false;

    // Answers are due at exact instants; the default timer slack would add up to 50 µs to each.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    RequestShortSchedulerSlice();

    // A vanished client must not end the process; SIGINT and SIGTERM arrive through the poll loop.
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    signalFd_ = ::signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd_ < 0) {
        error = std::string("signalfd: ") + std::strerror(errno);
        return false;
    }

    controlFd_ = ListenAt(controlPath_, error);
    if (controlFd_ < 0) return false;
    return Plug(error);
}

bool KeyboardServer::Plug(std::string& error) {
    if (keyboardFd_ >= 0) return true;
    keyboardFd_ = ListenAt(keyboardPath_, error);
    return keyboardFd_ >= 0;
}

void KeyboardServer::Unplug() {
    if (keyboardFd_ < 0) return;
    // The socket file goes first: watchers see the keyboard leave before its connections close.
    ::unlink(keyboardPath_.c_str());
    ::close(keyboardFd_);
    keyboardFd_ = -1;
    for (Client& client : clients_) ::close(client.fd);
    clients_.clear();
    pending_.clear();
}

void KeyboardServer::SaveState(StateFlush flush) {
    std::string error;
    if (!SaveStateFile(options_.stateFile, keyboard_.memory(), flush, error)) {
        std::fprintf(stderr, "keyvane-vkbd: cannot save the keyboard's memory: %s\n", error.c_str());
        return;
    }
    stateOnlyInCache_ = flush == StateFlush::kToPageCache;
}

const timespec* KeyboardServer::PollTimeout(timespec& left) const {
    if (pending_.empty()) return nullptr;
    const auto wait =
        std::max(Clock::duration::zero(), pending_.front().due - kWakeAheadOfDue - Clock::now());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    left.tv_sec = static_cast<time_t>(seconds.count());
    left.tv_nsec =
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wait - seconds).count());
    return &left;
}

int KeyboardServer::Run() {
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({signalFd_, POLLIN, 0});
        fds.push_back({controlFd_, POLLIN, 0});
        fds.push_back({keyboardFd_, POLLIN, 0});  // ignored by poll while unplugged (-1)
        std::vector<std::uint64_t> polledIds;
        for (const Client& client : clients_) {
            fds.push_back({client.fd, POLLIN, 0});
            polledIds.push_back(client.id);
        }

        timespec left{};
        int ready = ::ppoll(fds.data(), fds.size(), PollTimeout(left), nullptr);
        if (ready < 0 && errno != EINTR) {
            std::fprintf(stderr, "keyvane-vkbd: poll: %s\n", std::strerror(errno));
            return 1;
        }
        if (ready == 0) {
            // Woken by the timer, kWakeAheadOfDue early: wait out the rest for the first answer.
            while (!pending_.empty() && Clock::now() < pending_.front().due) {
            }
        }
        SendDueAnswers();
        if (ready <= 0) continue;

        if (fds[0].revents & POLLIN) return 0;
        if (fds[1].revents & POLLIN) {
            int fd = ::accept4(controlFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                AnswerControl(fd);
                ::close(fd);
            }
        }
        // A control command or a client's report may unplug the keyboard and so change clients_:
        // find each client again by its id.
        for (std::size_t i = 3; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const std::uint64_t id = polledIds[i - 3];
            auto it =
                std::find_if(clients_.begin(), clients_.end(), [id](const Client& c) { return c.id == id; });
            if (it != clients_.end()) ReadKeyboardClient(static_cast<std::size_t>(it - clients_.begin()));
        }
        if (keyboardFd_ >= 0 && fds[2].fd == keyboardFd_ && (fds[2].revents & POLLIN))
            AcceptKeyboardClients();
    }
}

void KeyboardServer::AcceptKeyboardClients() {
    for (;;) {
        int fd = ::accept4(keyboardFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        clients_.push_back({fd, nextClientId_++});
    }
}

void KeyboardServer::CloseClient(std::size_t index) {
    ::close(clients_[index].fd);
    clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
}

void KeyboardServer::ReadKeyboardClient(std::size_t index) {
    std::uint8_t packet[USBGATE_WIRE_MAX_PACKET + 64];
    iovec buffer{packet, sizeof packet};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_iov = &buffer;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = ::recvmsg(clients_[index].fd, &message, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) {
        CloseClient(index);
        return;
    }
    const std::uint64_t clientId = clients_[index].id;
    const std::uint8_t* report = packet + 1;
    const std::size_t n = static_cast<std::size_t>(got) - 1;
    if (packet[0] == USBGATE_WIRE_CTRL) {
        trace_.Write(Direction::kToKeyboard, "CTRL", report, n);
        HandleCommandReport(clientId, report, n, ArrivalTime(message));
    } else if (packet[0] == USBGATE_WIRE_STAT) {
        trace_.Write(Direction::kToKeyboard, "STAT", report, n);
        StatusOutcome outcome = keyboard_.Status(report, n);
        if (outcome.memoryChanged) SaveState(StateFlush::kToPageCache);
        if (outcome.unplug) Unplug();
    }
    // Packets for any other interface are not the keyboard's: ignored.
}

void KeyboardServer::HandleCommandReport(std::uint64_t clientId, const std::uint8_t* bytes, std::size_t n,
                                         Clock::time_point arrival) {
    CommandOutcome outcome = keyboard_.Command(bytes, n);
    if (outcome.memoryChanged) SaveState(StateFlush::kToPageCache);
    if (outcome.bootMode) {
        // Gone to the boot loader: unplugged until "ctl plug".
        Unplug();
        return;
    }
    if (outcome.answer) {
        // Answers leave in order: one never overtakes an earlier, longer-delayed one.
        Clock::time_point due = arrival + outcome.delay;
        if (!pending_.empty()) due = std::max(due, pending_.back().due);
        pending_.push_back({due, clientId, *outcome.answer, outcome.unplug && !outcome.duplicate});
        if (outcome.duplicate) pending_.push_back({due, clientId, *outcome.answer, outcome.unplug});
        SendDueAnswers();
    } else if (outcome.unplug) {
        Unplug();
    }
}

void KeyboardServer::SendDueAnswers() {
    while (!pending_.empty() && pending_.front().due <= Clock::now()) {
        PendingAnswer answer = pending_.front();
        pending_.pop_front();
        std::uint8_t packet[1 + kReportSize];
        packet[0] = USBGATE_WIRE_CTRL;
        std::copy(answer.report.begin(), answer.report.end(), packet + 1);
        trace_.Write(Direction::kFromKeyboard, "CTRL", answer.report.data(), answer.report.size());
        SendTo(answer.clientId, packet, sizeof packet);
        if (answer.unplugAfter) Unplug();
    }
}

void KeyboardServer::SendTo(std::uint64_t clientId, const std::uint8_t* packet, std::size_t n) {
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        if (clients_[i].id != clientId) continue;
        // A client that does not read loses the packet; one that has gone is closed.
        if (::send(clients_[i].fd, packet, n, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN)
            CloseClient(i);
        return;
    }
}

void KeyboardServer::SendEvent(std::uint16_t code) {
    ConsumerReport report = ConsumerEventReport(code);
    std::uint8_t packet[1 + sizeof report];
    packet[0] = USBGATE_WIRE_CONS;
    std::copy(report.begin(), report.end(), packet + 1);
    trace_.Write(Direction::kFromKeyboard, InterfaceName(USBGATE_WIRE_CONS), report.data(), report.size());
    std::vector<std::uint64_t> ids;
    for (const Client& client : clients_) ids.push_back(client.id);
    for (std::uint64_t id : ids) SendTo(id, packet, sizeof packet);
}

void KeyboardServer::AnswerControl(int fd) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, kControlRequestTimeoutMs) <= 0) return;
    char request[kMaxControlRequest];
    ssize_t got = ::recv(fd, request, sizeof request, MSG_DONTWAIT);
    if (got <= 0) return;

    std::vector<std::string> words;
    std::string word;
    for (ssize_t i = 0; i < got; ++i) {
        if (request[i] == ' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += request[i];
        }
    }
    if (!word.empty()) words.push_back(word);

    bool ok = false;
    std::string reply = Control(words, ok);
    reply.insert(reply.begin(), ok ? '0' : '1');
    ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
}

std::string KeyboardServer::Control(const std::vector<std::string>& words, bool& ok) {
    ok = false;
    const std::size_t count = words.size();
    const std::string first = count ? words[0] : "";
    if (first == "gbank" || first == "event") {
        std::uint16_t code = kEventGBank;
        if (first == "event") {
            std::optional<unsigned long> value = count == 2 ? ParseNumber(words[1], 0xFFFF) : std::nullopt;
            if (!value) return "event needs a code from 0 to 0xFFFF";
            code = static_cast<std::uint16_t>(*value);
        } else if (count != 1) {
            return "gbank takes no argument";
        }
        if (keyboardFd_ < 0) return "the keyboard is unplugged";
        SendEvent(code);
        ok = true;
        return "";
    }
    if (first == "unplug" && count == 1) {
        Unplug();
        ok = true;
        return "";
    }
    if (first == "plug" && count == 1) {
        std::string error;
        ok = Plug(error);
        return error;
    }
    if (first == "dump" && count == 1) {
        ok = true;
        return EncodeState(keyboard_.memory());
    }
    if (first == "fault" && count >= 2) {
        FaultInjector& faults = keyboard_.faults();
        const std::string& kind = words[1];
        if (kind == "clear" && count == 2) {
            faults.Clear();
            ok = true;
            return "";
        }
        // Every fault but "busy" takes one number: "fault KIND N".
        constexpr unsigned long kMaxCount = 1000000;
        if (kind == "busy") {
            std::optional<unsigned long> marker = count == 4 ? ParseNumber(words[2], 0xFF) : std::nullopt;
            std::optional<unsigned long> times = count == 4 ? ParseNumber(words[3], kMaxCount) : std::nullopt;
            if (!marker || (*marker != kStatusRefused && *marker != kStatusBadChecksum) || !times) {
                return "usage: fault busy 0xFF|0xFE N";
            }
            faults.Busy(static_cast<std::uint8_t>(*marker), static_cast<unsigned>(*times));
            ok = true;
            return "";
        }
        const std::optional<unsigned long> number =
            count == 3 ? ParseNumber(words[2], kMaxCount) : std::nullopt;
        if (!number) return "usage: fault " + kind + " N";
        const unsigned n = static_cast<unsigned>(*number);
        if (kind == "lose") {
            faults.LoseAnswers(n);
        } else if (kind == "wrong-command") {
            faults.WrongCommand(n);
        } else if (kind == "duplicate") {
            faults.DuplicateAnswers(n);
        } else if (kind == "command-only") {
            faults.CommandOnly(n);
        } else if (kind == "corrupt-write") {
            faults.CorruptWrites(n);
        } else if (kind == "latency") {
            faults.SetLatency(std::chrono::milliseconds(n));
        } else if (kind == "unplug-after") {
            if (n == 0) {
                Unplug();
            } else {
                faults.UnplugAfter(n);
            }
        } else {
            return "unknown fault \"" + kind + "\"";
        }
        ok = true;
        return "";
    }
    return "unknown command; see keyvane-vkbd --help";
}

}  // namespace keyvane::vkbd
