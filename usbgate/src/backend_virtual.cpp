// Virtual keyboards: a keyvane-vkbd process is plugged in exactly while its socket file exists
// in the virtual folder. inotify tells us when socket files come and go; a connection that hangs
// up counts as an unplug as well, so a process that dies is noticed without the file going.
#include "backend_virtual.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "event_loop.h"
#include "log.h"
#include "usbgate/private_folder.h"
#include "usbgate/virtual_wire.h"

namespace usbgate {

namespace fs = std::filesystem;

fs::path VirtualKeyboardFolder() {
    if (const char* v = std::getenv("USBGATE_VIRTUAL_DIR"); v && *v) return v;
    // Without a runtime folder the fallback lies in the shared temporary folder: Start checks
    // that this user owns it and nobody else may enter it.
    fs::path base;
    if (const char* v = std::getenv("XDG_RUNTIME_DIR"); v && *v)
        base = v;
    else
        base = fs::temp_directory_path() / ("keyvane-" + std::to_string(getuid()));
    return base / "keyvane-vkbd";
}

namespace {

using Clock = std::chrono::steady_clock;

struct InterfaceEntry {
    uint8_t wire;
    uint16_t usagePage;
    uint16_t usage;
};
constexpr std::array<InterfaceEntry, 3> kInterfaces{{
    {USBGATE_WIRE_CTRL, USBGATE_CTRL_USAGE_PAGE, USBGATE_CTRL_USAGE},
    {USBGATE_WIRE_CONS, USBGATE_CONS_USAGE_PAGE, USBGATE_CONS_USAGE},
    {USBGATE_WIRE_STAT, USBGATE_STAT_USAGE_PAGE, USBGATE_STAT_USAGE},
}};

// A send waits at most this long for room in the socket (a keyboard that stopped reading).
constexpr int kSendTimeoutMs = 1000;

// The socket file can appear a moment before its listener accepts connections; a refused
// connection is tried again a few times with growing pauses, then given up until the file
// appears anew.
constexpr std::array<int, 8> kRetryDelaysMs{5, 10, 20, 40, 80, 160, 320, 640};

bool IsSocketName(const std::string& name) {
    const std::string suffix = USBGATE_VIRTUAL_SOCKET_SUFFIX;
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct Keyboard {
    std::string name;
    int fd = -1;
    EventLoop::Token token = 0;
    std::array<NodeId, kInterfaces.size()> nodes{};
    ~Keyboard() {
        if (fd >= 0) close(fd);
    }
};

class VirtualBackend : public Backend {
  public:
    const char* Name() const override { return "virtual"; }
    bool Start(DeviceSink& sink) override;
    void Stop() override;
    bool Write(NodeId node, std::span<const uint8_t> report) override;

  private:
    void OnFolderEvents();
    void Rescan();
    void OnRetryTimer();
    void TryConnect(const std::string& name, size_t attempt);
    void Connect(const std::string& name, int fd);
    void Disconnect(const std::string& name, const Keyboard* only);
    void OnSocketEvents(const std::string& name, const Keyboard* keyboard, uint32_t events);
    void ArmRetryTimer();

    DeviceSink* sink_ = nullptr;
    fs::path folder_;
    EventLoop loop_;
    int inotifyFd_ = -1;
    int timerFd_ = -1;
    bool started_ = false;

    struct Retry {
        size_t attempt;
        Clock::time_point due;
    };
    std::map<std::string, Retry> retries_;  // loop thread only

    std::mutex mutex_;  // guards the two maps below; writers look keyboards up from any thread
    std::map<std::string, std::shared_ptr<Keyboard>> keyboards_;
    struct NodeRef {
        std::shared_ptr<Keyboard> keyboard;
        uint8_t wire;
    };
    std::map<NodeId, NodeRef> nodes_;
};

bool VirtualBackend::Start(DeviceSink& sink) {
    sink_ = &sink;
    folder_ = VirtualKeyboardFolder();
    // Another user who made the folder first would receive every report sent to a keyboard.
    if (const std::string refused = EnsurePrivateFolder(folder_); !refused.empty()) {
        LogError("virtual keyboards are not used: %s", refused.c_str());
        return false;
    }
    if (!loop_.Open()) return false;
    inotifyFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (inotifyFd_ < 0 || timerFd_ < 0) return false;
    if (inotify_add_watch(inotifyFd_, folder_.c_str(),
                          IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF) < 0) {
        LogDebug("virtual: cannot watch %s (errno %d)", folder_.c_str(), errno);
        return false;
    }
    loop_.Add(inotifyFd_, EPOLLIN, [this](uint32_t) { OnFolderEvents(); });
    loop_.Add(timerFd_, EPOLLIN, [this](uint32_t) { OnRetryTimer(); });
    // Keyboards already plugged in; watching started first so none slips between.
    Rescan();
    loop_.Run();
    started_ = true;
    return true;
}

void VirtualBackend::Stop() {
    if (!started_) return;
    started_ = false;
    loop_.Stop();
    std::lock_guard lock(mutex_);
    for (auto& [name, keyboard] : keyboards_) loop_.Remove(keyboard->token, keyboard->fd);
    keyboards_.clear();
    nodes_.clear();
    retries_.clear();
}

bool VirtualBackend::Write(NodeId node, std::span<const uint8_t> report) {
    NodeRef ref;
    {
        std::lock_guard lock(mutex_);
        auto it = nodes_.find(node);
        if (it == nodes_.end()) return false;
        ref = it->second;  // keeps the descriptor open while we send
    }
    std::array<uint8_t, USBGATE_WIRE_MAX_PACKET> packet{};
    packet[0] = ref.wire;
    size_t length = std::min(report.size(), packet.size() - 1);
    std::copy_n(report.begin(), length, packet.begin() + 1);
    // Command reports are always whole 64-byte reports, as the keyboard's output report is.
    size_t packetLength = ref.wire == USBGATE_WIRE_CTRL ? packet.size() : length + 1;
    auto deadline = Clock::now() + std::chrono::milliseconds(kSendTimeoutMs);
    for (;;) {
        ssize_t sent = send(ref.keyboard->fd, packet.data(), packetLength, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(packetLength)) return true;
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (left <= 0) break;
            pollfd p{ref.keyboard->fd, POLLOUT, 0};
            poll(&p, 1, left);
            continue;
        }
        break;
    }
    LogDebug("virtual: send to %s failed (errno %d)", ref.keyboard->name.c_str(), errno);
    return false;
}

// The folder as it is now: keyboards whose socket file went are unplugged, new files are tried.
void VirtualBackend::Rescan() {
    std::set<std::string> present;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        std::string name = entry.path().filename().string();
        if (IsSocketName(name)) present.insert(name);
    }
    std::vector<std::string> gone, fresh;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [name, keyboard] : keyboards_)
            if (!present.count(name)) gone.push_back(name);
        for (const std::string& name : present)
            if (!keyboards_.count(name)) fresh.push_back(name);
    }
    for (const std::string& name : gone) Disconnect(name, nullptr);
    for (const std::string& name : fresh) TryConnect(name, 0);
}

void VirtualBackend::OnFolderEvents() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t n = read(inotifyFd_, buffer, sizeof buffer);
        if (n <= 0) return;
        for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (offset > n) break;
            if (event->mask & IN_Q_OVERFLOW) {
                // Notices were lost: look at the folder itself.
                Rescan();
                continue;
            }
            if (event->mask & IN_DELETE_SELF) {
                LogDebug("virtual: folder %s removed; no more keyboards seen", folder_.c_str());
                continue;
            }
            std::string name = event->len ? std::string(event->name, strnlen(event->name, event->len)) : "";
            if (!IsSocketName(name)) continue;
            if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                // A new socket file under a known name is a new process: the old connection
                // goes with the old one.
                Disconnect(name, nullptr);
                TryConnect(name, 0);
            } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                retries_.erase(name);
                Disconnect(name, nullptr);
            }
        }
    }
}

void VirtualBackend::TryConnect(const std::string& name, size_t attempt) {
    retries_.erase(name);
    fs::path path = folder_ / name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof address.sun_path) {
        LogDebug("virtual: socket path too long: %s", path.c_str());
        return;
    }
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        // Only a keyboard process of this user is talked to.
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid()) {
            LogError("virtual keyboard %s is not served by this user (uid %u); ignored", name.c_str(),
                     static_cast<unsigned>(peer.uid));
            close(fd);
            return;
        }
        Connect(name, fd);
        return;
    }
    int error = errno;
    close(fd);
    if ((error == ECONNREFUSED || error == EAGAIN || error == ENOENT) && attempt < kRetryDelaysMs.size()) {
        retries_[name] = {attempt + 1, Clock::now() + std::chrono::milliseconds(kRetryDelaysMs[attempt])};
        ArmRetryTimer();
    } else {
        LogDebug("virtual: cannot connect to %s (errno %d)", name.c_str(), error);
    }
}

void VirtualBackend::ArmRetryTimer() {
    itimerspec spec{};
    if (!retries_.empty()) {
        auto earliest = std::min_element(retries_.begin(), retries_.end(), [](const auto& a, const auto& b) {
                            return a.second.due < b.second.due;
                        })->second.due;
        auto wait = std::max<Clock::duration>(earliest - Clock::now(), std::chrono::microseconds(100));
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        spec.it_value.tv_sec = ns / 1000000000;
        spec.it_value.tv_nsec = ns % 1000000000;
    }
    timerfd_settime(timerFd_, 0, &spec, nullptr);
}

void VirtualBackend::OnRetryTimer() {
    uint64_t expirations;
    while (read(timerFd_, &expirations, sizeof expirations) > 0) {
    }
    auto now = Clock::now();
    std::vector<std::pair<std::string, size_t>> due;
    for (const auto& [name, retry] : retries_)
        if (retry.due <= now) due.emplace_back(name, retry.attempt);
    for (const auto& [name, attempt] : due) TryConnect(name, attempt);
    ArmRetryTimer();
}

void VirtualBackend::Connect(const std::string& name, int fd) {
    auto keyboard = std::make_shared<Keyboard>();
    keyboard->name = name;
    keyboard->fd = fd;
    std::array<Node, kInterfaces.size()> arrived;
    for (size_t i = 0; i < kInterfaces.size(); ++i) {
        keyboard->nodes[i] = NewNodeId();
        arrived[i] = {
            keyboard->nodes[i],
            {USBGATE_VENDOR_ID, USBGATE_PRODUCT_ID, kInterfaces[i].usagePage, kInterfaces[i].usage}};
    }
    keyboard->token =
        loop_.Add(fd, EPOLLIN | EPOLLRDHUP,
                  [this, name, raw = keyboard.get()](uint32_t events) { OnSocketEvents(name, raw, events); });
    if (keyboard->token == 0) return;
    {
        std::lock_guard lock(mutex_);
        keyboards_[name] = keyboard;
        for (size_t i = 0; i < kInterfaces.size(); ++i)
            nodes_[keyboard->nodes[i]] = {keyboard, kInterfaces[i].wire};
    }
    LogDebug("virtual: %s plugged in", name.c_str());
    sink_->NodesArrived(*this, arrived);
}

void VirtualBackend::Disconnect(const std::string& name, const Keyboard* only) {
    std::shared_ptr<Keyboard> keyboard;
    {
        std::lock_guard lock(mutex_);
        auto it = keyboards_.find(name);
        if (it == keyboards_.end() || (only && it->second.get() != only)) return;
        keyboard = std::move(it->second);
        keyboards_.erase(it);
        for (NodeId node : keyboard->nodes) nodes_.erase(node);
    }
    loop_.Remove(keyboard->token, keyboard->fd);
    LogDebug("virtual: %s unplugged", name.c_str());
    sink_->NodesLeft(keyboard->nodes);
}

void VirtualBackend::OnSocketEvents(const std::string& name, const Keyboard* keyboard, uint32_t events) {
    // Reports already sent are delivered before a hang-up is acted on. Otherwise one packet is
    // read per readiness: the poll reports the socket again while more wait, and a read that
    // only finds the socket empty would cost each answer a system call.
    std::array<uint8_t, USBGATE_WIRE_MAX_PACKET + 1> packet;
    bool hangUp = (events & (EPOLLHUP | EPOLLERR)) != 0;
    if (events & EPOLLIN) {
        for (bool more = true; more;) {
            more = hangUp;
            ssize_t n = recv(keyboard->fd, packet.data(), packet.size(), MSG_DONTWAIT | MSG_TRUNC);
            if (n < 0 && errno == EINTR) {
                more = true;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n <= 0) {
                hangUp = true;
                break;
            }
            if (n > static_cast<ssize_t>(USBGATE_WIRE_MAX_PACKET) || n < 2) {
                LogDebug("virtual: %s sent a packet of %zd bytes; dropped", name.c_str(), n);
                continue;
            }
            auto entry = std::find_if(kInterfaces.begin(), kInterfaces.end(),
                                      [&](const InterfaceEntry& e) { return e.wire == packet[0]; });
            if (entry == kInterfaces.end()) {
                LogDebug("virtual: %s sent a packet for interface %u; dropped", name.c_str(), packet[0]);
                continue;
            }
            NodeId node = keyboard->nodes[static_cast<size_t>(entry - kInterfaces.begin())];
            sink_->ReportArrived(node,
                                 std::span<const uint8_t>(packet.data() + 1, static_cast<size_t>(n - 1)));
        }
    } else if (events & EPOLLRDHUP) {
        hangUp = true;
    }
    if (hangUp) Disconnect(name, keyboard);
}

}  // namespace

std::unique_ptr<Backend> MakeVirtualBackend() {
    return std::make_unique<VirtualBackend>();
}

}  // namespace usbgate
