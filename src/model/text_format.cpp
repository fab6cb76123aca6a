#include "model/text_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/text_encoding.h"

namespace keyvane {

namespace {

// A literal width or precision above this is refused: no screen shows such a text, and it
// keeps one hostile "%999999999d" from asking for a huge buffer.
constexpr int kMaxFieldWidth = 1024;

struct Conversion {
    std::string flags;
    int width = 0;
    std::optional<int> precision;
    char type = 0;
};

// The format split around its one conversion, with "%%" already turned into "%".
struct ParsedFormat {
    std::string before;
    std::string after;
    std::optional<Conversion> conversion;
};

std::optional<int> ReadNumber(std::string_view format, size_t& pos) {
    int number = 0;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
        number = number * 10 + (format[pos] - '0');
        if (number > kMaxFieldWidth) return std::nullopt;
        ++pos;
    }
    return number;
}

// nullopt when the format holds anything but "%%" and at most one conversion whose type is in
// allowedTypes. A single 'l' length modifier is accepted where allowLong is set: it names the
// same 32-bit integer the conversion would take anyway.
std::optional<ParsedFormat> ParseFormat(std::string_view format, std::string_view allowedTypes,
                                        bool allowLong) {
    ParsedFormat parsed;
    std::string* out = &parsed.before;
    size_t pos = 0;
    while (pos < format.size()) {
        char c = format[pos++];
        if (c != '%') {
            *out += c;
            continue;
        }
        if (pos < format.size() && format[pos] == '%') {
            *out += '%';
            ++pos;
            continue;
        }
        if (parsed.conversion) return std::nullopt;  // a second conversion
        Conversion conversion;
        while (pos < format.size() && std::string_view("-+ #0").find(format[pos]) != std::string_view::npos) {
            conversion.flags += format[pos++];
        }
        std::optional<int> width = ReadNumber(format, pos);
        if (!width) return std::nullopt;
        conversion.width = *width;
        if (pos < format.size() && format[pos] == '.') {
            ++pos;
            conversion.precision = ReadNumber(format, pos);
            if (!conversion.precision) return std::nullopt;
        }
        if (allowLong && pos < format.size() && format[pos] == 'l') ++pos;
        if (pos >= format.size() || allowedTypes.find(format[pos]) == std::string_view::npos)
            return std::nullopt;
        conversion.type = format[pos++];
        parsed.conversion = conversion;
        out = &parsed.after;
    }
    return parsed;
}

// %s counts its width and precision in characters, as the wide-character formatting the texts
// were written for does, so a cut never splits a UTF-8 sequence.
std::string FormatString(const Conversion& conversion, std::string_view text) {
    std::string_view shown = text;
    if (conversion.precision) shown = CutToUtf16Units(text, static_cast<size_t>(*conversion.precision));
    size_t length = Utf16Length(shown);
    std::string padding(length < static_cast<size_t>(conversion.width) ? conversion.width - length : 0, ' ');
    bool leftAlign = conversion.flags.find('-') != std::string::npos;
    return leftAlign ? std::string(shown) + padding : padding + std::string(shown);
}

std::string FormatNumber(const Conversion& conversion, long long value) {
    // Only the checked pieces go into this format: flags, literal numbers and the type.
    std::string printfFormat = "%" + conversion.flags;
    if (conversion.width > 0) printfFormat += std::to_string(conversion.width);
    if (conversion.precision) printfFormat += "." + std::to_string(*conversion.precision);
    printfFormat += "ll";
    printfFormat += conversion.type;

    char buffer[kMaxFieldWidth * 2 + 64];
    int written;
    if (conversion.type == 'd' || conversion.type == 'i') {
        written = std::snprintf(buffer, sizeof buffer, printfFormat.c_str(), value);
    } else {
        // The texts were written for 32-bit integers: a negative int shows as its unsigned
        // 32-bit form, as it would have there.
        unsigned long long bits = (value >= INT32_MIN && value <= static_cast<long long>(UINT32_MAX))
                                      ? static_cast<uint32_t>(value)
                                      : static_cast<unsigned long long>(value);
        written = std::snprintf(buffer, sizeof buffer, printfFormat.c_str(), bits);
    }
    if (written < 0) return {};
    return std::string(buffer, std::min(static_cast<size_t>(written), sizeof buffer - 1));
}

}  // namespace

std::string FormatTextWithString(std::string_view format, std::string_view text) {
    std::optional<ParsedFormat> parsed = ParseFormat(format, "s", false);
    if (!parsed) return std::string(format);
    if (!parsed->conversion) return parsed->before;
    return parsed->before + FormatString(*parsed->conversion, text) + parsed->after;
}

std::string FormatTextWithNumber(std::string_view format, long long value) {
    std::optional<ParsedFormat> parsed = ParseFormat(format, "diuxX", true);
    if (!parsed) return std::string(format);
    if (!parsed->conversion) return parsed->before;
    return parsed->before + FormatNumber(*parsed->conversion, value) + parsed->after;
}

}  // namespace keyvane
