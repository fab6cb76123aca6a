// The look of the main window's key and G buttons, read from the working configuration for the
// screens.
#include <gtest/gtest.h>

#include <mutex>

#include "device/device_state.h"
#include "device/key_button_looks.h"
#include "model/entry_edits.h"
#include "model/key_button_map.h"
#include "support/working_config_fixture.h"

namespace keyvane::test {
namespace {

class KeyButtonLooksTest : public WorkingConfigTest {
protected:
    // The device state is process-wide, so it is reset before and after each test. Profile 1 is
    // the one entry() writes to.
    void SetUp() override {
        WorkingConfigTest::SetUp();
        ResetDeviceState();
        Device().activeProfile = 1;
    }
    void TearDown() override {
        ResetDeviceState();
        WorkingConfigTest::TearDown();
    }
    // Callers hold workingLock while they use the returned reference.
    static KeyEntry& entry(int position) { return Working().image->entries[EntryIndex(1, position)]; }
    // Status byte 1 selects the G-key bank: 0 for bank A, 1 for bank B.
    static void setBank(int bank) {
        std::lock_guard lock(Device().statusMutex);
        Device().keyboardStatus[1] = static_cast<uint8_t>(bank);
    }
};

TEST_F(KeyButtonLooksTest, ButtonsShowTheirEntryAndFlagOfTheShownProfileAndBank) {
    const int keyA = KeyButtonControlId(0x1E);
    {
        std::lock_guard lock(workingLock);
        entry(0x1E).kind = KindKey;
        // The flag is found by button index, the action above by key position, so one button's
        // look comes from two different entries.
        entry(KeyButtonIndexFromControl(keyA)).colourFlag = 1;
        // Past bank A's slots, then zero-based 8 for the ninth key. The flag's index has the same
        // form without kGSlotBankA.
        entry(kGSlotBankA + kGKeysPerBank + 8).kind = KindKey;  // G9 of bank B
        entry(kGKeysPerBank + 8).colourFlag = 1;                // and its flag
    }
    const KeyCaptions captions(0);
    const auto a = KeyButtonLookOf(keyA, &captions);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->assigned);
    EXPECT_TRUE(a->colourFlag);
    EXPECT_FALSE(a->caption.empty());
    EXPECT_TRUE(KeyButtonLookOf(keyA)->caption.empty()) << "no captions asked for";
    const auto reset = KeyButtonLookOf(keyA, &captions, true);
    EXPECT_FALSE(reset->assigned) << "shown as its factory action";
    EXPECT_TRUE(reset->colourFlag) << "the flag stays";

    // Nothing was assigned in bank A, so the same button turns assigned only through setBank(1)
    // below.
    EXPECT_FALSE(KeyButtonLookOf(MacroButtonControlId)->assigned) << "bank A's G9";
    setBank(1);
    const auto macro = KeyButtonLookOf(MacroButtonControlId);
    EXPECT_EQ(macro->controlId, GButtonControlIds.back()) << "the macro button shows on G9";
    EXPECT_TRUE(macro->assigned && macro->colourFlag);

    EXPECT_FALSE(KeyButtonLookOf(FnButtonControlId)) << "Fn has no entry";
    // Three ids give two looks: Fn is left out and the others keep the order asked for.
    const auto looks = KeyButtonLooksOf({FnButtonControlId, keyA, GButtonControlIds[0]});
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_EQ(looks[0].controlId, keyA);
    EXPECT_EQ(looks[1].controlId, GButtonControlIds[0]);
}

}  // namespace
}  // namespace keyvane::test
