/*
 * Reads and patches byte tables that are kept as hexadecimal text inside a JSON dump, and picks
 * single three-byte actions out of the decoded tables. Reading and writing find the text through
 * the same search, so the same member and index mean the same place for both. Patching overwrites
 * digits in place and never changes the length of the text.
 */
#include "keyboard_memory.h"

#include <cctype>
#include <optional>
#include <utility>

namespace keyvane::test {

namespace {

// All or nothing: 1AFF gives 0x1A, 0xFF, while an odd length or one bad digit gives an empty
// vector.
std::vector<uint8_t> HexBytes(const std::string& hex) {
    std::vector<uint8_t> bytes;
    if (hex.size() % 2 != 0) return {};
    for (size_t i = 0; i < hex.size(); i += 2) {
        // Checked first because std::stoi would take 1G as 1 and throw on text with no digit at
        // all.
        if (!std::isxdigit(static_cast<unsigned char>(hex[i])) || !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
            return {};
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Where the hexadecimal text of a member (or of the index-th string of an array member) lies.
std::optional<std::pair<size_t, size_t>> HexSpan(const std::string& json, const std::string& member, int index) {
    size_t at = json.find("\"" + member + "\"");
    if (at == std::string::npos) return std::nullopt;
    at = json.find(':', at);
    // Each round passes one quoted string. With index 1 on ["AA","BB"] the first round skips AA
    // and the second returns the span of BB; a negative index takes the first string.
    for (int skip = index < 0 ? 0 : index; at != std::string::npos; --skip) {
        const size_t open = json.find('"', at + 1);
        if (open == std::string::npos) return std::nullopt;
        const size_t close = json.find('"', open + 1);
        if (close == std::string::npos) return std::nullopt;
        if (skip == 0) return std::pair{open + 1, close - open - 1};
        at = close;
    }
    return std::nullopt;
}

}  // namespace

std::vector<uint8_t> DumpBytes(const std::string& json, const std::string& member, int index) {
    const auto span = HexSpan(json, member, index);
    return span ? HexBytes(json.substr(span->first, span->second)) : std::vector<uint8_t>{};
}

bool SetDumpBytes(std::string& json, const std::string& member, int index, size_t offset,
                  const std::vector<uint8_t>& bytes) {
    const auto span = HexSpan(json, member, index);
    // Counted in digits, two per byte: two bytes at offset 3 need ten digits. The test comes
    // before any write, so a refused patch leaves the dump as it was.
    if (!span || (offset + bytes.size()) * 2 > span->second) return false;
    static const char digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < bytes.size(); ++i) {
        // High half first: 0x5A at offset 3 puts 5 at digit 6 and A at digit 7.
        json[span->first + (offset + i) * 2] = digits[bytes[i] >> 4];
        json[span->first + (offset + i) * 2 + 1] = digits[bytes[i] & 15];
    }
    return true;
}

// Entry k starts at byte k * 3, so k = 5 reads bytes 15 to 17. A position past the end of the
// table gives three 0xEE bytes, while a profile without a table makes at() throw.
std::array<uint8_t, 3> KeyboardMemory::action(int profile, int k) const {
    const std::vector<uint8_t>& table = keyActions.at(static_cast<size_t>(profile));
    const size_t at = static_cast<size_t>(k) * 3;
    if (at + 3 > table.size()) return {0xEE, 0xEE, 0xEE};
    return {table[at], table[at + 1], table[at + 2]};
}

}  // namespace keyvane::test
