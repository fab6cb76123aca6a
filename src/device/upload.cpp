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
#include "model/macro_records.h"
#include "model/working_config.h"
#include "platform/keyboard_lock.h"

namespace keyvane {

namespace {

UploadOutcome Stopped(UploadStatus status) {
    UploadOutcome outcome;
    outcome.status = status;
    return outcome;
}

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

// The writes of an upload and their read-back.
UploadOutcome WriteAndVerify(const UploadSnapshot& snapshot, bool allProfiles, bool withNames) {
    std::vector<int> targets;
    if (allProfiles) {
        targets = {0, 1, 2};
    } else {
        // No profile block belongs to an unknown or foreign index: nothing is sent.
        const int active = GetActiveProfile();
        if (active == kProfileUnknown || active >= kOnBoardProfiles)
            return Stopped(UploadStatus::ProfileUnknown);
        targets = {active};
    }

    std::vector<uint8_t> memory;
    std::vector<KeyActionTable> tables;
    try {
        memory = EncodeMacroMemory(snapshot.macros, withNames);
        const KeyActionTable defaults = CurrentDefaultKeyActions();
        // A key that plays a macro is sent as the macro's place in the macro memory written
        // beside the tables, which is its place among the snapshot's macros.
        const auto macroPosition = [&snapshot](uint32_t id) { return MacroPositionIn(snapshot.macros, id); };
        for (int p : targets) tables.push_back(EncodeKeyActionTable(*snapshot.image, p, defaults, macroPosition));
    } catch (const std::bad_alloc&) {
        return Stopped(UploadStatus::NothingToUpload);
    }

    // A session the keyboard did not open writes nothing. Key action tables refer to macros by
    // their place in the macro memory, so none is written once the memory failed, and the first
    // failed table ends the upload. The session is closed whatever happened before.
    UploadOutcome outcome;
    UploadStep step = UploadStep::OpenSession;
    int result = OpenSession();
    if (result == ResultDone) {
        step = UploadStep::MacroMemory;
        result = WriteMacroMemory(memory);
        outcome.macrosWritten = result == ResultDone;
    }
    for (size_t i = 0; i < targets.size() && result == ResultDone; ++i) {
        step = UploadStep::KeyActions;
        result = WriteKeyActions(tables[i], targets[i]);
        if (result == ResultDone) ++outcome.tablesWritten;
    }
    // The closing's own result is not counted: the read-back that follows tells what the
    // keyboard holds.
    CloseSession();
    // What the keyboard kept, read back once the session is closed: a write that was answered
    // but not stored must not count as applied.
    if (result == ResultDone) {
        step = UploadStep::ReadBack;
        result = VerifyUpload(memory, targets, tables);
    }
    if (result == ResultDone) {
        outcome.status = UploadStatus::Written;
    } else if (result == ResultNotKept) {
        outcome.status = UploadStatus::NotKept;
    } else {
        outcome.status = result == ResultNoKeyboard ? UploadStatus::KeyboardGone : UploadStatus::CommandFailed;
        outcome.failedStep = step;
        outcome.deviceResult = result;
    }
    return outcome;
}

}  // namespace

UploadOutcome UploadConfiguration(const UploadSnapshot& snapshot, bool allProfiles) {
    std::lock_guard lock(snapshotLock);
    if (!snapshot.image) return Stopped(UploadStatus::NothingToUpload);

    const MacroBudgetSizes sizes = MacroBudgetOf(snapshot.macros);
    // Whether the macros fit is known only once the keyboard has told its capacity.
    const std::optional<uint32_t> known = KnownMacroCapacity();
    if (!known) return Stopped(UploadStatus::CapacityUnknown);
    const uint32_t capacity = *known;
    if (sizes.withoutNames > capacity) return Stopped(UploadStatus::MacrosTooLong);
    const bool withNames = sizes.withNames <= capacity;

    // The whole upload, from choosing the profile to the read-back, is one turn on the keyboard:
    // another program's upload or read does not run in between.
    KeyboardLock turn;
    if (!turn.held()) return Stopped(UploadStatus::LockBusy);
    UploadOutcome outcome = WriteAndVerify(snapshot, allProfiles, withNames);
    outcome.namesLeftOut = !withNames;
    return outcome;
}

Uploader& KeyboardUploader() {
    static KeyboardUpload upload;
    return upload;
}

int UploadResult(const UploadOutcome& outcome) {
    switch (outcome.status) {
        case UploadStatus::Written: return ResultDone;
        case UploadStatus::NotKept: return ResultNotKept;
        default: return 0;
    }
}

}  // namespace keyvane
