#pragma once
// A profile file as a JSON document and back, byte for byte. The document names every field of
// the file: the header's fields, each entry that is not all zero (block, slot, kind, aux, value,
// colour flag, reserved word, with the key's name, the readable action and the entry's string
// as reading aids), each macro (id, name, loop count, mode and reserved fields, its actions) and
// the strings of launch-program and text-block entries. Where the readable form cannot give the
// same bytes back (a string area not packed as the program packs it, a macro record with bytes
// its fields do not describe, bytes after the file's stated length) the document carries those
// bytes in hexadecimal as well, so that the round trip stays exact.
//
// Reading the document back, the numbers decide; the names are aids, used only where a number
// is left out ("key" for "slot", "action" for "kind" and "value", "keyName" for "code"). Header
// fields that follow from the content (lengths, counts, checksum) are computed again.
#include <cstddef>
#include <string>
#include <string_view>

namespace keyvane {

// The document of a profile file's bytes; the bytes must be a valid profile file.
std::string ProfileFileToJson(std::string_view fileBytes);

struct ProfileFromJson {
    bool ok = false;
    std::string bytes;  // the profile file, when ok
    std::string error;  // where and what, e.g. "$.entries[3].kind: expected an integer 0..65535"
};

// Bounds of a profile document: a valid one stays well inside them.
inline constexpr std::size_t kMaxProfileJsonBytes = std::size_t{128} << 20;
inline constexpr std::size_t kMaxProfileJsonValues = 1'500'000;
inline constexpr std::size_t kMaxProfileJsonDepth = 16;

// A document larger than those bounds, or with a key repeated in an object, is refused with the
// place; so is one that memory cannot hold. Quoted tokens in the error are cut short.
ProfileFromJson ProfileFileFromJson(std::string_view document);

}  // namespace keyvane
