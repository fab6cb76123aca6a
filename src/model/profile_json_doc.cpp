#include "model/profile_json_doc.h"

namespace keyvane::profile_json {

std::string Hex(const void* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    const auto* p = static_cast<const uint8_t*>(data);
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

std::optional<uint64_t> Unsigned(const Json& object, const char* name, const std::string& path, uint64_t max,
                                 DocError& err, std::optional<uint64_t> def) {
    const auto it = object.find(name);
    if (it == object.end()) {
        if (!def) err.set(path + "." + name, "missing");
        return def;
    }
    if (!it->is_number_unsigned() || it->get<uint64_t>() > max) {
        err.set(path + "." + name, "expected an integer 0.." + std::to_string(max));
        return std::nullopt;
    }
    return it->get<uint64_t>();
}

std::optional<std::string> Text(const Json& object, const char* name, const std::string& path, DocError& err) {
    const auto it = object.find(name);
    if (it == object.end()) return std::nullopt;
    if (!it->is_string()) {
        err.set(path + "." + name, "expected a string");
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<std::string> HexBytes(const Json& object, const char* name, const std::string& path, DocError& err) {
    std::optional<std::string> text = Text(object, name, path, err);
    if (!text) return std::nullopt;
    if (text->size() % 2) {
        err.set(path + "." + name, "expected hexadecimal bytes (an even number of digits)");
        return std::nullopt;
    }
    std::string out(text->size() / 2, '\0');
    for (size_t i = 0; i < text->size(); ++i) {
        const char c = (*text)[i];
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) {
            err.set(path + "." + name, "expected hexadecimal bytes, found '" + std::string(1, c) + "'");
            return std::nullopt;
        }
        out[i / 2] = static_cast<char>(out[i / 2] << 4 | v);
    }
    return out;
}

const Json* Member(const Json& object, const char* name, const std::string& path, Json::value_t type, DocError& err) {
    const auto it = object.find(name);
    if (it == object.end()) return nullptr;
    if (it->type() != type) {
        err.set(path + "." + name, type == Json::value_t::array ? "expected an array" : "expected an object");
        return nullptr;
    }
    return &*it;
}

}  // namespace keyvane::profile_json
