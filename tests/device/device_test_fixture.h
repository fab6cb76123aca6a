#pragma once
// A keyboard in process, plugged in, with the device link started and a recording UI.
#include <gtest/gtest.h>

#include "device/device_state.h"
#include "device/presence.h"
#include "device/transport.h"
#include "inprocess_keyboard.h"
#include "support/recording_ui.h"

namespace keyvane::test {

class DeviceLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDeviceState();
        keyboard.plug();
        StartDeviceLink();
    }
    void TearDown() override {
        StopDeviceLink();
        ResetDeviceState();
    }
    void faults(const std::function<void(vkbd::FaultInjector&)>& f) {
        keyboard.withKeyboard([&](vkbd::VirtualKeyboard& k) { f(k.faults()); });
    }

    InProcessKeyboard keyboard;
    ScopedRecordingUi ui;
};

}  // namespace keyvane::test
