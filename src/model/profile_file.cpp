/*
 * Packs a working configuration into the bytes of one profile file and unpacks such bytes again.
 * Encoding stores string offsets in the entries and refreshes the header before it copies the
 * image, so the three parts agree. Decoding does not call CheckProfileHeader: it takes what the
 * bytes hold, bounds the counts by their length and reports through its result whether something
 * was missing. A caller that wants a damaged file refused runs the check first.
 */
#include "model/profile_file.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace keyvane {

ProfileHeaderCheck CheckProfileHeader(std::string_view header, uint64_t fileLength) {
    if (fileLength < kImageBytes || header.size() < offsetof(ImageHeader, deviceBlock))
        return ProfileHeaderCheck::TooShort;
    ImageHeader h{};
    std::memcpy(&h, header.data(), offsetof(ImageHeader, deviceBlock));
    // The counts must also explain fileSize: one macro and no strings give 32832 + 16512 = 49344,
    // and another stated size is refused.
    const bool fieldsHold = h.magic == kImageMagic && h.headerLength == kImageHeaderLength &&
                            h.version == kImageVersion && h.subVersion == kImageSubVersion &&
                            h.fileSize >= kImageBytes && h.entryCount == kEntryCount &&
                            h.macroCount <= kMaxMacros && h.stringBytes <= kMaxStringAreaBytes &&
                            h.flag <= 1 &&
                            h.fileSize == ProfileFileLength(h.macroCount, h.stringBytes) &&
                            h.checksum == HeaderChecksum(h);
    if (!fieldsHold) return ProfileHeaderCheck::BadHeader;
    // Loading reads fileSize bytes; a file cut short is refused here rather than half loaded.
    if (fileLength < h.fileSize) return ProfileHeaderCheck::Truncated;
    return ProfileHeaderCheck::Valid;
}

bool EncodeProfileFile(WorkingConfig& config, std::string& out) {
    if (!config.image || config.macros.records.size() > kMaxMacros || config.pool.totalBytes > kMaxStringAreaBytes)
        return false;
    ConfigImage& image = *config.image;
    const size_t start = out.size();
    try {
        // PackStrings writes offsets into the entries, so it has to run before the image is
        // appended. A later failure restores out but leaves the new offsets in config.
        std::vector<uint8_t> area = PackStrings(image, config.pool);
        RefreshHeader(image, config.macros.macroCount(), config.pool.totalBytes);
        const size_t macroBytes = config.macros.records.size() * sizeof(MacroRecord);
        out.reserve(start + sizeof image + macroBytes + area.size());
        out.append(reinterpret_cast<const char*>(&image), sizeof image);
        out.append(reinterpret_cast<const char*>(config.macros.records.data()), macroBytes);
        out.append(reinterpret_cast<const char*>(area.data()), area.size());
    } catch (const std::bad_alloc&) {
        out.resize(start);
        return false;
    }
    return true;
}

int DecodeProfileFile(std::string_view bytes, WorkingConfig& config) {
    if (bytes.size() < kImageBytes) return 0;
    try {
        auto image = std::make_unique<ConfigImage>();
        std::memcpy(image.get(), bytes.data(), sizeof(ConfigImage));
        const uint64_t declaredMacros = image->header.macroCount;
        const uint64_t declaredStrings = image->header.stringBytes;
        config.image = std::move(image);

        const uint64_t macroRoom = (bytes.size() - kImageBytes) / sizeof(MacroRecord);
        // A 60000-byte file has room for (60000 - 32832) / 16512 = 1 whole record, so a header
        // stating 3 macros yields 1.
        const size_t macroCount = static_cast<size_t>(std::min<uint64_t>({declaredMacros, kMaxMacros, macroRoom}));
        config.macros.records.resize(macroCount);
        if (macroCount != 0)
            std::memcpy(config.macros.records.data(), bytes.data() + kImageBytes, macroCount * sizeof(MacroRecord));

        // The area is located by the declared count, not the reduced one, because the header
        // places it behind that many records. With records missing it starts past the end and
        // counts as absent.
        const uint64_t areaStart = kImageBytes + declaredMacros * sizeof(MacroRecord);
        const uint64_t areaPresent = bytes.size() > areaStart ? bytes.size() - areaStart : 0;
        const auto areaBytes = static_cast<uint32_t>(std::min(declaredStrings, areaPresent));
        const auto* area = reinterpret_cast<const uint8_t*>(bytes.data()) + (areaBytes ? areaStart : 0);

        for (StringSlot& slot : config.pool.slots) slot = StringSlot{};
        config.pool.totalBytes = 0;
        uint32_t budget = areaBytes;
        for (uint16_t i = 0; i < kEntryCount; ++i) {
            const KeyEntry& entry = config.image->entries[i];
            if (KindHasString(entry.kind))
                config.pool.totalBytes += UnpackString(config.pool, i, area, areaBytes, entry.value, budget);
        }
        const bool complete = declaredMacros <= kMaxMacros && areaStart + declaredStrings <= bytes.size();
        return complete ? 1 : 0;
    } catch (const std::bad_alloc&) {
        // Memory can run out after the image was installed, so config may be partly filled here.
        return 0;
    }
}

}  // namespace keyvane
