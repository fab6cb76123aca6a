/*
 * Formats reports as text lines and writes them to an optional trace file, whose handle Trace
 * keeps until its destructor.
 */
#include "trace.h"

#include <cerrno>
#include <cstring>

namespace keyvane::vkbd {

std::string FormatTraceLine(Direction direction, const char* interfaceName, const std::uint8_t* bytes,
                            std::size_t n) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line = direction == Direction::kToKeyboard ? "> " : "< ";
    line += interfaceName;
    for (std::size_t i = 0; i < n; ++i) {
        // The space precedes each byte, so bytes 05 A0 sent on CTRL give "> CTRL 05 A0" with no
        // trailing blank.
        line += ' ';
        line += kHex[bytes[i] >> 4];
        line += kHex[bytes[i] & 0x0F];
    }
    line += '\n';
    return line;
}

Trace::~Trace() {
    if (file_) std::fclose(file_);
}

bool Trace::Open(const std::filesystem::path& file, std::string& error) {
    // "w" empties an existing file; "e" closes the descriptor on exec.
    file_ = std::fopen(file.c_str(), "we");
    if (!file_) {
        error = file.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void Trace::Write(Direction direction, const char* interfaceName, const std::uint8_t* bytes, std::size_t n) {
    if (!file_) return;
    const std::string line = FormatTraceLine(direction, interfaceName, bytes, n);
    std::fwrite(line.data(), 1, line.size(), file_);
    // Without this, lines would wait in the stdio buffer and be lost in a crash.
    std::fflush(file_);
}

}  // namespace keyvane::vkbd
