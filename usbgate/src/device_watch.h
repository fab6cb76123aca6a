#pragma once
// Tells when hidraw nodes come and go, through a udev monitor. Its descriptor is waited on by the
// hidapi backend's I/O thread; nothing is polled.
struct udev;
struct udev_monitor;

namespace usbgate {

class DeviceWatch {
  public:
    DeviceWatch() = default;
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;
    ~DeviceWatch();

    bool Open();
    int fd() const;
    // Reads every waiting notice; true when at least one hidraw node was added or removed.
    bool Drain();

  private:
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
};

}  // namespace usbgate
