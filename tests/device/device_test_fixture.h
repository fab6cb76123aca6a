#pragma once
// A keyboard in process, plugged in, with the device link started and a recording UI.
#include <gtest/gtest.h>

#include "device/device_state.h"
#include "device/presence.h"
#include "device/transport.h"
#include "inprocess_keyboard.h"
#include "support/recording_ui.h"
#include "support/temp_folder.h"
#include "support/working_config_fixture.h"

namespace keyvane::test {

class DeviceLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorkingConfig();
        ResetDeviceState();
        keyboard.plug();
        StartDeviceLink();
    }
    void TearDown() override {
        StopDeviceLink();
        ResetDeviceState();
        ResetWorkingConfig();
    }
    void faults(const std::function<void(vkbd::FaultInjector&)>& f) {
        keyboard.withKeyboard([&](vkbd::VirtualKeyboard& k) { f(k.faults()); });
    }

    // Per-user files of the test go to a folder of its own.
    TempFolder home;
    ScopedEnv dataHome{"XDG_DATA_HOME", home.path().string()};
    ScopedEnv configHome{"XDG_CONFIG_HOME", home.path().string()};
    InProcessKeyboard keyboard;
    ScopedRecordingUi ui;
};

}  // namespace keyvane::test
