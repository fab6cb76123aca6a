#pragma once
// The keyboard's default key action table: 108 three-byte key actions (type, operand, operand), one
// per position of its key matrix, position k at bytes 3k to 3k + 2. The keyboard reports its own copy
// (command 0x0F); until one has been read the device link uses this built-in copy, and the virtual
// keyboard ships it as its factory table.
#include <array>
#include <cstddef>
#include <cstdint>

namespace keyvane {

inline constexpr std::size_t kKeyActionSize = 3;
inline constexpr std::size_t kKeyMatrixPositions = 108;
inline constexpr std::size_t kKeyActionTableSize = kKeyMatrixPositions * kKeyActionSize;  // 324

using KeyActionTable = std::array<std::uint8_t, kKeyActionTableSize>;

// The built-in copy of the default key action table.
const KeyActionTable& BuiltInDefaultKeyActions();

}  // namespace keyvane
