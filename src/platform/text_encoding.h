#pragma once
// Conversions between the text encodings that files from outside use (UTF-8, UTF-16 with either
// byte order, Windows-1252) and the UTF-8 strings of the core. Every decoder accepts any bytes:
// what is not a valid sequence becomes U+FFFD, so nothing read from a file can make a decoder
// read past its input or produce invalid UTF-8.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace keyvane {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Appends the UTF-8 form of cp; surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes the code point at pos and advances pos past it (at least one byte). An invalid,
// overlong or truncated sequence yields U+FFFD and advances by one byte.
char32_t NextUtf8(std::string_view text, size_t& pos);

bool IsValidUtf8(std::string_view text);
// The text as valid UTF-8: what is not a UTF-8 sequence becomes U+FFFD.
std::string CleanUtf8(std::string_view text);

// UTF-16 code units <-> UTF-8. Lone surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Raw UTF-16 bytes (no byte order mark) <-> UTF-8. An odd last byte is ignored.
std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian);
std::string Utf8ToUtf16Bytes(std::string_view text, bool bigEndian);

// Windows-1252. The five bytes the code page leaves undefined map to U+0081, U+008D, U+008F,
// U+0090 and U+009D (as Windows maps them), so every byte string survives a round trip.
std::string Cp1252ToUtf8(std::string_view bytes);
// nullopt when text holds a character the code page cannot show.
std::optional<std::string> Utf8ToCp1252(std::string_view text);

// Number of UTF-16 code units text takes (a character above U+FFFF takes two).
size_t Utf16Length(std::string_view text);
// The longest prefix of text that fits in maxUnits UTF-16 code units without splitting a
// character.
std::string_view CutToUtf16Units(std::string_view text, size_t maxUnits);

}  // namespace keyvane
