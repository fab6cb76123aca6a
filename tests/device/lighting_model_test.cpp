// The lighting model against the virtual keyboard: what it reads, and every write checked in the
// keyboard's memory.
#include "device/lighting_model.h"

#include <algorithm>
#include <fstream>

#include "device/command_set.h"
#include "model/lang_text.h"
#include "device/upload.h"
#include "device/active_profile.h"
#include "device/kept_messages.h"
#include "device_test_fixture.h"
#include "model/key_light_editor.h"

namespace keyvane::test {
namespace {

// LED 18 is byte 18 / 8 = 2, bit 18 % 8 = 2 of a mask, hence the 0x04 in byte 2 that the tests
// below look for.
constexpr int kW = 1045;  // the "W" key button, LED index 18

class Lighting : public DeviceLinkTest {
protected:
    // The keyboard offers effects 5 and 254 only.
    void offerEffects(std::initializer_list<uint8_t> codes) {
        keyboard.withKeyboard([&](vkbd::VirtualKeyboard& k) {
            auto& info = k.memory().deviceInfo;
            // The effect list starts at byte 16 of the device information. The rest is zeroed
            // first, so that a short list leaves no former codes behind it.
            std::fill(info.begin() + 16, info.end(), 0);
            std::copy(codes.begin(), codes.end(), info.begin() + 16);
        });
    }
    // Changes the keyboard's memory behind the model's back and sends no report. Addresses are
    // profile × 42 + offset, so 42 is the effect of profile 1.
    void setParameter(size_t address, uint8_t value) {
        keyboard.withKeyboard([&](vkbd::VirtualKeyboard& k) { k.memory().parameters[address] = value; });
    }
    // The editor setting is written first because LoadLighting picks it up. A failed ASSERT in
    // here ends only this helper, not the test that called it.
    void load(int profile, bool editorOn = true) {
        WriteKeyLightEditor(editorOn);
        ASSERT_TRUE(model.SetCurrentProfile(profile));
        ASSERT_EQ(model.LoadLighting(), 0);
    }
    // Command bytes of the reports received since the last clearReceived.
    std::vector<uint8_t> commands() {
        std::vector<uint8_t> out;
        for (const vkbd::Report& r : keyboard.received()) out.push_back(r[3]);
        return out;
    }

    LightingModel model;
};

TEST_F(Lighting, LoadReadsTheEffectListTheProfilesRecordAndMasks) {
    // The zero is skipped: four codes make three items, 5, 254 and 9, which puts the record's
    // effect 9 at item 2.
    offerEffects({5, 0, 254, 9});
    const size_t p = 1;
    // Offsets used by the model: 0 effect, 1 brightness, 2 speed, 3 user mode, 4 direction, 15
    // report rate, 16 paint tool. The last two are out of range on purpose.
    const uint8_t record[17] = {9, 2, 3, 4, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 5};
    keyboard.withKeyboard([&](vkbd::VirtualKeyboard& k) {
        std::copy(std::begin(record), std::end(record), k.memory().parameters.begin() + p * 42);
        // Each byte holds its own offset, up to 9 × 17 + 16 = 169, so a piece read from or stored
        // at the wrong place shows in the comparison below.
        for (size_t i = 0; i < 170; ++i) k.memory().colours[p * 170 + i] = static_cast<uint8_t>(i);
    });
    load(1);
    EXPECT_EQ(model.items().size(), 3);
    EXPECT_EQ(model.SelectedItem(), 2);
    EXPECT_EQ(model.state(), (LightingState{9, 2, 3, 4, 0xFF, 3, 0, true}));  // rate 7 → 3, tool 5 → 0
    // The slider runs against the stored speed: 4 - 3 = 1.
    EXPECT_EQ(model.SpeedPosition(), 1);
    for (size_t mode = 0; mode < 10; ++mode)
        for (size_t b = 0; b < 17; ++b) ASSERT_EQ(model.masks()[mode][b], mode * 17 + b);

    // The editor flag follows wskb.ini.
    WriteKeyLightEditor(false);
    ASSERT_EQ(model.LoadLighting(), 0);
    EXPECT_FALSE(model.state().keyLightEditor);
}

TEST_F(Lighting, AFailedDeviceInformationReadLeavesTheListEmptyAndTheStateAsItWas) {
    load(0);
    const LightingState before = model.state();
    const KeyLightMaskSet masks = model.masks();
    // The keyboard now holds another effect than the model, so an unchanged state proves that
    // nothing of this load was taken over.
    setParameter(0, 17);
    faults([](vkbd::FaultInjector& f) { f.Busy(0xFF, 3); });
    EXPECT_EQ(model.LoadLighting(), -1);
    EXPECT_EQ(model.items().size(), 0);
    EXPECT_EQ(model.state(), before);
    EXPECT_EQ(model.masks(), masks);
}

TEST_F(Lighting, EveryWriteIsOneSessionAtTheProfilesAddress) {
    offerEffects({5, 254});
    load(1);
    keyboard.clearReceived();
    ASSERT_EQ(model.items().size(), 2);
    EXPECT_EQ(model.SelectEffect(1), 1);
    EXPECT_EQ(keyboard.memory().parameters[42], 0xFE);
    // The write is read back once the session is closed.
    EXPECT_EQ(commands(),
              (std::vector<uint8_t>{CmdOpenSession, CmdWriteParameters, CmdCloseSession, CmdReadParameters}));

    struct Case {
        const char* what;
        std::function<int()> write;
        size_t offset;
        uint8_t value;
    };
    // The cases run in order on one model. A slider already at the requested position writes
    // nothing and returns 0, so neighbouring slider cases must ask for different positions, the
    // first of them other than the loaded one.
    const Case cases[] = {
        {"speed slider at 0", [&] { return model.SetSpeed(0); }, 2, 4},
        {"speed slider at 4", [&] { return model.SetSpeed(4); }, 2, 0},
        {"brightness slider at 0", [&] { return model.SetBrightness(0); }, 1, 0},
        {"brightness slider at 3", [&] { return model.SetBrightness(3); }, 1, 3},
        {"report button 3", [&] { return model.SetReportRate(2); }, 15, 2},
        {"right arrow", [&] { return model.SetDirection(0); }, 4, 0x00},
        {"left arrow", [&] { return model.SetDirection(0xFF); }, 4, 0xFF},
        {"erase", [&] { return model.SetPaintTool(1); }, 16, 1},
        {"user mode 7", [&] { return model.SelectUserMode(7); }, 3, 7},
    };
    for (const Case& c : cases) {
        // None of the expected values is 0xAA, so a byte that matches afterwards was written by
        // this case.
        setParameter(42 + c.offset, 0xAA);
        EXPECT_EQ(c.write(), 1) << c.what;
        EXPECT_EQ(keyboard.memory().parameters[42 + c.offset], c.value) << c.what;
    }
    // Holds the last value each setting was given: speed slider 4 is stored as 0, brightness is 3,
    // user mode 7, rate 2 and tool 1.
    EXPECT_EQ(model.state(), (LightingState{254, 3, 0, 7, 0xFF, 2, 1, true}));
}

// A lighting write or a profile switch the keyboard answers but does not keep is read back and
// fails with an outcome of its own, which names its message; the device code, holding the
// keyboard lock, shows nothing itself.
TEST_F(Lighting, AWriteTheKeyboardDoesNotKeepFailsWithItsOwnOutcome) {
    offerEffects({5, 254});
    load(1);
    // Spoils one write only, so the same setting succeeds at the next call and its result has no
    // message.
    faults([](vkbd::FaultInjector& f) { f.CorruptWrites(1); });
    const int lighting = model.SetBrightness(0);
    EXPECT_EQ(lighting, ResultNotKept);
    EXPECT_EQ(LightingMessageKeys(lighting), std::vector<std::string_view>{"EXTRA_LIGHTING_NOT_KEPT"});
    EXPECT_EQ(model.SetBrightness(1), 1);
    EXPECT_TRUE(LightingMessageKeys(1).empty());

    faults([](vkbd::FaultInjector& f) { f.CorruptWrites(1); });
    const ProfileSwitchOutcome profile = SetActiveProfile(2);
    EXPECT_EQ(profile.status, ProfileSwitchStatus::NotKept);
    EXPECT_EQ(profile.result(), ResultNotKept);
    // After a switch that was not kept, no profile counts as active until one succeeds.
    EXPECT_EQ(Device().activeProfile, -1);
    EXPECT_EQ(ProfileSwitchMessageKeys(profile), std::vector<std::string_view>{"EXTRA_PROFILE_NOT_KEPT"});
    EXPECT_TRUE(ui.boxes.empty());
    const ProfileSwitchOutcome again = SetActiveProfile(2);
    EXPECT_TRUE(again.switched());
    EXPECT_TRUE(ProfileSwitchMessageKeys(again).empty());
    EXPECT_EQ(keyboard.memory().deviceInfo[10], 2);
}

TEST_F(Lighting, ASliderAtItsPositionOrAnUnknownEffectWritesNothing) {
    offerEffects({5, 30, 254});
    load(0);
    // These two calls bring the sliders to a known position; the same calls are then repeated
    // after the clear and must send nothing.
    ASSERT_EQ(model.SetBrightness(1), 1);
    ASSERT_EQ(model.SetSpeed(1), 1);
    keyboard.clearReceived();
    EXPECT_EQ(model.SetBrightness(1), 0);
    EXPECT_EQ(model.SetSpeed(1), 0);
    EXPECT_EQ(model.SelectEffect(1), 0);  // effect 30: shown, never written
    EXPECT_EQ(model.state().effect, 30);
    EXPECT_EQ(model.SelectEffect(3), 0);  // no such item
    EXPECT_EQ(model.state().effect, 30);
    EXPECT_EQ(keyboard.receivedCount(), 0u);

    // With the editor off a user-mode choice is kept but not written.
    ASSERT_EQ(model.ToggleKeyLightEditor(), 1);
    EXPECT_EQ(model.SelectUserMode(4), 0);
    EXPECT_EQ(model.state().userMode, 4);
    EXPECT_EQ(keyboard.receivedCount(), 0u);
}

TEST_F(Lighting, KeyClicksPaintAndEraseOneMaskByte) {
    offerEffects({5, 254});
    // Mode 2 starts at 2 × 17 = 34 and W sits in byte 2 of the mask. It is cleared before load, so
    // the model starts with the key dark as well.
    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.memory().colours[34 + 2] = 0; });
    load(0);
    // A click is written only with effect 254 chosen and the editor on. Tool 0 makes it light the
    // key, tool 1 makes it darken it.
    ASSERT_EQ(model.SelectEffect(1), 1);
    ASSERT_EQ(model.SelectUserMode(2), 1);
    ASSERT_EQ(model.SetPaintTool(0), 1);
    keyboard.clearReceived();

    EXPECT_EQ(model.ToggleKeyLight(kW), 1);
    EXPECT_EQ(keyboard.memory().colours[34 + 2], 0x04);
    EXPECT_TRUE(model.KeyLit(kW));
    // One byte written at profile × 170 + mode × 17 + byte.
    const std::vector<vkbd::Report> reports = keyboard.received();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[1][3], CmdWriteKeyColours);
    EXPECT_EQ(reports[1][4], 1);
    // The address is sent low byte first: 0 × 170 + 2 × 17 + 2 = 36.
    EXPECT_EQ(reports[1][5] | reports[1][6] << 8, 36);

    ASSERT_EQ(model.SetPaintTool(1), 1);
    EXPECT_EQ(model.ToggleKeyLight(kW), 1);
    EXPECT_EQ(keyboard.memory().colours[34 + 2], 0x00);
    EXPECT_FALSE(model.KeyLit(kW));

    // Fn lights by LED 93, a G button by LED 0; a key whose LED has no bit changes nothing.
    ASSERT_EQ(model.SetPaintTool(0), 1);
    // LED 93 is byte 11, bit 5, hence 0x20. Only the bit is compared here, as the other bits of
    // these bytes come from what was loaded.
    EXPECT_EQ(model.ToggleKeyLight(1174), 1);
    EXPECT_EQ(keyboard.memory().colours[34 + 11] & 0x20, 0x20);
    EXPECT_EQ(model.ToggleKeyLight(1000), 1);
    EXPECT_EQ(keyboard.memory().colours[34] & 0x01, 0x01);
    const KeyLightMaskSet before = model.masks();
    keyboard.clearReceived();
    // 138 / 8 = 17, one past the last byte of a 17-byte mask; LED 135 is the highest with a bit.
    EXPECT_EQ(model.ToggleKeyLight(1104), 0);  // Num Lock, LED 138
    EXPECT_EQ(model.masks(), before);
    EXPECT_EQ(keyboard.receivedCount(), 0u);
}

TEST_F(Lighting, KeyClicksDoNothingWithoutThePerKeyEffectOrTheEditor) {
    offerEffects({5, 254});
    load(0);
    // Item 0 is effect 5, so the first click fails for want of effect 254. The second has the
    // right effect but the editor switched off.
    ASSERT_EQ(model.SelectEffect(0), 1);
    keyboard.clearReceived();
    EXPECT_EQ(model.ToggleKeyLight(kW), 0);
    ASSERT_EQ(model.SelectEffect(1), 1);
    ASSERT_EQ(model.ToggleKeyLightEditor(), 1);
    // Drops the reports of the effect change just made, which would otherwise spoil the count of
    // 0.
    keyboard.clearReceived();
    EXPECT_EQ(model.ToggleKeyLight(kW), 0);
    EXPECT_EQ(keyboard.receivedCount(), 0u);
}

TEST_F(Lighting, AllKeysOnAndOffWriteTheWholeMask) {
    load(2);
    ASSERT_EQ(model.SelectUserMode(9), 1);
    EXPECT_EQ(model.LightAllKeys(), 1);
    auto mask = [&] {
        // memory() returns a copy; binding a reference to its member keeps that copy alive to the
        // end of the lambda. The range is profile 2 × 170 plus mode 9 × 17 = 153, the last mask in
        // the colour memory.
        const auto& c = keyboard.memory().colours;
        return std::vector<uint8_t>(c.begin() + 340 + 153, c.begin() + 340 + 170);
    };
    EXPECT_EQ(mask(), std::vector<uint8_t>(17, 0xFF));
    EXPECT_EQ(keyboard.memory().colours[340 + 152], DefaultKeyLightMasks()[8][16]) << "mode 8 untouched";
    EXPECT_EQ(model.ClearAllKeys(), 1);
    EXPECT_EQ(mask(), std::vector<uint8_t>(17, 0x00));

    // The mask is all zero at this point, so each byte can be compared whole: LED 18 gives 0x04 in
    // byte 2, 93 gives 0x20 in byte 11, 0 gives 0x01 in byte 0.
    const int leds[] = {18, 93, 0};
    EXPECT_EQ(model.SetKeyLights(leds, true), 1);
    EXPECT_EQ(mask()[2], 0x04);
    EXPECT_EQ(mask()[11], 0x20);
    EXPECT_EQ(mask()[0], 0x01);
}

TEST_F(Lighting, RestoreDefaultsWritesTheDefaultRecordAndMasks) {
    load(1);
    // Filled after the load, so that each byte the restore writes, and each it must leave alone,
    // can be told apart.
    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) {
        std::fill(k.memory().parameters.begin(), k.memory().parameters.end(), 0x5A);
        std::fill(k.memory().colours.begin(), k.memory().colours.end(), 0x5A);
    });
    ASSERT_EQ(model.SelectUserMode(6), 1);
    EXPECT_EQ(model.RestoreDefaultLighting(), 1);

    const vkbd::Memory memory = keyboard.memory();
    const DefaultLightingRecord& record = DefaultLightingRecordBytes();
    EXPECT_TRUE(std::equal(record.begin(), record.end(), memory.parameters.begin() + 42));
    EXPECT_EQ(memory.parameters[42 + 35], 0x5A) << "the bytes after the default record stay";
    for (size_t mode = 0; mode < 10; ++mode) {
        const auto& want = DefaultKeyLightMasks()[mode];
        EXPECT_TRUE(std::equal(want.begin(), want.end(), memory.colours.begin() + 170 + mode * 17)) << mode;
    }
    // The neighbours of profile 1's masks, which take up 170 to 339: the last byte of profile 0
    // and the first of profile 2.
    EXPECT_EQ(memory.colours[169], 0x5A);
    EXPECT_EQ(memory.colours[340], 0x5A);
    EXPECT_EQ(model.state(), (LightingState{5, 3, 1, 0, 0xFF, 0, 0, true}));
    EXPECT_EQ(model.masks(), DefaultKeyLightMasks());
}

TEST_F(Lighting, AWriteToAnUnpluggedKeyboardFailsAndKeepsTheChange) {
    load(0);
    keyboard.unplug();
    // Any result but 1 will do, as the kind of failure is not the point; the model keeps the
    // chosen rate although the keyboard never got it.
    EXPECT_NE(model.SetReportRate(3), 1);
    EXPECT_EQ(model.state().reportRate, 3);
    EXPECT_NE(model.LightAllKeys(), 1);
    EXPECT_EQ(model.LoadLighting(), -1);
}

TEST_F(Lighting, ARefusedWriteIsReportedAndTheSessionStillCloses) {
    load(0);
    keyboard.clearReceived();
    keyboard.onReport([](size_t index, vkbd::VirtualKeyboard& k) {
        // Index 0 opens the session and index 1 is the write, so the session is already open when
        // the refusals begin.
        if (index == 1) k.faults().Busy(0xFE, 3);
    });
    EXPECT_EQ(model.SetReportRate(3), ResultRefused);
    EXPECT_EQ(keyboard.memory().parameters[15], 0);
    const std::vector<uint8_t> sent = commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), CmdCloseSession);
}

TEST_F(Lighting, AMaskReadCutShortKeepsTheFormerMasks) {
    load(0);
    const KeyLightMaskSet before = model.masks();
    // Differs from the masks already loaded, so a first piece taken over by itself would show in
    // the comparison.
    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { std::fill(k.memory().colours.begin(), k.memory().colours.end(), 0x33); });
    // Device information, open, first mask piece answered; the second refused.
    keyboard.clearReceived();
    keyboard.onReport([](size_t index, vkbd::VirtualKeyboard& k) {
        if (index == 3) k.faults().Busy(0xFE, 3);
    });
    EXPECT_EQ(model.LoadLighting(), -1);
    EXPECT_EQ(model.masks(), before);
}

TEST_F(Lighting, ARefusedMaskPieceStopsNoOtherReadAndAllIsDecodedBeforeTheSessionCloses) {
    offerEffects({5, 9, 254});
    load(1);
    const KeyLightMaskSet before = model.masks();
    // Changed after the load, so the model can show effect 9 only by reading the record during the
    // next LoadLighting.
    setParameter(42, 9);  // profile 1's effect
    keyboard.clearReceived();
    keyboard.onReport([](size_t index, vkbd::VirtualKeyboard& k) {
        if (index == 3) k.faults().Busy(0xFE, 3);  // the second mask piece, every attempt
    });
    std::vector<uint8_t> sentMeanwhile;
    int effectMeanwhile = 0;
    // The function passed in runs in the middle of the load and takes a snapshot of the reports
    // sent and the effect shown. The result is -1 for the refused piece even though the records
    // were read and decoded.
    EXPECT_EQ(model.LoadLighting([&] {
        sentMeanwhile = commands();
        effectMeanwhile = model.state().effect;
    }), -1);
    EXPECT_EQ(model.masks(), before);
    EXPECT_EQ(model.state().effect, 9);
    // The three records were read after the refused piece, and shown before the close was sent.
    EXPECT_EQ(std::count(sentMeanwhile.begin(), sentMeanwhile.end(), CmdReadParameters), 3);
    EXPECT_EQ(std::count(sentMeanwhile.begin(), sentMeanwhile.end(), CmdCloseSession), 0);
    EXPECT_EQ(effectMeanwhile, 9);
    EXPECT_EQ(commands().back(), CmdCloseSession);
}

}  // namespace
}  // namespace keyvane::test
