#pragma once
// The configuration image: every key and G-key assignment of the keyboard's profile blocks in
// one flat little-endian record. The same bytes head every profile file and backup, so every
// field here, reserved ones included, is part of an on-disk format; the structs are the file's
// layout and are copied to and from files unchanged.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace keyvane {

static_assert(std::endian::native == std::endian::little,
              "the image, macro records and profile files are little-endian and used unchanged in memory");

inline constexpr uint16_t kImageMagic = 0x4446;
inline constexpr uint16_t kImageHeaderLength = 32;  // the part the checksum covers
inline constexpr uint16_t kImageVersion = 3;
inline constexpr uint16_t kImageSubVersion = 1;

inline constexpr int kProfileBlocks = 4;
inline constexpr int kSlotsPerBlock = 512;
inline constexpr int kEntryCount = kProfileBlocks * kSlotsPerBlock;  // 2048
// Slots 256..264 are G1..G9 of G bank A, 265..273 G1..G9 of bank B; 274..511 stay zero.
inline constexpr int kGSlotBankA = 256;
inline constexpr int kGSlotBankB = 265;
inline constexpr int kGKeysPerBank = 9;
inline constexpr int kGSlotCount = 2 * kGKeysPerBank;

enum KeyKind : uint16_t {
    KindDefault = 0,
    KindDisabled = 1,
    KindKey = 2,
    KindLaunchProgram = 3,  // value: in files, offset of the program path in the string area
    KindPlayMacro = 4,      // value: macro id
    KindStopMacro = 5,
    KindTextBlock = 6,  // value: in files, offset of the text in the string area
    KindMultimedia = 7,  // value: index into the multimedia key list
    KindFunction = 8,    // value: keyboard function number 0..10
};

// Entries of these kinds carry a string of the string pool.
constexpr bool KindHasString(uint16_t kind) { return kind == KindLaunchProgram || kind == KindTextBlock; }

struct KeyEntry {
    uint16_t kind;
    uint16_t aux;         // G keys: G identifier; play-macro entries: the loop count
    uint32_t value;       // meaning by kind
    uint32_t colourFlag;  // colour-selection flag of the key button at this position
    uint32_t reserved;
};
static_assert(sizeof(KeyEntry) == 16);

struct ImageHeader {
    uint16_t magic;
    uint16_t headerLength;
    uint16_t version;
    uint16_t subVersion;
    uint32_t fileSize;  // length of the whole profile file this image heads
    uint16_t entryCount;
    uint16_t macroCount;
    uint32_t stringBytes;  // length of the packed string area at the end of the file
    uint32_t reserved1;
    uint32_t reserved2;
    uint16_t reserved3;
    uint8_t flag;      // written 0; files with 0 or 1 are accepted
    uint8_t checksum;  // sum of bytes 0..30, modulo 256
    uint32_t deviceBlock[8];  // carried unchanged from the loaded image; nothing interprets it
};
static_assert(sizeof(ImageHeader) == 64);
static_assert(offsetof(ImageHeader, fileSize) == 8 && offsetof(ImageHeader, stringBytes) == 16 &&
              offsetof(ImageHeader, flag) == 30 && offsetof(ImageHeader, checksum) == 31 &&
              offsetof(ImageHeader, deviceBlock) == 32);

struct ConfigImage {
    ImageHeader header;
    KeyEntry entries[kEntryCount];  // block b holds entries b * 512 .. b * 512 + 511
};
static_assert(sizeof(ConfigImage) == 32832);

inline constexpr uint32_t kImageBytes = sizeof(ConfigImage);

// The deviceBlock of a freshly made image; the fifth word is the keyboard's USB ids.
inline constexpr uint32_t kDefaultDeviceBlock[8] = {0x0020484B, 0x00008020, 0x02000004, 0,
                                                    0x766C0C45, 0x000E1C4F, 0,          0};

// profile * 512 + slot.
uint16_t EntryIndex(int profile, int slot);

// The G identifier a freshly initialised block gives G slot g (0..17): 0x0301.. for bank A,
// 0x1301.. for bank B.
uint16_t GIdentifier(int g);

// Sum of header bytes 0..30, modulo 256.
uint8_t HeaderChecksum(const ImageHeader& header);

// The file length a header with these counts stands for (may exceed 32 bits).
uint64_t ProfileFileLength(uint64_t macroCount, uint64_t stringBytes);

// Rewrites header bytes 0..31: constants, counts, fileSize, reserved fields and flag zero,
// then the checksum. The device block and the entries are left alone.
void RefreshHeader(ConfigImage& image, uint16_t macroCount, uint32_t stringBytes);

// Zeroes the 512 entries of block and gives its G-key entries their G identifiers.
void InitProfileBlock(ConfigImage& image, int block);

// A default image: fresh header, default device block, all entries zero except the G-key
// entries of block 0, which carry their G identifiers.
void BuildDefaultImage(ConfigImage& image);

}  // namespace keyvane
