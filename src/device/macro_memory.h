#pragma once
// The keyboard's macro memory: one packed area for all profiles, little-endian throughout.
//   0   u16 magic 0x55AA        2  u16 total length, header included
//   4   u16 macro count n       6  u16 names flag (1 names included)
//   8   8 reserved bytes        16 n x u16 offset of each record from the start
//   then the records back to back, in table order:
//       u16 action count a, u8 cycles, u8 name length L (UTF-16 units, 0 without names),
//       a action words of 4 bytes, then with names the L units of the name.
// Action word: u16 w (bits 0-11 delay / 10 ms, bits 12-14 action type, bit 15 press), then the
// two operand bytes of the action's KeyAction.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/key_conversions.h"
#include "model/macro_records.h"

namespace keyvane {

inline constexpr uint16_t kMacroMemoryMagic = 0x55AA;
inline constexpr size_t kMacroMemoryHeaderSize = 16;

// The three-byte action a key code stands for in a macro (type 0 when it stands for none).
KeyAction MacroKeyAction(KeyCode code);
// The four bytes of one macro action.
std::array<uint8_t, 4> EncodeActionWord(const MacroAction& action);

// The macro memory of macros, with or without their names. Its length is the matching size of
// MacroBudgetOf.
std::vector<uint8_t> EncodeMacroMemory(std::span<const MacroRecord> macros, bool withNames);

// What the header of a macro memory says.
struct MacroMemoryHeader {
    uint16_t magic;
    uint16_t totalLength;
    uint16_t count;
};
// Reads the header; nothing when fewer than 16 bytes are given.
std::optional<MacroMemoryHeader> ReadMacroMemoryHeader(std::span<const uint8_t> memory);

// Turns a macro memory read from the keyboard into MacroRecords (ids 1, 2, ... in order, cycles
// from the keyboard, play once, the name or namePrefix followed by the macro's number). The
// keyboard's bytes are outside input: every offset and length is checked against memory, the
// count must not exceed 100 and an action count not 2000. Nothing, when any check fails.
std::optional<std::vector<MacroRecord>> DecodeMacroMemory(std::span<const uint8_t> memory,
                                                          std::string_view namePrefix);

}  // namespace keyvane
