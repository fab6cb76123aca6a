/*
 * Builds the actions the keyboard is sent for its keys from the entries of a configuration image.
 * EncodeKeyActionTable starts from the default table, takes each position's default action back to
 * a key code and from there to a slot, and replaces the action with what KeyActionOfEntry makes of
 * that slot's entry. SlotOnKeyboard and EntriesOffKeyboard follow the same path from default
 * action to slot, so their answers agree with what the encoder can carry.
 */
#include "device/key_action_encoding.h"

#include <array>

#include "device/command_set.h"
#include "model/media_keys.h"

namespace keyvane {

namespace {

constexpr uint8_t kProgramPlayMacro = 1;
constexpr uint8_t kProgramStopMacro = 2;
constexpr uint8_t kProgramFunction = 5;

// Mouse buttons and the wheel as key codes and as actions.
struct MouseAction {
    KeyCode code;
    KeyAction action;
};
constexpr MouseAction kMouseActions[] = {
    {0x171, {ActionTypeMouse, 1, 1}}, {0x172, {ActionTypeMouse, 1, 2}},    {0x173, {ActionTypeMouse, 1, 4}},
    {0x161, {ActionTypeMouse, 5, 1}}, {0x162, {ActionTypeMouse, 5, 0xFF}},
};

KeyAction KeyActionOfCode(uint32_t value) {
    // Turned away before the cast, so that 0x10171 is not shortened to 0x171 and sent as a mouse
    // action.
    if (value > 0xFFFF) return {ActionTypeKeyboard, 2, 0};
    const KeyCode code = static_cast<KeyCode>(value);
    if (uint8_t bit = ModifierBitFromCode(code)) return {ActionTypeKeyboard, 1, bit};
    for (const MouseAction& m : kMouseActions)
        if (m.code == code) return m.action;
    const HidUsage u = UsageFromCode(code);
    // A code with no usage on the keyboard page is still sent as a key, with usage 0; it does not
    // fall back to the position's default action.
    return {ActionTypeKeyboard, 2, u.page == UsagePageKeyboard ? static_cast<uint8_t>(u.usage) : uint8_t{0}};
}

}  // namespace

KeyAction ActionAt(const KeyActionTable& table, size_t position) {
    const size_t at = position * kKeyActionSize;
    return {table[at], table[at + 1], table[at + 2]};
}

void SetActionAt(KeyActionTable& table, size_t position, KeyAction action) {
    const size_t at = position * kKeyActionSize;
    table[at] = action.type;
    table[at + 1] = action.b1;
    table[at + 2] = action.b2;
}

KeyAction KeyActionOfEntry(const KeyEntry& entry, KeyAction defaultAction, const MacroPositionLookup& macroPosition) {
    switch (entry.kind) {
        case KindDisabled:
        case KindTextBlock:
            // Not the default action: returning that would leave the key doing what it does when
            // unassigned.
            return {};
        case KindKey:
            return KeyActionOfCode(entry.value);
        case KindPlayMacro:
            return {ActionTypeProgram, kProgramPlayMacro, static_cast<uint8_t>(macroPosition(entry.value))};
        case KindStopMacro:
            return {ActionTypeProgram, kProgramStopMacro, 0};
        case KindMultimedia:
            // An index beyond the list (a damaged file) leaves the key its default action.
            if (entry.value >= static_cast<uint32_t>(MediaKeyCount)) return defaultAction;
            // The usage is split low byte first: 0x0123 becomes 0x23, then 0x01.
            return {ActionTypeConsumer, static_cast<uint8_t>(MediaKeyList[entry.value].consumerUsage),
                    static_cast<uint8_t>(MediaKeyList[entry.value].consumerUsage >> 8)};
        case KindFunction:
            // The value travels in one byte; 0x100 would be cut to 0 and name another function.
            if (entry.value > 0xFF) return defaultAction;
            return {ActionTypeProgram, kProgramFunction, static_cast<uint8_t>(entry.value)};
        default:  // KindDefault, KindLaunchProgram and unknown kinds
            return defaultAction;
    }
}

KeyActionTable EncodeKeyActionTable(const ConfigImage& image, int profile, const KeyActionTable& defaults,
                                    const MacroPositionLookup& macroPosition) {
    KeyActionTable table = defaults;
    for (size_t k = 0; k < kKeyMatrixPositions; ++k) {
        const KeyAction defaultAction = ActionAt(defaults, k);
        const KeyCode code = CodeFromAction(defaultAction);
        if (code == 0) continue;
        const KeySlot slot = SlotFromCode(code);
        // The slot indexes one profile's block, and a larger one has no entry there.
        if (slot >= kSlotsPerBlock) continue;
        const KeyEntry& entry = image.entries[EntryIndex(profile, slot)];
        SetActionAt(table, k, KeyActionOfEntry(entry, defaultAction, macroPosition));
    }
    return table;
}

std::span<const KeyAction, kKeyMatrixPositions> ActionsOf(const KeyActionTable& table) {
    // The cast below reads the table's bytes in place, which needs actions without padding or
    // alignment demands. The span owns nothing, so the table must outlive it.
    static_assert(sizeof(KeyAction) == kKeyActionSize && alignof(KeyAction) == 1);
    return std::span<const KeyAction, kKeyMatrixPositions>(reinterpret_cast<const KeyAction*>(table.data()),
                                                           kKeyMatrixPositions);
}

namespace {

// Which slots a position of defaults stands for.
std::array<bool, kSlotsPerBlock> SlotsCarried(const KeyActionTable& defaults) {
    std::array<bool, kSlotsPerBlock> carried{};
    for (size_t k = 0; k < kKeyMatrixPositions; ++k) {
        const KeyCode code = CodeFromAction(ActionAt(defaults, k));
        if (code == 0) continue;
        const KeySlot slot = SlotFromCode(code);
        if (slot < kSlotsPerBlock) carried[slot] = true;
    }
    return carried;
}

}  // namespace

bool SlotOnKeyboard(const KeyActionTable& defaults, int slot) {
    // The range is tested before the cast, so a negative slot never becomes an index. The whole
    // map is rebuilt on each call.
    return slot > 0 && slot < kSlotsPerBlock && SlotsCarried(defaults)[static_cast<size_t>(slot)];
}

std::vector<int> EntriesOffKeyboard(const ConfigImage& image, const KeyActionTable& defaults) {
    // One map serves all blocks, since it depends on defaults alone; a slot missing from it can be
    // listed once per block.
    const std::array<bool, kSlotsPerBlock> carried = SlotsCarried(defaults);
    std::vector<int> off;
    for (int block = 0; block < kOnBoardProfiles; ++block)
        for (int slot = 0; slot < kSlotsPerBlock; ++slot)
            if (!carried[static_cast<size_t>(slot)] && image.entries[EntryIndex(block, slot)].kind != KindDefault)
                off.push_back(EntryIndex(block, slot));
    return off;
}

}  // namespace keyvane
