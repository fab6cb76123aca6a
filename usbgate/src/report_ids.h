#pragma once
// Report ids on a hidraw interface. The command report's byte 0 is its report id, 0x04. Whether
// the interface numbers its reports is declared by its HID report descriptor: with report ids,
// the 64 bytes go to hidraw as they are; without, hidraw wants a 0 in front and hands back reads
// without an id byte. Pure functions; the backend reads the descriptor from sysfs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "usbgate/usbgate.h"

namespace usbgate {

inline constexpr uint8_t kCommandReportId = 0x04;
// The kernel's bound on a report descriptor's size.
inline constexpr size_t kMaxReportDescriptorSize = 4096;

// Whether the descriptor declares a report id (a Report ID global item) anywhere. Nothing when
// the descriptor is malformed (an item runs past its end) or empty.
std::optional<bool> DescriptorHasReportIds(std::span<const uint8_t> descriptor);

// The sysfs report descriptor of a hidraw node ("/dev/hidrawN"); nothing when it cannot be read.
std::optional<bool> HidrawNodeHasReportIds(const std::filesystem::path& node);

// The bytes hid_write gets for a command report of up to 64 bytes (zero-padded to 64): the
// report as it is with report ids, a 0 in front without. Returns the length used in out.
size_t CommandReportForWrite(std::span<const uint8_t> report, bool reportIds,
                             std::array<uint8_t, USBGATE_REPORT_SIZE + 1>& out);

// A report read from the command interface in the 64-byte layout whose byte 0 is 0x04: without
// report ids a read shorter than 64 bytes lacks the id byte, which is put back; a longer read is
// cut to 64 bytes. Returns the length used in out.
size_t NormaliseCommandRead(std::span<const uint8_t> read, bool reportIds,
                            std::array<uint8_t, USBGATE_REPORT_SIZE>& out);

}  // namespace usbgate
