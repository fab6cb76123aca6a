// Real keyboards through hidapi (hidraw). The keyboard's interfaces are found by vendor,
// product, usage page and usage; every hidraw node of the keyboard is opened once and waited on
// by one I/O thread together with the udev monitor, so nothing runs while the keyboard is quiet.
#include "backend_hidapi.h"

#include <dirent.h>
#include <hidapi.h>
#include <sys/epoll.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "device_watch.h"
#include "event_loop.h"
#include "log.h"
#include "report_ids.h"

namespace usbgate {

namespace {

// hidapi keeps the descriptor of an open node to itself; we need it only to wait on it. The
// descriptors of this process that refer to the node's device number, before and after
// hid_open_path, tell which one is hidapi's.
std::set<int> DescriptorsOf(dev_t device) {
    std::set<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return fds;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(dir)) continue;
        struct stat st {};
        if (fstat(static_cast<int>(fd), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device)
            fds.insert(static_cast<int>(fd));
    }
    closedir(dir);
    return fds;
}

bool IsCommandInterface(const NodeInfo& info) {
    return info.usagePage == USBGATE_CTRL_USAGE_PAGE && info.usage == USBGATE_CTRL_USAGE;
}

struct OpenNode {
    std::string path;
    hid_device* device = nullptr;
    int fd = -1;
    EventLoop::Token token = 0;
    std::vector<Node> nodes;  // one per top-level collection hidapi reports for this path
    // The node's report descriptor declares report ids (see report_ids.h).
    bool reportIds = false;
    // hidapi keeps a per-device error string, so calls on one device must not overlap.
    std::mutex mutex;
    ~OpenNode() {
        if (device) hid_close(device);
    }
};

class HidapiBackend : public Backend {
  public:
    const char* Name() const override { return "hidapi"; }
    bool Start(DeviceSink& sink) override;
    void Stop() override;
    bool Write(NodeId node, std::span<const uint8_t> report) override;

  private:
    void Rescan();
    void Open(const std::string& path, const std::vector<NodeInfo>& infos);
    void Close(const std::string& path, const OpenNode* only);
    void OnReadable(const std::string& path, OpenNode* open, uint32_t events);

    DeviceSink* sink_ = nullptr;
    EventLoop loop_;
    DeviceWatch watch_;
    bool started_ = false;

    std::mutex mutex_;  // guards the maps; writers look nodes up from any thread
    std::map<std::string, std::shared_ptr<OpenNode>> open_;
    std::map<NodeId, std::pair<std::shared_ptr<OpenNode>, NodeInfo>> nodes_;
};

bool HidapiBackend::Start(DeviceSink& sink) {
    sink_ = &sink;
    if (hid_init() != 0) {
        LogDebug("hidapi: hid_init failed");
        return false;
    }
    if (!loop_.Open()) return false;
    if (watch_.Open()) {
        loop_.Add(watch_.fd(), EPOLLIN, [this](uint32_t) {
            if (watch_.Drain()) Rescan();
        });
    }
    Rescan();
    loop_.Run();
    started_ = true;
    return true;
}

void HidapiBackend::Stop() {
    if (!started_) return;
    started_ = false;
    loop_.Stop();
    std::lock_guard lock(mutex_);
    for (auto& [path, open] : open_) loop_.Remove(open->token, open->fd);
    open_.clear();
    nodes_.clear();
    // hid_exit is left out: another user of hidapi in the process may still need it.
}

void HidapiBackend::Rescan() {
    std::map<std::string, std::vector<NodeInfo>> present;
    hid_device_info* list = hid_enumerate(USBGATE_VENDOR_ID, USBGATE_PRODUCT_ID);
    for (hid_device_info* d = list; d; d = d->next) {
        if (!d->path) continue;
        present[d->path].push_back({d->vendor_id, d->product_id, d->usage_page, d->usage});
    }
    hid_free_enumeration(list);

    std::vector<std::string> gone;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [path, open] : open_)
            if (!present.count(path)) gone.push_back(path);
    }
    for (const std::string& path : gone) Close(path, nullptr);
    for (const auto& [path, infos] : present) {
        bool known;
        {
            std::lock_guard lock(mutex_);
            known = open_.count(path) != 0;
        }
        if (!known) Open(path, infos);
    }
}

void HidapiBackend::Open(const std::string& path, const std::vector<NodeInfo>& infos) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return;
    std::set<int> before = DescriptorsOf(st.st_rdev);
    auto open = std::make_shared<OpenNode>();
    open->path = path;
    open->device = hid_open_path(path.c_str());
    if (!open->device) {
        LogDebug("hidapi: cannot open %s (is the udev rule installed?)", path.c_str());
        return;
    }
    std::set<int> after = DescriptorsOf(st.st_rdev);
    std::vector<int> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    if (added.size() != 1) {
        LogDebug("hidapi: cannot tell the descriptor of %s; node left closed", path.c_str());
        return;
    }
    open->fd = added.front();
    hid_set_nonblocking(open->device, 1);
    // An interface whose descriptor cannot be read is taken to have no report ids.
    open->reportIds = HidrawNodeHasReportIds(path).value_or(false);
    for (const NodeInfo& info : infos) open->nodes.push_back({NewNodeId(), info});
    open->token = loop_.Add(open->fd, EPOLLIN, [this, path, raw = open.get()](uint32_t events) {
        OnReadable(path, raw, events);
    });
    if (open->token == 0) return;
    {
        std::lock_guard lock(mutex_);
        open_[path] = open;
        for (const Node& node : open->nodes) nodes_[node.id] = {open, node.info};
    }
    LogDebug("hidapi: %s opened (%zu interfaces, %s report ids)", path.c_str(), open->nodes.size(),
             open->reportIds ? "with" : "without");
    sink_->NodesArrived(*this, open->nodes);
}

void HidapiBackend::Close(const std::string& path, const OpenNode* only) {
    std::shared_ptr<OpenNode> open;
    {
        std::lock_guard lock(mutex_);
        auto it = open_.find(path);
        if (it == open_.end() || (only && it->second.get() != only)) return;
        open = std::move(it->second);
        open_.erase(it);
        for (const Node& node : open->nodes) nodes_.erase(node.id);
    }
    loop_.Remove(open->token, open->fd);
    std::vector<NodeId> ids;
    for (const Node& node : open->nodes) ids.push_back(node.id);
    LogDebug("hidapi: %s closed", path.c_str());
    sink_->NodesLeft(ids);
}

void HidapiBackend::OnReadable(const std::string& path, OpenNode* open, uint32_t events) {
    std::array<uint8_t, USBGATE_REPORT_SIZE> buffer;
    bool gone = (events & (EPOLLHUP | EPOLLERR)) != 0;
    for (;;) {
        int n;
        {
            std::lock_guard lock(open->mutex);
            n = hid_read(open->device, buffer.data(), buffer.size());
        }
        if (n == 0) break;
        if (n < 0) {
            gone = true;
            break;
        }
        // hidapi cannot tell which of a node's collections a report belongs to; every
        // interface of the node hears it, the command interface in the 64-byte layout.
        auto report = std::span<const uint8_t>(buffer.data(), static_cast<size_t>(n));
        std::array<uint8_t, USBGATE_REPORT_SIZE> command;
        const size_t commandLength = NormaliseCommandRead(report, open->reportIds, command);
        for (const Node& node : open->nodes) {
            if (IsCommandInterface(node.info))
                sink_->ReportArrived(node.id, std::span<const uint8_t>(command.data(), commandLength));
            else
                sink_->ReportArrived(node.id, report);
        }
    }
    if (gone) Close(path, open);
}

bool HidapiBackend::Write(NodeId node, std::span<const uint8_t> report) {
    std::shared_ptr<OpenNode> open;
    NodeInfo info;
    {
        std::lock_guard lock(mutex_);
        auto it = nodes_.find(node);
        if (it == nodes_.end()) return false;
        open = it->second.first;
        info = it->second.second;
    }
    std::array<uint8_t, USBGATE_REPORT_SIZE + 1> buffer{};
    size_t length;
    if (IsCommandInterface(info)) {
        // With report ids the report's byte 0 (0x04) is its id; without, hidapi wants a 0 in
        // front of the whole 64-byte report.
        length = CommandReportForWrite(report, open->reportIds, buffer);
    } else {
        // Other reports go as given: their first byte is their report id (0x05 for the status).
        length = std::min(report.size(), buffer.size());
        std::copy_n(report.begin(), length, buffer.begin());
    }
    std::lock_guard lock(open->mutex);
    int written = hid_write(open->device, buffer.data(), length);
    if (written < 0) LogDebug("hidapi: write to %s failed", open->path.c_str());
    return written > 0;
}

}  // namespace

std::unique_ptr<Backend> MakeHidapiBackend() {
    return std::make_unique<HidapiBackend>();
}

}  // namespace usbgate
