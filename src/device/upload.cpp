#include "device/upload.h"

#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "device/active_profile.h"
#include "device/command_set.h"
#include "device/device_state.h"
#include "device/key_action_encoding.h"
#include "device/macro_memory.h"
#include "model/lang_text.h"
#include "model/working_config.h"
#include "platform/keyboard_lock.h"
#include "platform/ui_bridge.h"

namespace keyvane {

namespace {

void ShowTopmost(const char* key) {
    MessageBoxStyle style;
    style.topmost = true;
    Ui().messageBox(LangText(key, CurrentLanguageIndex()), "", style);
}

uint16_t MacroPosition(uint32_t id) { return id > 0xFFFF ? 0 : MacroIndexById(static_cast<uint16_t>(id)); }

// Reads back the macro memory and the tables just written. 1 when the keyboard holds what was
// sent, ResultNotKept when it holds something else, the failed read's result otherwise.
int VerifyUpload(const std::vector<uint8_t>& memory, const std::vector<int>& targets,
                 const std::vector<KeyActionTable>& tables) {
    std::vector<uint8_t> memoryBack(memory.size());
    int result = ReadMacroMemory(memoryBack);
    if (result != 1) return result;
    bool kept = memoryBack == memory;
    for (size_t i = 0; i < targets.size(); ++i) {
        KeyActionTable tableBack{};
        result = ReadKeyActions(tableBack, targets[i]);
        if (result != 1) return result;
        kept = kept && tableBack == tables[i];
    }
    return kept ? 1 : ResultNotKept;
}

// The writes of an upload and their read-back: 1, ResultNotKept, or the failed command's result
// (0 when there is nothing to write).
int WriteAndVerify(const UploadSnapshot& snapshot, bool allProfiles, bool withNames) {
    std::vector<int> targets;
    if (allProfiles) {
        targets = {0, 1, 2};
    } else {
        // No profile block belongs to an unknown or foreign index: nothing is sent.
        const int active = GetActiveProfile();
        if (active < 0 || active >= kOnBoardProfiles) return 0;
        targets = {active};
    }

    std::vector<uint8_t> memory;
    std::vector<KeyActionTable> tables;
    try {
        memory = EncodeMacroMemory(snapshot.macros, withNames);
        const KeyActionTable defaults = CurrentDefaultKeyActions();
        for (int p : targets) tables.push_back(EncodeKeyActionTable(*snapshot.image, p, defaults, MacroPosition));
    } catch (const std::bad_alloc&) {
        return 0;
    }

    // A session the keyboard did not open writes nothing. Key action tables refer to macros by
    // their place in the macro memory, so none is written once the memory failed, and the first
    // failed table ends the upload. The session is closed whatever happened before.
    int result = OpenSession();
    if (result == 1) result = WriteMacroMemory(memory);
    for (size_t i = 0; i < targets.size() && result == 1; ++i) result = WriteKeyActions(tables[i], targets[i]);
    CloseSession();
    // What the keyboard kept, read back once the session is closed: a write that was answered
    // but not stored must not count as applied.
    return result == 1 ? VerifyUpload(memory, targets, tables) : result;
}

}  // namespace

int UploadConfiguration(bool allProfiles) {
    std::lock_guard lock(snapshotLock);
    const UploadSnapshot& snapshot = Snapshot();
    if (!snapshot.image) return 0;

    const MacroBudgetSizes sizes = MacroBudgetOf(snapshot.macros);
    // Whether the macros fit is known only once the keyboard has told its capacity.
    const std::optional<uint32_t> known = KnownMacroCapacity();
    if (!known) {
        ShowTopmost("EXTRA_KEYBOARD_NO_ANSWER");
        return 0;
    }
    const uint32_t capacity = *known;
    if (sizes.withoutNames > capacity) {
        ShowTopmost("EXTRA_MACRO_TOO_LONG");
        return 0;
    }
    const bool withNames = sizes.withNames <= capacity;

    // The whole upload, from choosing the profile to the read-back, is one turn on the keyboard:
    // another program's upload or read does not run in between.
    int result = 0;
    {
        KeyboardLock turn;
        if (!turn.held()) return 0;
        result = WriteAndVerify(snapshot, allProfiles, withNames);
    }

    if (!withNames) ShowTopmost("EXTRA_PROFILE_SPACE_TIGHT");
    if (result == ResultNotKept) {
        ShowTopmost("EXTRA_CONFIG_NOT_KEPT");
        return ResultNotKept;
    }
    return result == 1 ? 1 : 0;
}

void InstallUpload() { SetUploadFunction(UploadConfiguration); }

}  // namespace keyvane
