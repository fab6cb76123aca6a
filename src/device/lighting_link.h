#pragma once
// How lighting changes reach the keyboard: a session opened, the writes, the session closed. The
// opening and the writes go out as one series of exchanges (each sent as soon as the one before
// is answered), since a slider drag or a key click waits for all of them. Reading a profile's
// lighting goes the same way, as a profile switch waits for it.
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

// OpenSession, the writes in order, CloseSession (after its pause), then each write read back.
// Returns 1 when every command succeeded and the keyboard holds what was written; ResultNotKept
// when it reads back something else; otherwise the result of the first command that failed (the
// session is still closed once it was opened). A write the packet cannot carry gives 0 and
// nothing is sent. Shows nothing, as it holds the keyboard lock: the caller tells the user
// (ShowLightingMessages, device/kept_messages.h).
int WriteInSession(std::span<const LightingWrite> writes);

// One read of at most 56 bytes, its answer's data copied to the front of into; result is set by
// OpenSessionAndRead (1 when read).
struct LightingRead {
    std::uint8_t command;
    int address;
    int length;
    std::span<std::uint8_t> into;
    int result = 0;
};
LightingRead ParameterRead(std::span<std::uint8_t> into, int length, int address);
// At profile × 170 + offset of the colour memory.
LightingRead KeyColourRead(std::span<std::uint8_t> into, int length, int offset, int profile);

// OpenSession, then the reads in order; the session is left open for the caller to close.
// Returns OpenSession's result and sets each read's. A read the keyboard refuses does not stop
// the ones after it; a keyboard that goes away or stops answering does, and they keep its
// result. A read the packet cannot carry gives 0 and is not sent.
int OpenSessionAndRead(std::span<LightingRead> reads);

}  // namespace keyvane
