/*
 * Finds out whether a device's reports carry id bytes and converts between the library's fixed
 * report layout, whose first byte is the id, and what such a device sends or takes. The answer
 * comes from walking the items of the HID report descriptor, and it is empty when the descriptor
 * cannot be read or is malformed.
 */
#include "report_ids.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace usbgate {

namespace {

// Item prefixes: bits 0-1 the data size (3 means 4 bytes), bits 2-3 the type, bits 4-7 the tag.
constexpr uint8_t kLongItem = 0xFE;
constexpr uint8_t kTypeGlobal = 1;
constexpr uint8_t kTagReportId = 0x8;

}  // namespace

std::optional<bool> DescriptorHasReportIds(std::span<const uint8_t> descriptor) {
    if (descriptor.empty()) return std::nullopt;
    bool reportIds = false;
    size_t at = 0;
    while (at < descriptor.size()) {
        const uint8_t prefix = descriptor[at];
        size_t itemSize;
        if (prefix == kLongItem) {
            // Long item: prefix, data size, tag, then the data.
            if (descriptor.size() - at < 3) return std::nullopt;
            itemSize = 3 + size_t{descriptor[at + 1]};
        } else {
            const size_t dataSize = (prefix & 3) == 3 ? 4 : (prefix & 3);
            itemSize = 1 + dataSize;
            // For the bytes 0x85 0x01 the size is 1, the type 1 and the tag 8, so ids are in use
            // and the walk moves on by 2.
            if (((prefix >> 2) & 3) == kTypeGlobal && (prefix >> 4) == kTagReportId) reportIds = true;
        }
        // An item running past the end makes the whole descriptor invalid, even if an id was
        // already found.
        if (itemSize > descriptor.size() - at) return std::nullopt;
        at += itemSize;
    }
    return reportIds;
}

std::optional<bool> HidrawNodeHasReportIds(const std::filesystem::path& node) {
    // /dev/hidraw3 leads to /sys/class/hidraw/hidraw3/device/report_descriptor.
    const std::filesystem::path file =
        std::filesystem::path("/sys/class/hidraw") / node.filename() / "device" / "report_descriptor";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::array<uint8_t, kMaxReportDescriptorSize> buffer;
    size_t length = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data() + length, buffer.size() - length);
        // An error ends the loop like the end of the file; with nothing read, the parser returns
        // no answer.
        if (n <= 0) break;
        length += static_cast<size_t>(n);
        if (length == buffer.size()) break;
    }
    ::close(fd);
    return DescriptorHasReportIds({buffer.data(), length});
}

size_t CommandReportForWrite(std::span<const uint8_t> report, bool reportIds,
                             std::array<uint8_t, USBGATE_REPORT_SIZE + 1>& out) {
    out.fill(0);
    // Without ids the report moves up behind a 0 byte and 65 bytes are to be written; with ids it
    // is 64. Short reports are padded with zeros.
    const size_t offset = reportIds ? 0 : 1;
    std::copy_n(report.begin(), std::min<size_t>(report.size(), USBGATE_REPORT_SIZE), out.begin() + offset);
    return USBGATE_REPORT_SIZE + offset;
}

size_t NormaliseCommandRead(std::span<const uint8_t> read, bool reportIds,
                            std::array<uint8_t, USBGATE_REPORT_SIZE>& out) {
    out.fill(0);
    // Without report ids a device may still send the whole layout as 64 data bytes; only a
    // shorter read lacks the id byte.
    const size_t offset = reportIds || read.size() >= USBGATE_REPORT_SIZE ? 0 : 1;
    const size_t n = std::min<size_t>(read.size(), USBGATE_REPORT_SIZE - offset);
    std::copy_n(read.begin(), n, out.begin() + offset);
    if (offset) out[0] = kCommandReportId;
    return n + offset;
}

}  // namespace usbgate
