#include "model/key_conversions.h"

#include "model/key_table_data.h"

namespace keyvane {

namespace {

// Virtual-key codes that several keys share, and the key each one stands for.
struct VkChoice {
    uint8_t vk;
    KeySlot slot;
};
constexpr VkChoice VkChoices[] = {
    {0x10, 0x2A},  // VK_SHIFT: left Shift
    {0x11, 0x1D},  // VK_CONTROL: left Ctrl
    {0x12, 0x38},  // VK_MENU: left Alt
    {0x2C, 0xB7},  // VK_SNAPSHOT: Print Screen, not Sys Req
};

// Codes that no key event of the system carries: the mouse buttons, VK_CLEAR (keypad 5
// without Num Lock, resolved through its scan code), the codes the pseudo keys were given and
// 0xFF (no code). VK_NUMLOCK (0x90) and VK_SCROLL (0x91) lie among the pseudo keys' codes but
// are real keys.
constexpr bool IsUnmappedVk(uint8_t vk) {
    if (vk == 0x00 || vk == 0x01 || vk == 0x02 || vk == 0x04 || vk == 0x0C || vk == 0xFF) return true;
    return vk >= 0x88 && vk <= 0x9F && vk != 0x90 && vk != 0x91;
}

constexpr std::array<KeySlot, 256> BuildVkTable(const std::array<KeyInfo, KeyTableSize>& keys) {
    std::array<KeySlot, 256> table{};
    // Lowest slot first: VK_RETURN gives the main Enter, VK_RSHIFT slot 0x36.
    for (KeySlot slot = KeyTableSize; slot-- > 0;) {
        const uint8_t vk = keys[slot].vk;
        if (!IsUnmappedVk(vk)) table[vk] = slot;
    }
    for (const VkChoice& choice : VkChoices) table[choice.vk] = choice.slot;
    return table;
}

}  // namespace

const std::array<KeySlot, 256> VkTable = BuildVkTable(key_table_data::KeyTableData);

HidUsage UsageFromCode(KeyCode code) {
    const uint8_t u = KeyInfoFromCode(code).usage;
    if (u == 0x00 || u == 0xFF) return {};
    if (u >= 0x81 && u <= 0x83) return {UsagePageGenericDesktop, u};
    if (u >= 0xF1 && u <= 0xF8) return {UsagePageMouse, u};
    return {UsagePageKeyboard, u};
}

KeyCode CodeFromUsage(uint16_t page, uint16_t usage) {
    uint16_t u = 0;
    if (page == UsagePageKeyboard) {
        u = usage;
    } else if (page == UsagePageGenericDesktop) {
        u = (usage >= 0x81 && usage <= 0x83) ? usage : 0;
    } else if (page == UsagePageConsumer && usage != 0) {
        // The unused entries of ConsumerTable are 0; usage 0 must not find them.
        for (std::size_t j = 0; j < ConsumerTable.size(); ++j) {
            if (ConsumerTable[j] == usage) {
                u = static_cast<uint16_t>(0xC0 + j);
                break;
            }
        }
    }
    for (KeySlot slot = 0; slot < KeyTableSize; ++slot) {
        if (KeyTable[slot].usage == u) return CodeFromSlot(slot);
    }
    return 0;
}

KeyCode CodeFromModifierBits(uint8_t bits) {
    for (std::size_t bit = 0; bit < ModifierCodes.size(); ++bit) {
        if (bits & (1u << bit)) return ModifierCodes[bit];
    }
    return 0;
}

uint8_t ModifierBitFromCode(KeyCode code) {
    for (std::size_t bit = 0; bit < ModifierCodes.size(); ++bit) {
        if (ModifierCodes[bit] == code) return static_cast<uint8_t>(1u << bit);
    }
    return 0;
}

KeyCode CodeFromAction(const KeyAction& action) {
    const auto word = static_cast<uint16_t>(action.b1 | action.b2 << 8);
    switch (action.type) {
        case ActionTypeMouse:
            if (action.b1 == 1) {
                if (action.b2 == 1) return 0x171;
                if (action.b2 == 2) return 0x172;
                if (action.b2 == 4) return 0x173;
            } else if (action.b1 == 5) {
                if (action.b2 == 1) return 0x161;
                if (action.b2 == 0xFF) return 0x162;
            }
            return 0;
        case ActionTypeKeyboard:
            if (action.b1 == 2) return CodeFromUsage(UsagePageKeyboard, action.b2);
            return CodeFromModifierBits(action.b2);
        case ActionTypeConsumer:
            return CodeFromUsage(UsagePageConsumer, word);
        case ActionTypeGenericDesktop:
            return CodeFromUsage(UsagePageGenericDesktop, word);
        case ActionTypeGKey:
            // G keys 1..18 across both banks; any other number names no key.
            if (action.b1 == 0xA2 && action.b2 >= 1 && action.b2 <= GKeyCount * GBankCount) {
                return static_cast<KeyCode>(GKeyFirstCode - 1 + action.b2);
            }
            return 0;
        default:
            return 0;
    }
}

KeyCode CodeFromKeyMessage(uint32_t vk, uint32_t lParam) {
    const auto s = static_cast<KeyCode>((lParam >> 16) & 0x1FF);
    // Right Shift arrives as VK_SHIFT, which the table gives to the left Shift.
    if (s == 0x036) return 0x036;
    if (vk == 0xFF) return s;
    const KeyCode v = vk < VkTable.size() ? CodeFromSlot(VkTable[vk]) : 0;
    if ((s & 0xFF) == 0) return v;
    const KeyInfo& key = KeyInfoFromCode(s);
    if (key.vk == vk || key.altVk == vk) return s;
    if (vk < VkTable.size() && VkTable[vk] == (s & 0xFF)) return s;
    return v;
}

}  // namespace keyvane
