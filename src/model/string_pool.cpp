/*
 * Converts between per-entry string slots and one packed byte area. Packing lays the strings end
 * to end and records each offset in its entry; unpacking follows such an offset back to a slot and
 * charges the scan to a budget shared between calls.
 */
#include "model/string_pool.h"

#include <algorithm>
#include <cstring>

namespace keyvane {

std::vector<uint8_t> PackStrings(ConfigImage& image, const StringPool& pool) {
    std::vector<uint8_t> area(pool.totalBytes, 0);
    uint32_t offset = 0;
    for (int i = 0; i < kEntryCount; ++i) {
        KeyEntry& entry = image.entries[i];
        if (!KindHasString(entry.kind)) continue;
        const StringSlot& slot = pool.slots[i];
        // With "ab" and "c" the lengths are 6 and 4 and totalBytes is 10: the offsets become 0 and
        // 6, and an entry without a string gets 10.
        if (slot.byteLength != 0 && slot.byteLength <= pool.totalBytes - offset) {
            // byteLength counts the NUL, which the zeroed area already holds.
            std::memcpy(area.data() + offset, slot.text.data(), slot.byteLength - 2);
            entry.value = offset;
            offset += slot.byteLength;
        } else {
            entry.value = pool.totalBytes;
        }
    }
    return area;
}

uint32_t UnpackString(StringPool& pool, uint16_t index, const uint8_t* area, uint32_t areaBytes, uint32_t value,
                      uint32_t& budget) {
    StringSlot& slot = pool.slots[index];
    slot = StringSlot{};
    const uint32_t start = value & ~1u;
    if (start >= areaBytes) return 0;
    const uint32_t units = std::min(areaBytes - start, budget) / 2;
    for (uint32_t u = 0; u < units; ++u) {
        char16_t c;
        std::memcpy(&c, area + start + 2 * u, 2);
        // For "c" at offset 6 the NUL is found at u = 1, so budget drops by 4 and 4 is returned;
        // totalBytes is left to the caller.
        if (c != 0) continue;
        budget -= 2 * u + 2;
        slot.text.resize(u);
        if (u != 0) std::memcpy(slot.text.data(), area + start, 2 * size_t{u});
        slot.byteLength = 2 * u + 2;
        return slot.byteLength;
    }
    budget -= 2 * units;
    return 0;  // no terminator inside the area or the budget
}

}  // namespace keyvane
