#pragma once
// The state file of a virtual keyboard: its memory between runs, as a JSON object whose members are
// strings of two-digit hexadecimal bytes:
//   deviceInfo (48 bytes), parameters (256), colours (512), keyActions (array of three 324-byte
//   strings, profiles 0 to 2), defaultKeyActions (324), macroMemory (deviceInfo byte 11 × 128),
//   status (2).
// The reader accepts exactly this shape and nothing else, so that a damaged file is reported
// instead of being replaced.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "firmware/memory.h"

namespace keyvane::vkbd {

std::string EncodeState(const Memory& memory);

// The memory a state text describes; nothing, with the reason in error, when it is malformed.
std::optional<Memory> DecodeState(std::string_view text, std::string& error);

enum class StateLoad { kLoaded, kMissing, kInvalid };

// Reads a state file into memory. kMissing when the file does not exist; kInvalid, with the reason
// in error, when it cannot be read or is malformed (memory is then untouched).
StateLoad LoadStateFile(const std::filesystem::path& file, Memory& memory, std::string& error);

// Whether a save waits for the file to reach the disk. Readers see the same file either way; only
// a crash of the whole system tells the two apart.
enum class StateFlush { kToPageCache, kToDisk };

// Writes the state file atomically: a temporary file beside it, renamed over it, so that a reader
// always finds either the previous whole file or the new whole file. With kToDisk the temporary
// file is flushed to the disk before the rename.
bool SaveStateFile(const std::filesystem::path& file, const Memory& memory, StateFlush flush,
                   std::string& error);

}  // namespace keyvane::vkbd
