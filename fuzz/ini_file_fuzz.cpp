// INI files (language files, skin layout files, wskb.ini) are outside bytes. This target reads
// any bytes as an INI file, in each of the encodings (the first byte picks how the rest is
// presented), looks up every key, uses every value as a format the way the screens do, and
// checks that a write changes the one key it writes and nothing else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "model/text_format.h"
#include "platform/ini_file.h"
#include "platform/text_encoding.h"

namespace {

using namespace keyvane;

constexpr size_t kMaxSections = 32;
constexpr size_t kMaxKeys = 128;

std::string Present(uint8_t mode, std::string_view rest) {
    switch (mode % 4) {
        case 1:
            return "\xFF\xFE" + Utf8ToUtf16Bytes(rest, false);
        case 2:
            return "\xFE\xFF" + Utf8ToUtf16Bytes(rest, true);
        case 3:
            return "\xEF\xBB\xBF" + std::string(rest);
        default:
            return std::string(rest);  // UTF-8 or ANSI, as the bytes say
    }
}

struct Entry {
    std::string section;
    std::string key;
    std::string value;
};

std::vector<Entry> Everything(const IniFile& ini) {
    std::vector<Entry> entries;
    std::vector<std::string> sections = ini.Sections();
    for (size_t s = 0; s < sections.size() && s < kMaxSections; ++s) {
        std::vector<std::string> keys = ini.Keys(sections[s]);
        for (size_t k = 0; k < keys.size() && k < kMaxKeys; ++k) {
            std::optional<std::string> value = ini.Find(sections[s], keys[k]);
            FUZZ_CHECK(value.has_value());  // every listed key can be found
            entries.push_back({sections[s], keys[k], *value});
        }
    }
    return entries;
}

bool IsFuzzKey(std::string_view key) {
    std::string upper;
    for (char c : key) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return upper == "FUZZ_KEY";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const IniFile ini = IniFile::Parse(Present(data[0], rest));

    const std::vector<Entry> before = Everything(ini);
    for (const Entry& entry : before) {
        FUZZ_CHECK(IsValidUtf8(entry.value));
        FUZZ_CHECK(Utf16Length(entry.value) <= kIniValueMax);
        FUZZ_CHECK(Utf16Length(*ini.Find(entry.section, entry.key, 7)) <= 7);
        std::string text = FormatTextWithString(entry.value, entry.key);
        std::string number = FormatTextWithNumber(entry.value, static_cast<long long>(size) - 1000);
        FUZZ_CHECK(text.size() <= entry.value.size() + entry.key.size() + 2048);
        FUZZ_CHECK(number.size() <= entry.value.size() + 2048);
    }
    FUZZ_CHECK(ini.Get("TEXT", "\x01missing", "#Error") == "#Error" || ini.Find("TEXT", "\x01missing"));

    // A write of one key, then the file read back: that key holds the new value (even one the
    // file's code page cannot show), every other key its old one.
    IniFile written = ini;
    const std::string section = before.empty() ? "TEXT" : before[data[0] % before.size()].section;
    const std::string value = "wartość ż 😀 %s";
    if (written.Set(section, "FUZZ_KEY", value)) {
        const IniFile reread = IniFile::Parse(written.Serialize());
        FUZZ_CHECK(reread.Find(section, "FUZZ_KEY") == value);
        for (const Entry& entry : before) {
            if (entry.section == section && IsFuzzKey(entry.key)) continue;
            FUZZ_CHECK(reread.Find(entry.section, entry.key) == entry.value);
        }
    }
    return 0;
}
