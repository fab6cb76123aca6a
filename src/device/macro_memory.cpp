/*
 * Converts macros between MacroRecord and the packed bytes of the keyboard's macro memory.
 * Encoding sizes the whole area first and fills it in one pass, noting each record's offset as it
 * gets there. Decoding follows those offsets back and gives up on the whole area at the first
 * record that does not fit. The helpers for 16-bit values check no bounds, so the sizes have to be
 * settled before they are used.
 */
#include "device/macro_memory.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace keyvane {

namespace {

constexpr uint16_t kPressBit = 0x8000;
constexpr uint16_t kDelayMask = 0x0FFF;
// Delays are stored in tens of milliseconds, rounded down: 125 ms becomes 12 and reads back as
// 120. The twelve bits of the mask reach 40950 ms.
constexpr uint32_t kDelayUnitMs = 10;

void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint16_t GetU16(std::span<const uint8_t> in, size_t at) { return static_cast<uint16_t>(in[at] | (in[at + 1] << 8)); }

}  // namespace

KeyAction MacroKeyAction(KeyCode code) {
    const HidUsage u = UsageFromCode(code);
    switch (u.page) {
        case UsagePageKeyboard:
            // Modifiers lie on the keyboard page too, so they are tried first. They go out as a
            // bit behind 0x01, other keys as their usage behind 0x02.
            if (uint8_t bit = ModifierBitFromCode(code)) return {ActionTypeKeyboard, 0x01, bit};
            return {ActionTypeKeyboard, 0x02, static_cast<uint8_t>(u.usage)};
        case UsagePageConsumer:
            // The usage is split low byte first: 0x0183 gives 0x83, 0x01.
            return {ActionTypeConsumer, static_cast<uint8_t>(u.usage), static_cast<uint8_t>(u.usage >> 8)};
        case UsagePageGenericDesktop:
            return {ActionTypeGenericDesktop, static_cast<uint8_t>(u.usage), static_cast<uint8_t>(u.usage >> 8)};
        case UsagePageMouse:
            switch (u.usage) {
                case 0xF1: return {ActionTypeMouse, 0x01, 0x01};
                case 0xF2: return {ActionTypeMouse, 0x01, 0x02};
                case 0xF3: return {ActionTypeMouse, 0x01, 0x04};
                case 0xF4: return {ActionTypeMouse, 0x05, 0x01};
                case 0xF5: return {ActionTypeMouse, 0x05, 0xFF};
                default: return {};
            }
        default:
            return {};
    }
}

std::array<uint8_t, 4> EncodeActionWord(const MacroAction& action) {
    const KeyAction k = MacroKeyAction(action.key);
    // For a press with action type 1 and a delay of 250 ms, 25 is 0x0019, the type adds 0x1000 and
    // the press 0x8000. The word 0x9019 is stored as 0x19, 0x90.
    uint16_t w = static_cast<uint16_t>((action.delay / kDelayUnitMs) & kDelayMask);
    w |= static_cast<uint16_t>((k.type & 0x7) << 12);
    if (action.release == 0) w |= kPressBit;
    return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), k.b1, k.b2};
}

std::vector<uint8_t> EncodeMacroMemory(std::span<const MacroRecord> macros, bool withNames) {
    const MacroBudgetSizes sizes = MacroBudgetOf(macros);
    const uint32_t total = withNames ? sizes.withNames : sizes.withoutNames;
    std::vector<uint8_t> out(total, 0);
    PutU16(out, 0, kMacroMemoryMagic);
    PutU16(out, 2, static_cast<uint16_t>(total));
    PutU16(out, 4, static_cast<uint16_t>(macros.size()));
    PutU16(out, 6, withNames ? 1 : 0);
    // Records start behind the offset table. With two macros the first stands at 16 + 4 = 20; if
    // it has three actions and no name it takes 4 + 12 bytes, so the second stands at 36. The loop
    // must write exactly what MacroBudgetOf counted, since out does not grow.
    size_t at = kMacroMemoryHeaderSize + 2 * macros.size();
    for (size_t i = 0; i < macros.size(); ++i) {
        const MacroRecord& m = macros[i];
        PutU16(out, kMacroMemoryHeaderSize + 2 * i, static_cast<uint16_t>(at));
        const size_t actions = MacroActionCount(m);
        const std::u16string_view name = withNames ? MacroRecordName(m) : std::u16string_view{};
        PutU16(out, at, static_cast<uint16_t>(actions));
        out[at + 2] = m.cycles;
        out[at + 3] = static_cast<uint8_t>(name.size());
        at += 4;
        for (size_t a = 0; a < actions; ++a, at += 4) {
            const auto word = EncodeActionWord(m.actions[a]);
            std::copy(word.begin(), word.end(), out.begin() + static_cast<ptrdiff_t>(at));
        }
        for (char16_t unit : name) {
            PutU16(out, at, static_cast<uint16_t>(unit));
            at += 2;
        }
    }
    return out;
}

std::optional<MacroMemoryHeader> ReadMacroMemoryHeader(std::span<const uint8_t> memory) {
    if (memory.size() < kMacroMemoryHeaderSize) return std::nullopt;
    return MacroMemoryHeader{GetU16(memory, 0), GetU16(memory, 2), GetU16(memory, 4)};
}

std::optional<std::vector<MacroRecord>> DecodeMacroMemory(std::span<const uint8_t> memory,
                                                          std::string_view namePrefix) {
    const auto header = ReadMacroMemoryHeader(memory);
    // The count is limited before it sizes the offset table and the records.
    if (!header || header->count > kMaxMacros) return std::nullopt;
    const size_t n = header->count;
    if (kMacroMemoryHeaderSize + 2 * n > memory.size()) return std::nullopt;

    std::vector<MacroRecord> records(n);
    for (size_t i = 0; i < n; ++i) {
        MacroRecord& r = records[i];
        r = MacroRecord{};
        // Offsets are followed as stored, so the records need not stand in table order. The four
        // leading bytes must fit before the counts in them can be read.
        const size_t at = GetU16(memory, kMacroMemoryHeaderSize + 2 * i);
        if (at + 4 > memory.size()) return std::nullopt;
        const size_t actions = GetU16(memory, at);
        const size_t nameUnits = memory[at + 3];
        // One check covers the actions and the name, so the loops below need none. A record at 20
        // with 3 actions and a name of 5 units needs 20 + 4 + 12 + 10 = 46 bytes. A nameless
        // record has length 0, so the names flag is not needed here.
        if (actions > kMaxMacroActions || at + 4 + 4 * actions + 2 * nameUnits > memory.size())
            return std::nullopt;
        r.cycles = memory[at + 2];
        r.id = static_cast<uint16_t>(i + 1);
        r.actionCount = static_cast<uint16_t>(actions);
        for (size_t a = 0; a < actions; ++a) {
            const size_t w_at = at + 4 + 4 * a;
            const uint16_t w = GetU16(memory, w_at);
            const KeyAction k{static_cast<uint8_t>((w >> 12) & 7), memory[w_at + 2], memory[w_at + 3]};
            r.actions[a].delay = static_cast<uint32_t>(w & kDelayMask) * kDelayUnitMs;
            r.actions[a].key = CodeFromAction(k);
            r.actions[a].release = (w & kPressBit) ? 0 : 1;
        }
        std::u16string name;
        const size_t nameAt = at + 4 + 4 * actions;
        for (size_t u = 0; u < nameUnits; ++u) name.push_back(static_cast<char16_t>(GetU16(memory, nameAt + 2 * u)));
        // The stored name ends at its first NUL: a name of NULs is no name.
        if (auto nul = name.find(u'\0'); nul != std::u16string::npos) name.resize(nul);
        // Tested after the cut at the NUL, so an absent name and one of NULs both get the
        // fallback: with the prefix M the third macro becomes M3.
        if (name.empty()) name = Utf8ToUtf16(std::string(namePrefix) + std::to_string(i + 1));
        SetMacroRecordName(r, name);
    }
    return records;
}

}  // namespace keyvane
