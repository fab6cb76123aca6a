/*
 * Keeps a table of the devices that backends report and routes between them and the registrations:
 * arrivals, departures and input reports go in from the backends and out to matching reads, while
 * writes go from the caller to matching nodes. The tables are read and changed under mutex_, but
 * backend writes, stops and joins happen after it is released, because they can block or come back
 * into this class. Where both locks are needed, statusMutex_ is taken first. Shutdown stops the
 * backends before the registrations, so that no event reaches a registration being taken down.
 */
#include "library.h"

#include <algorithm>
#include <atomic>

#include "log.h"

namespace usbgate {

namespace {
// Unit ids are never reused while the process lives, not even across End and Init, so a stale
// id can never cancel somebody else's registration. 0 is never an id.
std::atomic<uint32_t> gLastUnitId{0};
std::atomic<NodeId> gLastNodeId{0};
}  // namespace

// The atomic increment gives concurrent callers different ids, starting at 1. Rising ids keep
// nodes_ in order of arrival, which WriteOne relies on.
NodeId NewNodeId() {
    return ++gLastNodeId;
}

Library::Library(std::vector<std::unique_ptr<Backend>> backends) : backends_(std::move(backends)) {}

Library::~Library() {
    Shutdown();
}

bool Library::Start() {
    {
        std::lock_guard lock(mutex_);
        // Set before any backend starts, since NodesArrived ignores nodes while it is false and a
        // backend may report its first ones during Start.
        running_ = true;
    }
    for (auto& backend : backends_) {
        if (backend->Start(*this)) {
            started_.push_back(backend.get());
            LogDebug("backend %s started", backend->Name());
        } else {
            LogDebug("backend %s could not start", backend->Name());
        }
    }
    if (started_.empty()) Shutdown();
    return !started_.empty();
}

void Library::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        // The first caller clears the flag and does the work; later calls, such as the
        // destructor's after End, return at once.
        if (!running_) return;
        running_ = false;
    }
    // Backends first: once they are stopped nothing posts events any more.
    for (Backend* backend : started_) backend->Stop();
    started_.clear();
    // Moved out under the lock and stopped outside it, because Stop waits for callbacks and these
    // may be calling into the library.
    std::map<uint32_t, std::shared_ptr<Registration>> registrations;
    std::vector<std::shared_ptr<Registration>> retired;
    {
        std::lock_guard lock(mutex_);
        registrations.swap(registrations_);
        nodes_.clear();
    }
    for (auto& [id, registration] : registrations)
        if (registration->Stop()) retired.push_back(registration);
    {
        std::lock_guard lock(mutex_);
        retired.insert(retired.end(), retired_.begin(), retired_.end());
        retired_.clear();
    }
    // Waits for callbacks still returning, except one End was called from.
    for (auto& registration : retired) registration->Join();
}

uint32_t Library::NextUnitId() {
    uint32_t id;
    // Skips 0 when the counter wraps, as 0 means failure to callers: 4294967295 is followed by 1.
    do {
        id = ++gLastUnitId;
    } while (id == 0);
    return id;
}

// The caller holds mutex_, which is not recursive and so cannot be taken again here.
uint32_t Library::CountLocked(const UsbGateDeviceMatch& match) const {
    uint32_t count = 0;
    for (const auto& [id, node] : nodes_)
        if (Matches(match, node.info)) ++count;
    return count;
}

// Returns copies so that the caller can write after releasing mutex_. The backend pointers stay
// valid because backends_ owns the objects as long as the Library lives.
std::vector<Library::Target> Library::TargetsLocked(const UsbGateDeviceMatch& match) const {
    std::vector<Target> targets;
    for (const auto& [id, node] : nodes_)
        if (Matches(match, node.info)) targets.push_back({node.backend, id});
    return targets;
}

int Library::DeviceCount(const UsbGateDeviceMatch& match) {
    std::lock_guard lock(mutex_);
    return static_cast<int>(CountLocked(match));
}

bool Library::WriteOne(const UsbGateDeviceMatch& match, std::span<const uint8_t> report) {
    Target target{};
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, node] : nodes_) {
            if (Matches(match, node.info)) {
                target = {node.backend, id};
                break;
            }
        }
    }
    // With no match the backend is still null, and the result is false without a write.
    return target.backend && target.backend->Write(target.node, report);
}

bool Library::WriteAll(const UsbGateDeviceMatch& match, std::span<const uint8_t> report) {
    std::vector<Target> targets;
    {
        std::lock_guard lock(mutex_);
        targets = TargetsLocked(match);
    }
    bool any = false;
    // Write stands left of the ||, so it runs for each target; the other way round the loop would
    // stop writing after the first success.
    for (const Target& t : targets) any = t.backend->Write(t.node, report) || any;
    return any;
}

uint32_t Library::AddRead(const UsbGateDeviceMatch& match, UsbGateCallback callback, uint32_t code) {
    // Only joins deleted reads that have finished since. It takes mutex_ itself, so it must come
    // before the lock below.
    Retire(nullptr);
    std::lock_guard lock(mutex_);
    if (!running_) return 0;
    auto registration = std::make_shared<Registration>(Registration::Type::Read, NextUnitId(), match,
                                                       callback, code, std::span<const uint8_t>{});
    // Events are posted under mutex_, held here, so none can reach the read before its thread
    // exists.
    registration->Start();
    registrations_.emplace(registration->unitId(), registration);
    return registration->unitId();
}

uint32_t Library::AddStatusWrite(const UsbGateDeviceMatch& match, UsbGateCallback callback, uint32_t code,
                                 std::span<const uint8_t> status) {
    std::lock_guard statusLock(statusMutex_);
    std::vector<Target> targets;
    uint32_t unitId;
    {
        std::lock_guard lock(mutex_);
        if (!running_) return 0;
        auto registration = std::make_shared<Registration>(Registration::Type::StatusWrite, NextUnitId(),
                                                           match, callback, code, status);
        unitId = registration->unitId();
        registrations_.emplace(unitId, registration);
        // Taken under the same lock as the insertion: a node already present is in this list, and
        // one that comes later gets the status from NodesArrived, so none is missed.
        targets = TargetsLocked(match);
    }
    for (const Target& t : targets) {
        // A failed write does not undo the registration.
        if (!t.backend->Write(t.node, status))
            LogDebug("status write to node %llu failed", static_cast<unsigned long long>(t.node));
    }
    return unitId;
}

bool Library::Delete(uint32_t unitId) {
    if (unitId == 0) return false;
    std::shared_ptr<Registration> registration;
    {
        // Waits for status writes under way, so that none of this registration's is sent after
        // Delete returns.
        std::lock_guard statusLock(statusMutex_);
        std::lock_guard lock(mutex_);
        auto it = registrations_.find(unitId);
        if (it == registrations_.end()) return false;
        registration = std::move(it->second);
        registrations_.erase(it);
    }
    // Outside the locks: the callback being waited for may itself call into the library.
    if (registration->Stop()) Retire(std::move(registration));
    return true;
}

void Library::Retire(std::shared_ptr<Registration> registration) {
    std::vector<std::shared_ptr<Registration>> finished;
    {
        std::lock_guard lock(mutex_);
        // Moves finished reads to the back: finished, busy, finished becomes busy, then the two
        // finished ones from done on.
        auto done =
            std::partition(retired_.begin(), retired_.end(), [](const auto& r) { return !r->finished(); });
        finished.assign(std::make_move_iterator(done), std::make_move_iterator(retired_.end()));
        retired_.erase(done, retired_.end());
        if (registration) retired_.push_back(std::move(registration));
    }
    // These threads have left their loop, so joining them takes only a moment.
    for (auto& r : finished) r->Join();
}

void Library::PostCountsLocked(const std::vector<NodeInfo>& changed) {
    for (auto& [id, registration] : registrations_) {
        if (registration->type() != Registration::Type::Read) continue;
        bool concerned = false;
        for (const NodeInfo& info : changed) concerned = concerned || Matches(registration->match(), info);
        // One event per read for the whole batch, carrying the total now present: if two matching
        // nodes join one, the value is 3.
        if (concerned) registration->PostDeviceCount(CountLocked(registration->match()));
    }
}

void Library::NodesArrived(Backend& from, std::span<const Node> nodes) {
    std::lock_guard statusLock(statusMutex_);
    struct StatusWrite {
        NodeId node;
        std::vector<uint8_t> status;
    };
    std::vector<StatusWrite> writes;
    {
        std::lock_guard lock(mutex_);
        if (!running_) return;
        std::vector<NodeInfo> changed;
        for (const Node& node : nodes) {
            nodes_[node.id] = {node.info, &from};
            changed.push_back(node.info);
            for (auto& [id, registration] : registrations_) {
                if (registration->type() == Registration::Type::StatusWrite &&
                    Matches(registration->match(), node.info))
                    writes.push_back({node.id, registration->status()});
            }
        }
        // After the whole batch is entered, so that the count includes all of it.
        PostCountsLocked(changed);
    }
    // A keyboard forgets its status when it is unplugged; every status in force is sent again.
    for (const StatusWrite& w : writes) {
        if (!from.Write(w.node, w.status)) LogDebug("status write on arrival failed");
    }
}

void Library::NodesLeft(std::span<const NodeId> nodes) {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    std::vector<NodeInfo> changed;
    for (NodeId id : nodes) {
        auto it = nodes_.find(id);
        // An id not in the table is skipped and causes no count event.
        if (it == nodes_.end()) continue;
        changed.push_back(it->second.info);
        nodes_.erase(it);
    }
    PostCountsLocked(changed);
}

void Library::ReportArrived(NodeId node, std::span<const uint8_t> report) {
    std::lock_guard lock(mutex_);
    auto it = nodes_.find(node);
    // Reports from nodes not in the table are dropped, including those coming after Shutdown has
    // emptied it.
    if (it == nodes_.end()) return;
    for (auto& [id, registration] : registrations_) {
        if (registration->type() == Registration::Type::Read &&
            Matches(registration->match(), it->second.info))
            registration->PostReport(report);
    }
}

}  // namespace usbgate
