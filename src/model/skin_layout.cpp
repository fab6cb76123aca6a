#include "model/skin_layout.h"

#include <cctype>
#include <charconv>

namespace keyvane {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Reads one integer at pos (blanks before it skipped); false when there is none or it is out of
// the placement range.
bool ReadNumber(std::string_view text, size_t& pos, int& out) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    // std::from_chars takes a minus sign but rejects a plus.
    if (first != last && *first == '+') ++first;  // "%d" accepts a sign
    long long value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // 40000 parses and is refused by the limit; a number too long for long long is refused through
    // error. pos then stays before the number.
    if (error != std::errc() || value < -kPlacementLimit || value > kPlacementLimit) return false;
    out = static_cast<int>(value);
    pos = static_cast<size_t>(end - text.data());
    return true;
}

}  // namespace

// For "10, 20,30,40,x" the loop reads 10, then a comma before each further number, and never looks
// at ",x". "10,20,30" fails at the missing third comma, and "1.5,2,3,4" fails because "." is not a
// comma.
Placement ParsePlacement(std::string_view value) {
    int numbers[4] = {};
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            while (pos < value.size() && IsBlank(value[pos])) ++pos;
            if (pos >= value.size() || value[pos] != ',') return Placement{};
            ++pos;
        }
        if (!ReadNumber(value, pos, numbers[i])) return Placement{};
    }
    // Only sizes must not be negative; x and y may be, and a size of 0 passes.
    if (numbers[2] < 0 || numbers[3] < 0) return Placement{};
    return Placement{numbers[0], numbers[1], numbers[2], numbers[3]};
}

Placement ReadPlacement(const CIniFile& layout, std::string_view section, std::string_view key) {
    const std::optional<std::string> value = layout.Read(section, key, kDefaultPlacement);
    return value ? ParsePlacement(*value) : Placement{};
}

std::optional<std::filesystem::path> SkinFilePath(const std::filesystem::path& folder,
                                                  std::string_view name) {
    if (name.empty()) return std::nullopt;
    // Layout files were written with backslashes; both separators name a sub-folder here.
    std::string relative(name);
    // Must come before the checks below: where a backslash is an ordinary character, "..\a.bmp"
    // would be a single part and pass the ".." test.
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    const std::filesystem::path path(relative);
    // Joining an absolute path with operator/ would discard folder altogether.
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return std::nullopt;
    for (const auto& part : path) {
        // Whole parts are compared, so a name such as "a..b.bmp" is accepted.
        if (part == "..") return std::nullopt;
    }
    return folder / path;
}

std::optional<ScreenPictures> ReadScreenPictures(const CIniFile& layout,
                                                 const std::filesystem::path& folder) {
    const std::optional<std::string> main = layout.Read("SCREEN", "Main", "");
    if (!main) return std::nullopt;
    const std::optional<std::string> mask = layout.Read("SCREEN", "Mask", *main);
    const auto background = SkinFilePath(folder, *main);
    // An absent "Mask" has already become *main through the fallback; value_or covers one that is
    // present but empty.
    const auto shape = SkinFilePath(folder, mask.value_or(*main));
    if (!background || !shape) return std::nullopt;
    return ScreenPictures{*background, *shape};
}

bool IsWebAddress(std::string_view address) {
    auto startsWith = [&](std::string_view prefix) {
        if (address.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
        }
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    for (char c : address) {
        // No blanks or control characters: the address goes to the desktop's handler whole.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::string ReadSkinLink(const CIniFile& layout, SkinLink link) {
    // Keyvane has no web pages of its own: a link shows only where a skin names a real address.
    static constexpr std::string_view kKeys[] = {"Link", "Facebook_Link", "Twitter_Link"};
    const std::optional<std::string> value = layout.Read("SCREEN", kKeys[static_cast<int>(link)], "");
    if (value && IsWebAddress(*value)) return *value;
    return {};
}

// n is not checked against kSliderBitmapCount; callers keep it in range.
std::string SliderBitmapName(int n) {
    return std::to_string(n) + ".bmp";
}
std::string BusyBitmapName(int n) {
    return "jdt" + std::to_string(n) + ".bmp";
}

}  // namespace keyvane
