#include "device/keyboard_copy.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "device/active_profile.h"
#include "device/command_set.h"
#include "device/device_state.h"
#include "device/key_action_encoding.h"
#include "device/macro_memory.h"
#include "model/lang_text.h"
#include "model/profile_blocks.h"
#include "model/profile_store.h"
#include "model/working_config.h"
#include "platform/file_io.h"
#include "platform/ui_bridge.h"

namespace keyvane {

namespace {

// The keyboard's macro capacity, read from it when no connection sequence has yet.
uint32_t KnownMacroCapacity() {
    if (uint32_t capacity = Device().macroCapacity) return capacity;
    DeviceInfoBlock info{};
    if (ReadDeviceInfo(info) != 1) return 0;
    Device().macroCapacity = MacroCapacityOf(info);
    return Device().macroCapacity;
}

// The macros of the keyboard; nothing when a read fails or what it reports is damaged.
std::optional<std::vector<MacroRecord>> ReadKeyboardMacros() {
    std::array<uint8_t, kMacroMemoryHeaderSize> head{};
    if (ReadMacroMemory(head) != 1) return std::nullopt;
    const auto header = ReadMacroMemoryHeader(head);
    if (header->magic != kMacroMemoryMagic) return std::vector<MacroRecord>{};
    // The header is the keyboard's word: it must describe a memory the keyboard can hold.
    const uint32_t total = header->totalLength;
    if (total < kMacroMemoryHeaderSize || total > KnownMacroCapacity()) return std::nullopt;
    std::vector<uint8_t> memory(total);
    if (ReadMacroMemory(memory) != 1) return std::nullopt;
    return DecodeMacroMemory(memory, LangText("MACRO_NEW_PREFIX", CurrentLanguageIndex()));
}

}  // namespace

int ReadKeyboardToFile(const std::filesystem::path& file) {
    const int active = GetActiveProfile();
    if (active < 0 || active > 3) return 0;
    std::array<KeyActionTable, kOnBoardProfiles> tables{};
    for (int p = 0; p < kOnBoardProfiles; ++p)
        if (ReadKeyActions(tables[p], p) != 1) return 0;
    std::optional<std::vector<MacroRecord>> macros;
    try {
        macros = ReadKeyboardMacros();
        if (!macros) return 0;
        const uint16_t n = static_cast<uint16_t>(macros->size());
        std::string bytes(kImageBytes + size_t{n} * kMacroRecordBytes, '\0');
        auto image = std::make_unique<ConfigImage>();
        std::memset(image.get(), 0, sizeof(ConfigImage));
        RefreshHeader(*image, n, 0);
        std::memcpy(image->header.deviceBlock, kDefaultDeviceBlock, sizeof kDefaultDeviceBlock);
        const KeyActionTable defaults = CurrentDefaultKeyActions();
        for (int b = 0; b < kOnBoardProfiles; ++b) BlockFromKeyboard(*image, b, ActionsOf(tables[b]), ActionsOf(defaults));
        InitProfileBlock(*image, 3);
        std::memcpy(bytes.data(), image.get(), kImageBytes);
        if (n) std::memcpy(bytes.data() + kImageBytes, macros->data(), size_t{n} * kMacroRecordBytes);
        // Written beside the target and renamed over it, so no half-written file remains.
        return WriteFileAtomically(file, bytes) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int ReloadFromKeyboard(bool leaveApplyState) {
    EnsureDataFolder();
    const int active = GetActiveProfile();
    const std::filesystem::path file = ProfileFilePath(active);
    const bool fromKeyboard = active >= 0 && ReadKeyboardToFile(file) == 1;
    {
        std::lock_guard lock(workingLock);
        ClearStringPool();
        FreeMacroTable();
        FreeImage();
        if (!fromKeyboard || LoadImageFile(file) == 0) MakeDefaultImage();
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
    int result;
    {
        std::lock_guard lock(workingLock);
        ClearStringPool();
        FreeMacroTable();
        FreeImage();
        Working() = std::move(*loaded);
        SaveCurrentProfile(false);
        result = CommitSnapshot(true);
        Ui().redrawKeyButtons();
    }
    Ui().setApplyEnabled(false);
    return result == 1 ? 1 : 0;
}

}  // namespace keyvane
