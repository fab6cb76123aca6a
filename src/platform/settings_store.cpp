#include "platform/settings_store.h"

#include <charconv>
#include <cstdint>
#include <mutex>
#include <system_error>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/settings_lock.h"
#include "platform/text_encoding.h"

namespace keyvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDwordPrefix = "dword:0x";
constexpr std::string_view kStringPrefix = "sz:\"";
constexpr char kHex[] = "0123456789ABCDEF";

std::mutex& StoreMutex() {
    // Built on first use, so the store also works when called while other static objects are still
    // being initialised.
    static std::mutex mutex;
    return mutex;
}

void AppendHexByte(std::string& out, std::string_view prefix, unsigned char byte) {
    out += prefix;
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

// Copies the valid UTF-8 sequence at pos and moves pos to its last byte; false, copying
// nothing, when the byte at pos starts none.
bool CopyUtf8Sequence(std::string& out, std::string_view text, size_t& pos) {
    size_t next = pos;
    char32_t cp = NextUtf8(text, next);
    // A replacement character can mean a decoding failure or a genuine U+FFFD in the text. The
    // genuine one takes three bytes in UTF-8, so that length lets it through.
    if (cp == kReplacementChar && next - pos != 3) return false;
    out += text.substr(pos, next - pos);
    // Stops on the last byte, not after it, because the callers' loops add one themselves.
    pos = next - 1;
    return true;
}

// Names become INI names that read back as themselves: '%', the characters the INI syntax
// splits on, control characters, blanks at either end and bytes that are not UTF-8 are written
// as %XX. Other characters stay as they are, so ASCII case still does not count.
std::string EncodeName(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80) {
            if (!CopyUtf8Sequence(out, name, i)) AppendHexByte(out, "%", c);
            continue;
        }
        // Blanks matter at the ends alone, where INI reading may trim them: " a b" becomes "%20a
        // b".
        bool edge = i == 0 || i + 1 == name.size();
        bool special = c == '%' || c == '=' || c == '[' || c == ']' || c == ';' || c == '"' || c == '\'' ||
                       c < 0x20 || c == 0x7F || (edge && (c == ' ' || c == '\t'));
        if (special) {
            // Since '%' itself is escaped, different names cannot collide: "a=b" becomes "a%3Db",
            // and a literal "a%3Db" becomes "a%253Db".
            AppendHexByte(out, "%", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    // The empty name (a key's default value) needs a spelling of its own too.
    return out.empty() ? "%" : out;
}

// Escapes what the INI syntax or the UTF-8 file cannot carry, so every byte string reads back
// as written.
std::string EncodeString(std::string_view text) {
    std::string out(kStringPrefix);
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            // The escape has exactly two hex digits, so a digit that follows in the text is not
            // taken as part of it.
            if (!CopyUtf8Sequence(out, text, i)) AppendHexByte(out, "\\x", c);
            continue;
        }
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    AppendHexByte(out, "\\x", c);
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// nullopt unless stored is a complete, well-formed string value.
std::optional<std::string> DecodeString(std::string_view stored) {
    // The extra character demands a closing quote apart from the opening one; a bare prefix also
    // ends in a quote and would otherwise pass.
    if (!stored.starts_with(kStringPrefix) || stored.size() < kStringPrefix.size() + 1 ||
        stored.back() != '"') {
        return std::nullopt;
    }
    std::string_view body = stored.substr(kStringPrefix.size(), stored.size() - kStringPrefix.size() - 1);
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        // EncodeString escapes inner quotes, so a bare one means the value was not written by it.
        if (body[i] == '"') return std::nullopt;
        if (body[i] != '\\') {
            out += body[i];
            continue;
        }
        // A backslash at the end of the body has escaped the final quote, so the string is
        // unterminated.
        if (++i >= body.size()) return std::nullopt;
        switch (body[i]) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                // Both digits must lie inside the body. For "\x41" i is on the 'x', the digits
                // give 4 * 16 + 1 = 65, and i then moves to the last digit.
                if (i + 2 >= body.size()) return std::nullopt;
                int high = HexDigit(body[i + 1]);
                int low = HexDigit(body[i + 2]);
                if (high < 0 || low < 0) return std::nullopt;
                out += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

std::optional<uint32_t> DecodeDword(std::string_view stored) {
    if (!stored.starts_with(kDwordPrefix)) return std::nullopt;
    std::string_view digits = stored.substr(kDwordPrefix.size());
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // The whole remainder must be hex digits: "12G" stops early and "1FFFFFFFF" overflows 32 bits,
    // and both are refused.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<std::string> ReadStored(std::string_view key, std::string_view name) {
    std::lock_guard lock(StoreMutex());
    // Key and name must go through the same EncodeName as in WriteStored, or the entry would not
    // be found.
    return IniFindString(SettingsFile(), EncodeName(key), EncodeName(name), SIZE_MAX);
}

bool WriteStored(std::string_view key, std::string_view name, const std::string& stored) {
    // The file is read, changed and replaced: another program's write in between would be lost.
    const SettingsLock otherPrograms;
    std::lock_guard lock(StoreMutex());
    fs::path file = SettingsFile();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return IniWriteString(file, EncodeName(key), EncodeName(name), stored);
}

}  // namespace

fs::path SettingsFile() {
    return UserConfigFolder() / "settings.ini";
}

std::optional<uint32_t> ReadDword(std::string_view key, std::string_view name) {
    std::optional<std::string> stored = ReadStored(key, name);
    return stored ? DecodeDword(*stored) : std::nullopt;
}

std::optional<std::string> ReadString(std::string_view key, std::string_view name) {
    std::optional<std::string> stored = ReadStored(key, name);
    return stored ? DecodeString(*stored) : std::nullopt;
}

bool WriteDword(std::string_view key, std::string_view name, uint32_t value) {
    std::string stored(kDwordPrefix);
    // Takes four bits at a time from the top, which always gives eight digits: 0x409 is written as
    // 00000409.
    for (int shift = 28; shift >= 0; shift -= 4) stored += kHex[(value >> shift) & 0x0F];
    return WriteStored(key, name, stored);
}

bool WriteString(std::string_view key, std::string_view name, std::string_view value) {
    return WriteStored(key, name, EncodeString(value));
}

}  // namespace keyvane
