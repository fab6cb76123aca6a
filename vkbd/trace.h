#pragma once
// The trace of every report: one line each, "> " for a report to the keyboard and "< " for one from
// it, the interface (CTRL, CONS or STAT), then the bytes in upper-case hexadecimal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace keyvane::vkbd {

enum class Direction { kToKeyboard, kFromKeyboard };

std::string FormatTraceLine(Direction direction, const char* interfaceName, const std::uint8_t* bytes,
                            std::size_t n);

class Trace {
  public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Starts a new trace file; false, with the reason in error, when it cannot be created.
    bool Open(const std::filesystem::path& file, std::string& error);
    // Writes and flushes one line; does nothing when no file is open.
    void Write(Direction direction, const char* interfaceName, const std::uint8_t* bytes, std::size_t n);

  private:
    std::FILE* file_ = nullptr;
};

}  // namespace keyvane::vkbd
