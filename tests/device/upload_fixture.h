#pragma once
// The device link with a keyboard in process and a working configuration to upload.
#include "device/command_set.h"
#include "device/key_action_encoding.h"
#include "device/upload.h"
#include "device_test_fixture.h"
#include "model/key_table.h"
#include "model/lang_text.h"
#include "model/upload_messages.h"
#include "support/fake_uploader.h"

namespace keyvane::test {

inline MacroRecord Macro(uint16_t id, std::u16string_view name, size_t actions) {
    MacroRecord m{};
    SetMacroRecordName(m, name);
    m.cycles = 2;
    m.id = id;
    m.actionCount = static_cast<uint16_t>(actions);
    for (size_t a = 0; a < actions; ++a) m.actions[a] = {30, 0x01E, static_cast<uint16_t>(a % 2)};
    return m;
}

class UploadTest : public DeviceLinkTest {
protected:
    void SetUp() override {
        DeviceLinkTest::SetUp();
        DeviceInfoBlock info{};
        ASSERT_EQ(ReadDeviceInfo(info), 1);
        Device().macroCapacity = MacroCapacityOf(info);
        keyboard.clearReceived();
    }
    // Slot of the key at matrix position k.
    static KeySlot SlotAt(size_t k) {
        return SlotFromCode(CodeFromAction(ActionAt(BuiltInDefaultKeyActions(), k)));
    }
    // Working configuration: two macros, position 9 plays the second in every profile, position
    // 10 is disabled in profile 1.
    void editWorkingConfig(size_t actionsPerMacro = 3) {
        std::lock_guard lock(workingLock);
        ReplaceMacroTable({Macro(4, u"first", actionsPerMacro), Macro(9, u"second", actionsPerMacro)});
        for (int p = 0; p < 3; ++p) Working().image->entries[EntryIndex(p, SlotAt(9))] = {KindPlayMacro, 0, 9, 0, 0};
        Working().image->entries[EntryIndex(1, SlotAt(10))] = {KindDisabled, 0, 0, 0, 0};
    }
    UploadOutcome commit(bool allProfiles) {
        std::lock_guard lock(workingLock);
        return CommitSnapshot(KeyboardUploader(), allProfiles);
    }
    using Keys = std::vector<std::string_view>;
    std::string text(const char* key) { return LangText(key, CurrentLanguageIndex()); }
};

}  // namespace keyvane::test
