#pragma once
// How lighting changes reach the keyboard: a session opened, the writes, the session closed. The
// opening and the writes go out as one series of exchanges (each sent as soon as the one before
// is answered), since a slider drag or a key click waits for all of them.
#include <cstdint>
#include <span>

namespace keyvane {

// One write of at most 56 bytes: a lighting-record piece in parameter memory, or a mask piece in
// colour memory.
struct LightingWrite {
    std::uint8_t command;
    int address;
    std::span<const std::uint8_t> bytes;
};
LightingWrite ParameterWrite(std::span<const std::uint8_t> bytes, int address);
// At profile × 170 + offset of the colour memory.
LightingWrite KeyColourWrite(std::span<const std::uint8_t> bytes, int offset, int profile);

// OpenSession, the writes in order, CloseSession (after its pause). Returns 1 when every command
// succeeded; otherwise the result of the first that failed (the session is still closed once it
// was opened). A write the packet cannot carry gives 0 and nothing is sent.
int WriteInSession(std::span<const LightingWrite> writes);

}  // namespace keyvane
