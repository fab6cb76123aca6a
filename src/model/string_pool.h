#pragma once
// The strings of launch-program and text-block entries: one slot per entry index while the
// image is in memory, packed into one area of NUL-terminated UTF-16LE strings in files and in
// the upload snapshot. Strings stay UTF-16 here so that a file round-trips byte for byte; the
// screens convert at their edge.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/config_image.h"

namespace keyvane {

struct StringSlot {
    std::u16string text;      // without its NUL
    uint32_t byteLength = 0;  // 2 * characters + 2; 0 for an empty slot
};

struct StringPool {
    std::array<StringSlot, kEntryCount> slots;  // slot i belongs to entry i
    uint32_t totalBytes = 0;                    // sum of all byteLengths
};

// Packs the strings of the entries of kind 3 or 6 in ascending entry order into an area of
// pool.totalBytes bytes (uncovered bytes zero) and stores each string's offset in its entry's
// value. An entry of kind 3 or 6 that gets no string is given the offset just past the area, so
// that loading the file leaves its slot empty instead of lending it another entry's string.
std::vector<uint8_t> PackStrings(ConfigImage& image, const StringPool& pool);

// Gives slot index the string read at offset (value AND NOT 1) of a packed area. The slot stays
// empty when that offset lies outside the area or no NUL ends the string inside it. budget is
// the number of area bytes the searches of one area may still look at; each search stops there
// and lowers it by what it looked at. Started at the area's size, it bounds both the time and
// what the whole area unpacks to by the area's size, however its entries overlap. Returns the
// slot's byteLength (0 when empty).
uint32_t UnpackString(StringPool& pool, uint16_t index, const uint8_t* area, uint32_t areaBytes, uint32_t value,
                      uint32_t& budget);

}  // namespace keyvane
