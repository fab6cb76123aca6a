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

// Answer waits of a minute for the life of a test fixture (a member is made before SetUp starts
// the link and goes after TearDown stops it): a test that expects an exchange to be woken early
// by a removal or a stop sees it return long before any wait could have run out, however busy
// the machine is.
inline constexpr std::chrono::seconds kLongAnswerWait{60};
struct LongAnswerWaits {
    LongAnswerWaits() {
        TransportTiming timing;
        timing.answerWait = kLongAnswerWait;
        timing.owedHorizon = kExchangeAttempts * kLongAnswerWait;
        SetTransportTiming(timing);
    }
    ~LongAnswerWaits() { SetTransportTiming({}); }
    LongAnswerWaits(const LongAnswerWaits&) = delete;
    LongAnswerWaits& operator=(const LongAnswerWaits&) = delete;
};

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
