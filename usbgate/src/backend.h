#pragma once
// The seam between the library's routing and the places keyboards come from. A backend finds
// HID interfaces ("nodes"), reports their arrival and departure and every input report they
// deliver, and writes output reports to them. Backends run their own I/O thread; they never
// hold their own locks while calling the sink.
#include <cstdint>
#include <span>
#include <vector>

#include "usbgate/usbgate.h"

namespace usbgate {

using NodeId = uint64_t;

// What a node answers to in a UsbGateDeviceMatch.
struct NodeInfo {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
};

struct Node {
    NodeId id = 0;
    NodeInfo info;
};

// Node ids are unique across every backend and never reused while the process lives.
NodeId NewNodeId();

// Flag bits of UsbGateDeviceMatch::flags: which fields take part in the comparison.
inline constexpr uint32_t kMatchVendor = 0x1;
inline constexpr uint32_t kMatchProduct = 0x2;
inline constexpr uint32_t kMatchUsagePage = 0x4;
inline constexpr uint32_t kMatchUsage = 0x8;

inline bool Matches(const UsbGateDeviceMatch& match, const NodeInfo& info) {
    return (!(match.flags & kMatchVendor) || match.vendorId == info.vendorId) &&
           (!(match.flags & kMatchProduct) || match.productId == info.productId) &&
           (!(match.flags & kMatchUsagePage) || match.usagePage == info.usagePage) &&
           (!(match.flags & kMatchUsage) || match.usage == info.usage);
}

class Backend;

class DeviceSink {
  public:
    virtual ~DeviceSink() = default;
    // Nodes of one physical or virtual device arrive together, so a registration sees one
    // change of the device set per device.
    virtual void NodesArrived(Backend& from, std::span<const Node> nodes) = 0;
    virtual void NodesLeft(std::span<const NodeId> nodes) = 0;
    virtual void ReportArrived(NodeId node, std::span<const uint8_t> report) = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    // Finds the devices present now (reported to the sink before Start returns) and starts
    // watching for changes. False when the backend cannot run at all.
    virtual bool Start(DeviceSink& sink) = 0;
    // Stops the I/O thread and closes every device; the sink is not called afterwards.
    virtual void Stop() = 0;
    // Writes one output report to a node. May be called on any thread.
    virtual bool Write(NodeId node, std::span<const uint8_t> report) = 0;
};

}  // namespace usbgate
