/*
 * Converts text by way of single code points: NextUtf8 takes them out of UTF-8, AppendUtf8 writes
 * them back, and the UTF-16, Windows-1252 and counting functions loop around those two. The
 * raw-byte UTF-16 functions go through a string of 16-bit units and add just the byte order. Bad
 * input turns into U+FFFD and decoding goes on; Utf8ToCp1252 is the conversion that can fail. No
 * state is kept between calls.
 */
#include "platform/text_encoding.h"

#include <array>

namespace keyvane {

namespace {

bool IsSurrogate(char32_t cp) {
    return cp >= 0xD800 && cp <= 0xDFFF;
}

// Bytes 0x80..0x9F of Windows-1252; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Code points 0x80 to 0x9F must be found in the table too: U+0081 is there and gives 0x81, but
// U+0080 is not, because byte 0x80 belongs to U+20AC.
std::optional<unsigned char> ToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    for (size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == cp) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

void AppendUtf16Unit(std::string& out, char16_t unit, bool bigEndian) {
    char hi = static_cast<char>(unit >> 8);
    char lo = static_cast<char>(unit & 0xFF);
    if (bigEndian) {
        out += hi;
        out += lo;
    } else {
        out += lo;
        out += hi;
    }
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    // Replacing first keeps the branches below to well-formed output, for instance U+20AC as E2 82
    // AC.
    if (IsSurrogate(cp) || cp > 0x10FFFF) cp = kReplacementChar;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The caller must ensure pos < text.size(), as the lead byte is read unchecked.
char32_t NextUtf8(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    size_t length;
    char32_t cp;
    char32_t minimum;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        // Stray continuation bytes, C0 and C1 (overlong forms only) and F5 upwards (past U+10FFFF)
        // cannot start a character.
        ++pos;
        return kReplacementChar;
    }
    // Must precede the loop, which reads length - 1 bytes beyond the lead.
    if (text.size() - pos < length) {
        ++pos;
        return kReplacementChar;
    }
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            // Stepping over the lead alone keeps the byte that broke the sequence: E2 41 42 gives
            // U+FFFD, then A and B.
            ++pos;
            return kReplacementChar;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Well-formed bits can still be illegal: E0 80 80 decodes to 0, below the minimum 0x800, and
    // ED A0 80 to the surrogate U+D800.
    if (cp < minimum || cp > 0x10FFFF || IsSurrogate(cp)) {
        ++pos;
        return kReplacementChar;
    }
    pos += length;
    return cp;
}

bool IsValidUtf8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t start = pos;
        // A genuine U+FFFD in the text takes three bytes (EF BF BD), while a decoding error
        // advances by one, so the distance tells them apart.
        if (NextUtf8(text, pos) == kReplacementChar && pos - start != 3) return false;
    }
    return true;
}

std::string CleanUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    for (size_t pos = 0; pos < text.size();) AppendUtf8(out, NextUtf8(text, pos));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input, since no byte yields more than one unit.
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = NextUtf8(text, pos);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // The low half was consumed with the high one; without this step it would come out
            // again as U+FFFD.
            ++i;
        } else {
            AppendUtf8(out, unit);  // a lone surrogate becomes U+FFFD
        }
    }
    return out;
}

std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Through unsigned char, so that bytes from 0x80 up are not sign-extended into the other
        // half of the unit.
        auto first = static_cast<unsigned char>(bytes[i]);
        auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return Utf16ToUtf8(units);
}

std::string Utf8ToUtf16Bytes(std::string_view text, bool bigEndian) {
    std::string out;
    for (char16_t unit : Utf8ToUtf16(text)) AppendUtf16Unit(out, unit, bigEndian);
    return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        AppendUtf8(out, (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b);
    }
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        // Malformed UTF-8 also ends in nullopt, because U+FFFD is not in the code page.
        std::optional<unsigned char> b = ToCp1252(NextUtf8(text, pos));
        if (!b) return std::nullopt;
        out += static_cast<char>(*b);
    }
    return out;
}

// Each malformed byte counts as one unit, matching what Utf8ToUtf16 produces.
size_t Utf16Length(std::string_view text) {
    size_t units = 0;
    size_t pos = 0;
    while (pos < text.size()) units += NextUtf8(text, pos) >= 0x10000 ? 2 : 1;
    return units;
}

std::string_view CutToUtf16Units(std::string_view text, size_t maxUnits) {
    size_t units = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t start = pos;
        size_t width = NextUtf8(text, pos) >= 0x10000 ? 2 : 1;
        // Checked before adding, so the cut falls where a character starts: "a" plus U+1F600 with
        // maxUnits 2 gives "a". The result is a view into the caller's text.
        if (units + width > maxUnits) return text.substr(0, start);
        units += width;
    }
    return text;
}

}  // namespace keyvane
