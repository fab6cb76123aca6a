/*
 * Turns a Memory into JSON text of hex strings and back, and loads or saves that text as a file.
 * Decoding runs in stages: Reader splits the text into named values, DecodeState refuses unknown
 * names, and DecodeHex fills each array at its exact size. The device information has to be
 * decoded before the macro memory, whose length it sets. The first problem stops the work, and its
 * description travels up through the error string. The caller's memory is replaced only once the
 * whole text has decoded.
 */
#include "firmware/state_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <span>
#include <vector>

#include "platform/file_io.h"

namespace keyvane::vkbd {

namespace {

// Largest state file read: the biggest macro memory (255 units) in hex with room to spare.
constexpr std::size_t kMaxStateFileSize = 1 << 20;

constexpr const char* kHexDigits = "0123456789ABCDEF";

// Writes the high digit first, two digits to a byte: 0x0A becomes 0A. DecodeHex relies on both.
void AppendHex(std::string& out, std::span<const std::uint8_t> bytes) {
    out += '"';
    for (std::uint8_t b : bytes) {
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 0x0F];
    }
    out += '"';
}

// Accepts lower case too, though AppendHex writes upper case; -1 marks any other character.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The values of the state object: strings, or arrays of strings.
struct Value {
    // Keeps "x" apart from ["x"], which both store one string. A plain string has exactly one
    // entry, an array may have none.
    bool isArray = false;
    std::vector<std::string_view> strings;
};

// A reader of exactly the JSON this file uses: one object of string or string-array members.
class Reader {
  public:
    // Keys and values are views into this text, so it must outlive the members that ReadObject
    // fills.
    explicit Reader(std::string_view text) : text_(text) {}

    bool ReadObject(std::map<std::string, Value, std::less<>>& members, std::string& error) {
        if (!Take('{')) return Fail(error, "expected '{'");
        if (Take('}')) return AtEnd(error);
        // After a comma another member has to follow, so a trailing comma before the closing brace
        // fails at the member name.
        do {
            std::optional<std::string_view> key = ReadString();
            if (!key) return Fail(error, "expected a member name");
            if (!Take(':')) return Fail(error, "expected ':'");
            Value value;
            if (Take('[')) {
                value.isArray = true;
                if (!Take(']')) {
                    do {
                        std::optional<std::string_view> item = ReadString();
                        if (!item) return Fail(error, "expected a string in the array");
                        value.strings.push_back(*item);
                    } while (Take(','));
                    if (!Take(']')) return Fail(error, "expected ']'");
                }
            } else {
                std::optional<std::string_view> item = ReadString();
                if (!item) return Fail(error, "expected a string or an array");
                value.strings.push_back(*item);
            }
            // emplace leaves an existing entry alone and reports false, which is how a repeated
            // name is noticed.
            if (!members.emplace(std::string(*key), std::move(value)).second) {
                return Fail(error, "member \"" + std::string(*key) + "\" appears twice");
            }
        } while (Take(','));
        if (!Take('}')) return Fail(error, "expected ',' or '}'");
        return AtEnd(error);
    }

  private:
    void SkipSpace() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }

    // Skips white space even when the character does not match, so a failed Take leaves the offset
    // in the error message at the character that was found instead.
    bool Take(char c) {
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // A string without escapes or control characters; none of the file's strings needs them.
    std::optional<std::string_view> ReadString() {
        if (!Take('"')) return std::nullopt;
        std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (c == '\\' || c < 0x20) return std::nullopt;
            ++pos_;
        }
        // The text ended before the closing quote.
        if (pos_ >= text_.size()) return std::nullopt;
        // The length is taken with pos_ at the closing quote, which the increment then steps over.
        // For "ab" at the start of the text, start is 1 and pos_ is 3, giving length 2 and leaving
        // pos_ at 4.
        return text_.substr(start, pos_++ - start);
    }

    // White space may follow the object; EncodeState itself ends the text with a newline.
    bool AtEnd(std::string& error) {
        SkipSpace();
        if (pos_ != text_.size()) return Fail(error, "unexpected text after the object");
        return true;
    }

    bool Fail(std::string& error, const std::string& what) {
        error = what + " at offset " + std::to_string(pos_);
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Decodes the hex string into exactly out.size() bytes.
bool DecodeHex(std::string_view name, std::string_view hex, std::span<std::uint8_t> out, std::string& error) {
    // This test also keeps the indexing below in range. The two status bytes need exactly four
    // digits, so "FF0" is refused as an odd number of digits and "FF" as one byte.
    if (hex.size() != out.size() * 2) {
        error = "member \"" + std::string(name) + "\" must hold " + std::to_string(out.size()) +
                " bytes, it holds " +
                (hex.size() % 2 ? "an odd number of digits" : std::to_string(hex.size() / 2));
        return false;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        int high = HexValue(hex[2 * i]);
        int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            error = "member \"" + std::string(name) + "\" holds a character that is not a hexadecimal digit";
            return false;
        }
        // Digits 5 and A give 5 << 4 | 10 = 0x5A.
        out[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

// Gives null with error set when the member is missing or of the wrong kind. The pointer leads
// into members and lasts only as long as the map.
const Value* Member(const std::map<std::string, Value, std::less<>>& members, std::string_view name,
                    bool isArray, std::string& error) {
    auto it = members.find(name);
    if (it == members.end()) {
        error = "member \"" + std::string(name) + "\" is missing";
        return nullptr;
    }
    if (it->second.isArray != isArray) {
        error = "member \"" + std::string(name) + "\" must be " + (isArray ? "an array" : "a string");
        return nullptr;
    }
    return &it->second;
}

bool DecodeString(const std::map<std::string, Value, std::less<>>& members, std::string_view name,
                  std::span<std::uint8_t> out, std::string& error) {
    const Value* value = Member(members, name, false, error);
    // front() is valid because Member has made sure that the value is not an array, and ReadObject
    // stores one string for such a value.
    return value && DecodeHex(name, value->strings.front(), out, error);
}

// Has to list each member that EncodeState writes, or DecodeState would refuse the program's own
// files as holding an unknown member.
constexpr std::string_view kMemberNames[] = {"deviceInfo",        "parameters",  "colours", "keyActions",
                                             "defaultKeyActions", "macroMemory", "status"};

}  // namespace

std::string EncodeState(const Memory& memory) {
    std::string out = "{";
    auto member = [&out](const char* name, std::span<const std::uint8_t> bytes) {
        // Before the first member out holds just the opening brace, so its size of 1 means that no
        // comma is needed.
        out += out.size() > 1 ? ",\n  \"" : "\n  \"";
        out += name;
        out += "\": ";
        AppendHex(out, bytes);
    };
    member("deviceInfo", memory.deviceInfo);
    member("parameters", memory.parameters);
    member("colours", memory.colours);
    out += ",\n  \"keyActions\": [";
    for (std::size_t p = 0; p < memory.keyActions.size(); ++p) {
        out += p ? ",\n    " : "\n    ";
        AppendHex(out, memory.keyActions[p]);
    }
    out += "\n  ]";
    member("defaultKeyActions", memory.defaultKeyActions);
    member("macroMemory", memory.macroMemory);
    member("status", memory.status);
    out += "\n}\n";
    return out;
}

std::optional<Memory> DecodeState(std::string_view text, std::string& error) {
    std::map<std::string, Value, std::less<>> members;
    if (!Reader(text).ReadObject(members, error)) return std::nullopt;
    // An unknown name is an error rather than ignored, so a misspelt member is reported under the
    // name it was given.
    for (const auto& [name, value] : members) {
        if (std::find(std::begin(kMemberNames), std::end(kMemberNames), name) == std::end(kMemberNames)) {
            error = "unknown member \"" + name + "\"";
            return std::nullopt;
        }
    }

    Memory memory;
    // Decodes straight into a local Memory; a failure halfway drops it, so no partly filled state
    // gets out.
    if (!DecodeString(members, "deviceInfo", memory.deviceInfo, error) ||
        !DecodeString(members, "parameters", memory.parameters, error) ||
        !DecodeString(members, "colours", memory.colours, error) ||
        !DecodeString(members, "defaultKeyActions", memory.defaultKeyActions, error) ||
        !DecodeString(members, "status", memory.status, error)) {
        return std::nullopt;
    }

    const Value* tables = Member(members, "keyActions", true, error);
    if (!tables) return std::nullopt;
    // Tested before the loop, which indexes the strings by profile.
    if (tables->strings.size() != memory.keyActions.size()) {
        error = "member \"keyActions\" must hold " + std::to_string(memory.keyActions.size()) + " tables";
        return std::nullopt;
    }
    for (std::size_t p = 0; p < memory.keyActions.size(); ++p) {
        if (!DecodeHex("keyActions", tables->strings[p], memory.keyActions[p], error)) return std::nullopt;
    }

    // The macro memory's size is the one deviceInfo announces; a string of another size is damage.
    ResizeMacroMemory(memory);
    // The vector's new length is the length DecodeHex insists on: with byte 11 at 32 the string
    // must have 8192 digits. The note added to the error shows which count was used.
    if (!DecodeString(members, "macroMemory", memory.macroMemory, error)) {
        error += " (deviceInfo byte 11 is " + std::to_string(memory.deviceInfo[kInfoMacroUnits]) + ")";
        return std::nullopt;
    }
    return memory;
}

StateLoad LoadStateFile(const std::filesystem::path& file, Memory& memory, std::string& error) {
    int failure = 0;
    const std::optional<std::string> text = ReadWholeFile(file, kMaxStateFileSize, &failure);
    if (!text) {
        // A file that does not exist is kept apart from a damaged one, and error stays untouched
        // for it.
        if (failure == ENOENT) return StateLoad::kMissing;
        error = file.string() + ": " +
                (failure == kNotRegularFile ? "not a regular file"
                 : failure == EFBIG         ? "too large for a state file"
                                            : std::strerror(failure));
        return StateLoad::kInvalid;
    }

    std::string reason;
    std::optional<Memory> decoded = DecodeState(*text, reason);
    if (!decoded) {
        error = file.string() + ": not a virtual keyboard state file: " + reason;
        return StateLoad::kInvalid;
    }
    // Reached only after a full decode; the other outcomes leave the caller's memory as it was.
    memory = std::move(*decoded);
    return StateLoad::kLoaded;
}

bool SaveStateFile(const std::filesystem::path& file, const Memory& memory, StateFlush flush,
                   std::string& error) {
    // A new temporary file under a unique name, never through a planted link, renamed over the
    // state file; stale temporaries of a killed keyboard are removed on the way.
    errno = 0;
    if (!WriteFileAtomically(file, EncodeState(memory),
                             flush == StateFlush::kToDisk ? WriteDurability::kToDisk : WriteDurability::kToPageCache)) {
        // errno was cleared before the call, so a failure that sets none is reported without a
        // reason instead of with a stale one.
        error = file.string() + ": cannot be written" + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    return true;
}

}  // namespace keyvane::vkbd
