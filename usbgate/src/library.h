#pragma once
// The running library: the backends, the table of present nodes and the registrations, and
// the routing between them. One exists between Init and End.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "backend.h"
#include "registration.h"

namespace usbgate {

class Library : public DeviceSink {
  public:
    explicit Library(std::vector<std::unique_ptr<Backend>> backends);
    ~Library() override;

    // False when no backend could start.
    bool Start();
    void Shutdown();

    int DeviceCount(const UsbGateDeviceMatch& match);
    // Writes to the first matching node (in order of arrival), or to every one.
    bool WriteOne(const UsbGateDeviceMatch& match, std::span<const uint8_t> report);
    bool WriteAll(const UsbGateDeviceMatch& match, std::span<const uint8_t> report);
    uint32_t AddRead(const UsbGateDeviceMatch& match, UsbGateCallback callback, uint32_t code);
    uint32_t AddStatusWrite(const UsbGateDeviceMatch& match, UsbGateCallback callback, uint32_t code,
                            std::span<const uint8_t> status);
    bool Delete(uint32_t unitId);

    void NodesArrived(Backend& from, std::span<const Node> nodes) override;
    void NodesLeft(std::span<const NodeId> nodes) override;
    void ReportArrived(NodeId node, std::span<const uint8_t> report) override;

  private:
    struct NodeRecord {
        NodeInfo info;
        Backend* backend;
    };
    struct Target {
        Backend* backend;
        NodeId node;
    };

    uint32_t CountLocked(const UsbGateDeviceMatch& match) const;
    std::vector<Target> TargetsLocked(const UsbGateDeviceMatch& match) const;
    void PostCountsLocked(const std::vector<NodeInfo>& changed);
    uint32_t NextUnitId();
    void Retire(std::shared_ptr<Registration> registration);

    std::vector<std::unique_ptr<Backend>> backends_;
    std::vector<Backend*> started_;

    // Held across a status registration change and the status writes that follow it, so that
    // a device that arrives meanwhile never gets an older status after a newer one. Taken
    // before mutex_.
    std::mutex statusMutex_;
    mutable std::mutex mutex_;
    bool running_ = false;
    std::map<NodeId, NodeRecord> nodes_;  // ordered by id, that is by arrival
    std::map<uint32_t, std::shared_ptr<Registration>> registrations_;
    // Reads deleted from inside their own callback, whose threads are joined once finished.
    std::vector<std::shared_ptr<Registration>> retired_;
};

}  // namespace usbgate
