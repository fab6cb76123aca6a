#include "device_watch.h"

#include <libudev.h>
#include <unistd.h>

#include <cstring>

#include "log.h"

namespace usbgate {

DeviceWatch::~DeviceWatch() {
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
}

bool DeviceWatch::Open() {
    udev_ = udev_new();
    if (!udev_) return false;
    // Notices from the udev daemon come after its rules ran, so the node's access rights are in
    // place; without a daemon (a container, an early boot) the kernel's own notices are used.
    const char* source = access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
    monitor_ = udev_monitor_new_from_netlink(udev_, source);
    if (!monitor_) {
        LogDebug("hidapi: no udev monitor; devices plugged in later are not seen");
        return false;
    }
    udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr);
    if (udev_monitor_enable_receiving(monitor_) < 0) {
        LogDebug("hidapi: udev monitor cannot receive");
        return false;
    }
    return true;
}

int DeviceWatch::fd() const {
    return monitor_ ? udev_monitor_get_fd(monitor_) : -1;
}

bool DeviceWatch::Drain() {
    bool changed = false;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(device);
        if (action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0)) changed = true;
        udev_device_unref(device);
    }
    return changed;
}

}  // namespace usbgate
