#pragma once
// The profile document's own names, and reading its members with their place in errors: shared
// by the writing (profile_json_write.cpp) and the reading (profile_json_read.cpp) of profile
// documents and by the header and macro parts of both. Only the core's profile document code
// includes it; the rest of the program knows profile_json.h alone.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace keyvane::profile_json {

using Json = nlohmann::ordered_json;

inline constexpr std::string_view kFormat = "keyvane-profile";
inline constexpr int kFormatVersion = 1;

// The first mistake found in a document, with its place ("$.entries[3].kind: ...").
class DocError {
public:
    bool failed() const { return !message_.empty(); }
    const std::string& message() const { return message_; }
    void set(const std::string& path, const std::string& what) {
        if (message_.empty()) message_ = path + ": " + what;
    }

private:
    std::string message_;
};

// An unsigned integer member no larger than max; def when absent and not required.
std::optional<uint64_t> Unsigned(const Json& object, const char* name, const std::string& path, uint64_t max,
                                 DocError& err, std::optional<uint64_t> def = std::nullopt);
// A string member; nothing when absent.
std::optional<std::string> Text(const Json& object, const char* name, const std::string& path, DocError& err);
// A string member of hexadecimal digits, as the bytes they spell; nothing when absent.
std::optional<std::string> HexBytes(const Json& object, const char* name, const std::string& path, DocError& err);
// An array or object member; nullptr when absent or of another type (an error then).
const Json* Member(const Json& object, const char* name, const std::string& path, Json::value_t type, DocError& err);

// Bytes as lower-case hexadecimal digits, as HexBytes reads them.
std::string Hex(const void* data, std::size_t size);

}  // namespace keyvane::profile_json
