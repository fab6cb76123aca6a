#include "device/keyboard_copy.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "device/active_profile.h"
#include "device/apply_config.h"
#include "device/command_set.h"
#include "device/device_state.h"
#include "device/key_action_encoding.h"
#include "device/macro_memory.h"
#include "device/upload.h"
#include "model/config_history.h"
#include "model/lang_text.h"
#include "model/profile_blocks.h"
#include "model/profile_file.h"
#include "model/profile_store.h"
#include "model/text_format.h"
#include "model/upload_messages.h"
#include "model/working_config.h"
#include "platform/file_io.h"
#include "platform/keyboard_lock.h"
#include "platform/ui_bridge.h"

namespace keyvane {

namespace {

enum class MacroRead { kRead, kDamaged, kFailed };

// The macros of the keyboard into macros. kFailed when the keyboard does not answer; kDamaged
// when what it holds cannot be a macro memory (macros then empty). A memory that was never
// written (no magic) holds no macros.
MacroRead ReadKeyboardMacros(std::vector<MacroRecord>& macros) {
    macros.clear();
    std::array<uint8_t, kMacroMemoryHeaderSize> head{};
    if (ReadMacroMemory(head) != 1) return MacroRead::kFailed;
    const auto header = ReadMacroMemoryHeader(head);
    if (header->magic != kMacroMemoryMagic) return MacroRead::kRead;
    const std::optional<uint32_t> capacity = KnownMacroCapacity();
    if (!capacity) return MacroRead::kFailed;
    // The header is the keyboard's word: it must describe a memory the keyboard can hold.
    const uint32_t total = header->totalLength;
    if (total < kMacroMemoryHeaderSize || total > *capacity) return MacroRead::kDamaged;
    std::vector<uint8_t> memory(total);
    if (ReadMacroMemory(memory) != 1) return MacroRead::kFailed;
    auto decoded = DecodeMacroMemory(memory, LangText("MACRO_NEW_PREFIX", CurrentLanguageIndex()));
    if (!decoded) return MacroRead::kDamaged;
    macros = std::move(*decoded);
    return MacroRead::kRead;
}

// Gives the working configuration, just read from the keyboard, the entries of cached (the
// profile cache it replaced) that the keyboard cannot hold: the slots of the on-board blocks
// that no position of defaults stands for, and the whole of block 3, which no key action table
// carries. A kept macro entry follows its macro to the place the upload gave it in the macro
// memory; one whose macro is not there is dropped. Caller holds workingLock. Whether anything
// was kept.
bool KeepEntriesOffKeyboard(const WorkingConfig& cached, const KeyActionTable& defaults) {
    ConfigImage* image = Working().image.get();
    if (!image || !cached.image) return false;
    const std::vector<MacroRecord>& macros = Working().macros.records;
    const std::vector<MacroRecord>& cachedMacros = cached.macros.records;
    bool kept = false;
    for (int block = 0; block < kProfileBlocks; ++block) {
        for (int slot = 0; slot < kSlotsPerBlock; ++slot) {
            if (block < kOnBoardProfiles && SlotOnKeyboard(defaults, slot)) continue;
            const uint16_t index = EntryIndex(block, slot);
            KeyEntry entry = cached.image->entries[index];
            if (entry.kind == KindPlayMacro) {
                size_t p = 0;
                while (p < cachedMacros.size() && cachedMacros[p].id != entry.value) ++p;
                if (p >= cachedMacros.size() || p >= macros.size()) continue;
                entry.value = macros[p].id;
            }
            if (std::memcmp(&entry, &image->entries[index], sizeof entry) == 0) continue;
            image->entries[index] = entry;
            if (KindHasString(entry.kind)) SetEntryString(index, cached.pool.slots[index].text);
            kept = true;
        }
    }
    return kept;
}

}  // namespace

int ReadKeyboardToFile(const std::filesystem::path& file, bool* macrosDropped, int* writeError) {
    std::string bytes;
    if (ReadKeyboardBytes(bytes, macrosDropped) != 1) return 0;
    // Written beside the target and renamed over it, so no half-written file remains.
    if (WriteFileAtomically(file, bytes)) return 1;
    if (writeError) *writeError = errno;
    return 0;
}

int ReadKeyboardBytes(std::string& bytes, bool* macrosDropped) {
    if (macrosDropped) *macrosDropped = false;
    // The tables and the macro memory are read in one turn: an upload by another program does not
    // land between them.
    KeyboardLock lock;
    if (!lock.held()) return 0;
    const int active = GetActiveProfile();
    if (active < 0 || active > 3) return 0;
    std::array<KeyActionTable, kOnBoardProfiles> tables{};
    for (int p = 0; p < kOnBoardProfiles; ++p)
        if (ReadKeyActions(tables[p], p) != 1) return 0;
    std::vector<MacroRecord> macros;
    try {
        // The key action tables do not depend on the macros: a damaged macro memory costs the
        // macros alone. Keys that play a macro keep their place in the tables.
        const MacroRead read = ReadKeyboardMacros(macros);
        if (read == MacroRead::kFailed) return 0;
        if (read == MacroRead::kDamaged && macrosDropped) *macrosDropped = true;
        const uint16_t n = static_cast<uint16_t>(macros.size());
        bytes.assign(kImageBytes + size_t{n} * kMacroRecordBytes, '\0');
        auto image = std::make_unique<ConfigImage>();
        std::memset(image.get(), 0, sizeof(ConfigImage));
        RefreshHeader(*image, n, 0);
        std::memcpy(image->header.deviceBlock, kDefaultDeviceBlock, sizeof kDefaultDeviceBlock);
        const KeyActionTable defaults = CurrentDefaultKeyActions();
        for (int b = 0; b < kOnBoardProfiles; ++b) BlockFromKeyboard(*image, b, ActionsOf(tables[b]), ActionsOf(defaults));
        InitProfileBlock(*image, 3);
        std::memcpy(bytes.data(), image.get(), kImageBytes);
        if (n) std::memcpy(bytes.data() + kImageBytes, macros.data(), size_t{n} * kMacroRecordBytes);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int ReloadFromKeyboard(bool leaveApplyState) {
    EnsureDataFolder();
    int active;
    std::filesystem::path file;
    // Assignments of keys the keyboard has no place for live only in the cache: read aside
    // before the cache file is replaced.
    std::unique_ptr<WorkingConfig> cached;
    bool macrosDropped = false;
    bool fromKeyboard;
    std::string bytes;
    {
        // The active profile and the copy of the keyboard in one turn on the keyboard.
        KeyboardLock lock;
        active = lock.held() ? GetActiveProfile() : kProfileUnknown;
        file = ProfileFilePath(active);
        // The cache may hold what the keyboard cannot (strings); keep it before it is replaced.
        if (active >= 0) KeepCurrentConfiguration();
        cached.reset(new (std::nothrow) WorkingConfig);
        if (cached && (active < 0 || LoadProfileFile(file, *cached) != 1)) cached.reset();
        fromKeyboard = active >= 0 && ReadKeyboardBytes(bytes, &macrosDropped) == 1;
    }
    if (fromKeyboard && macrosDropped) Ui().messageBox(LangText("EXTRA_MACROS_DAMAGED", CurrentLanguageIndex()), "", {});
    // What was read is shown whether or not the cache file takes it: a full data folder must not
    // turn the keyboard's contents into the defaults. That it could not be saved is said once,
    // until a save succeeds again.
    static std::atomic<bool> toldNotSaved{false};
    if (fromKeyboard) {
        if (WriteFileAtomically(file, bytes)) {
            toldNotSaved = false;
        } else if (const int error = errno; !toldNotSaved.exchange(true)) {
            Ui().messageBox(FormatTextWithString(LangText("EXTRA_CACHE_NOT_SAVED", CurrentLanguageIndex()),
                                                 std::strerror(error)),
                            "", {});
        }
    }
    {
        std::lock_guard lock(workingLock);
        ClearStringPool();
        FreeMacroTable();
        FreeImage();
        if (!fromKeyboard || DecodeProfileFile(bytes, Working()) != 1) {
            MakeDefaultImage();
        } else if (cached && KeepEntriesOffKeyboard(*cached, CurrentDefaultKeyActions())) {
            SaveCurrentProfile(false);
        }
        Ui().redrawKeyButtons();
    }
    if (!leaveApplyState) Ui().setApplyEnabled(false);
    return 1;
}

int RestoreFromFile(const std::filesystem::path& file) {
    return ValidateProfileFile(file) > 0 ? InstallProfileFile(file) : 0;
}

int InstallProfileFile(const std::filesystem::path& file) {
    // Loaded aside before anything is freed: a file swapped or made unreadable since it validated
    // fails with the working configuration, the cache file and the keyboard as they were.
    std::unique_ptr<WorkingConfig> loaded(new (std::nothrow) WorkingConfig);
    if (!loaded || LoadProfileFile(file, *loaded) != 1) return 0;
    UploadOutcome upload;
    {
        std::lock_guard lock(workingLock);
        ClearStringPool();
        FreeMacroTable();
        FreeImage();
        Working() = std::move(*loaded);
        SaveCurrentProfile(false);
        upload = CommitSnapshot(CurrentUploader(), true);
        Ui().redrawKeyButtons();
    }
    // Told once the lock is free: a box waits for the user.
    ShowUploadMessages(Ui(), upload);
    Ui().setApplyEnabled(false);
    return UploadResult(upload);
}

}  // namespace keyvane
