#pragma once
// The profile file: the one container of the profile cache and of ".fwc" backups.
//   0                       the ConfigImage (32832 bytes)
//   32832                   macroCount MacroRecords in table order
//   32832 + n * 16512       the packed string area, stringBytes long
// Its length is the header's fileSize. These functions only encode and decode bytes; reading
// and writing files is in profile_store.h.
#include <string>
#include <string_view>

#include "model/working_config.h"

namespace keyvane {

// The string area holds program paths and text blocks; 16 MiB is far beyond any real set of
// them and keeps what a file may unpack to, and so the largest profile file, bounded.
inline constexpr uint32_t kMaxStringAreaBytes = 16u << 20;
inline constexpr uint64_t kMaxProfileFileBytes = kImageBytes + uint64_t{kMaxMacros} * kMacroRecordBytes + kMaxStringAreaBytes;

// Why a header was refused (nothing when it passes).
enum class ProfileHeaderCheck {
    Valid,
    TooShort,    // fewer than 32832 bytes
    BadHeader,   // a field or the checksum does not hold
    Truncated,   // the bytes end before the fileSize the header states
};

// The checks of a profile file's header against its length: magic, header length, version,
// sub-version, fileSize of at least 32832, 2048 entries, at most 100 macros, a string area of at
// most kMaxStringAreaBytes, flag 0 or 1, fileSize equal to the length the counts give, checksum,
// and a file at least fileSize long.
// header holds at least the first 32 bytes of the file (when fileLength allows).
ProfileHeaderCheck CheckProfileHeader(std::string_view header, uint64_t fileLength);

// Appends the profile file of config to out: refreshes the header (macro count, totalBytes),
// packs the strings (their offsets go into config's entries), then image, macros and area.
// False, out unchanged, when config has no image, its strings exceed kMaxStringAreaBytes or
// memory is short.
bool EncodeProfileFile(WorkingConfig& config, std::string& out);

// Loads a profile file's bytes into config, which the caller has emptied. Every length and
// offset is checked against the bytes:
//  - fewer than 32832 bytes: 0, config untouched;
//  - otherwise the image is installed; the macros are the whole records present, at most 100;
//    the string area is what is present of it; a kind-3 or kind-6 entry whose string does not
//    lie wholly inside the area keeps an empty slot. The strings together never take more bytes
//    than the area has: entries that point into text already taken (overlapping strings) get
//    their string only while the total still fits, so one long string shared by every entry
//    cannot multiply the file's size.
// 1 when the bytes held everything the header promised, 0 otherwise (or when memory is short).
int DecodeProfileFile(std::string_view bytes, WorkingConfig& config);

}  // namespace keyvane
