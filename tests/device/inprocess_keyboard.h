#pragma once
// A virtual keyboard in the test process, served through the twelve operations of the HID
// service library: the device link binds them exactly as it binds libUsbGate.so. Answers and
// events are delivered on a thread of their own, after the latency the fault injector asks for,
// as the library delivers them.
#include <cstdint>
#include <functional>
#include <vector>

#include "device/usbgate_binding.h"
#include "firmware/virtual_keyboard.h"

namespace keyvane::test {

class InProcessKeyboard {
public:
    // Creates the keyboard (unplugged) and installs its binding as the binding in force.
    InProcessKeyboard();
    // Stops delivery; the binding in force becomes the unbound one.
    ~InProcessKeyboard();

    // Plugs in or unplugs the keyboard; the command-interface reads hear of it.
    void plug();
    void unplug();
    bool plugged() const;
    // A report on the consumer interface.
    void consumerEvent(uint16_t code);
    // Waits until every queued answer and event has been delivered.
    void drain();

    // Runs f on the keyboard's memory and faults under its lock.
    void withKeyboard(const std::function<void(vkbd::VirtualKeyboard&)>& f);
    vkbd::Memory memory();

    // Every command report the keyboard received, in order.
    std::vector<vkbd::Report> received();
    size_t receivedCount();
    void clearReceived();
    // Called with the index of each command report (counted since the last clearReceived) and
    // the keyboard, before the keyboard handles it: a test arms its faults at a chosen packet.
    void onReport(std::function<void(size_t index, vkbd::VirtualKeyboard&)> hook);
    // Answers carry only their command byte, status and data, as a keyboard may send them:
    // length and address (bytes 4-6) zero.
    void stripEcho(bool strip);
    // Number of status output reports received.
    int statusWrites();
};

}  // namespace keyvane::test
