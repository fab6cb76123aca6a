#pragma once
// A keyboard in process, plugged in, with the device link started and a recording UI.
#include <gtest/gtest.h>

#include "device/command_set.h"
#include "device/device_state.h"
#include "device/presence.h"
#include "device/transport.h"
#include "device/upload.h"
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

// Every byte of the keyboard's memories different from its neighbours, so a shifted chunk cannot
// pass for the right one.
inline void FillDistinctMemories(InProcessKeyboard& keyboard) {
    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) {
        for (size_t i = 0; i < k.memory().defaultKeyActions.size(); ++i)
            k.memory().defaultKeyActions[i] = static_cast<uint8_t>(i * 7 + 1);
        for (size_t i = 0; i < k.memory().macroMemory.size(); ++i)
            k.memory().macroMemory[i] = static_cast<uint8_t>(i * 13 + 5);
        for (size_t i = 0; i < k.memory().parameters.size(); ++i)
            k.memory().parameters[i] = static_cast<uint8_t>(i * 3 + 2);
        for (size_t i = 0; i < k.memory().keyActions[1].size(); ++i)
            k.memory().keyActions[1][i] = static_cast<uint8_t>(i * 11 + 3);
    });
}

class DeviceLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorkingConfig();
        ResetDeviceState();
        keyboard.plug();
        SetUploader(&KeyboardUploader());
        StartDeviceLink();
        learnEcho();
        keyboard.clearReceived();
    }
    // A read at a non-zero address shows that the keyboard repeats length and address, as the
    // default table read at connection does: requests that count packets see no fences.
    void learnEcho() {
        std::array<uint8_t, 56> scratch{};
        ReadParameters(scratch, 8, 64);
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
