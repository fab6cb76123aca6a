/*
 * Lays out the configuration image in storage the caller owns. BuildDefaultImage clears everything
 * first, then has RefreshHeader write the checksummed part of the header before it adds the device
 * block and block 0's identifiers. InitProfileBlock resets a single block and leaves the header
 * alone.
 */
#include "model/config_image.h"

#include <cstring>

namespace keyvane {

uint16_t EntryIndex(int profile, int slot) { return static_cast<uint16_t>(profile * kSlotsPerBlock + slot); }

uint16_t GIdentifier(int g) {
    return g < kGKeysPerBank ? static_cast<uint16_t>(0x0301 + g)
                             : static_cast<uint16_t>(0x1301 + (g - kGKeysPerBank));
}

uint8_t HeaderChecksum(const ImageHeader& header) {
    unsigned char bytes[sizeof(ImageHeader)];
    std::memcpy(bytes, &header, sizeof bytes);
    unsigned sum = 0;
    for (size_t i = 0; i < offsetof(ImageHeader, checksum); ++i) sum += bytes[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

uint64_t ProfileFileLength(uint64_t macroCount, uint64_t stringBytes) {
    return kImageBytes + macroCount * 16512u + stringBytes;
}

void RefreshHeader(ConfigImage& image, uint16_t macroCount, uint32_t stringBytes) {
    ImageHeader& h = image.header;
    h.magic = kImageMagic;
    h.headerLength = kImageHeaderLength;
    h.version = kImageVersion;
    h.subVersion = kImageSubVersion;
    h.macroCount = macroCount;
    h.fileSize = static_cast<uint32_t>(ProfileFileLength(macroCount, stringBytes));
    h.entryCount = kEntryCount;
    h.stringBytes = stringBytes;
    h.reserved1 = 0;
    h.reserved2 = 0;
    h.reserved3 = 0;
    h.flag = 0;
    // Comes last because the sum covers every field set above; changing one of them later needs a
    // new checksum.
    h.checksum = HeaderChecksum(h);
}

void InitProfileBlock(ConfigImage& image, int block) {
    KeyEntry* first = &image.entries[EntryIndex(block, 0)];
    std::memset(first, 0, sizeof(KeyEntry) * kSlotsPerBlock);
    // Bank B follows bank A directly, so one run reaches both: g 9 lands in slot 265 with 0x1301.
    for (int g = 0; g < kGSlotCount; ++g) first[kGSlotBankA + g].aux = GIdentifier(g);
}

void BuildDefaultImage(ConfigImage& image) {
    std::memset(&image, 0, sizeof image);
    RefreshHeader(image, 0, 0);
    // These bytes lie outside the checksum, so filling them after RefreshHeader leaves it valid.
    std::memcpy(image.header.deviceBlock, kDefaultDeviceBlock, sizeof kDefaultDeviceBlock);
    for (int g = 0; g < kGSlotCount; ++g) image.entries[kGSlotBankA + g].aux = GIdentifier(g);
}

}  // namespace keyvane
