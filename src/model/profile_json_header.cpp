#include "model/profile_json_header.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace keyvane::profile_json {

namespace {

// The header's fields as the document names them. A fixed field must hold the format's value;
// a worked-out one (lengths, counts, the checksum) is written for the reader and made anew on
// import; a taken one is read as the document gives it, up to its largest value.
enum class FieldUse { Fixed, WorkedOut, Taken };
struct HeaderField {
    const char* name;
    FieldUse use;
    uint64_t value;  // Fixed: the format's value; Taken: the largest value
    uint64_t (*get)(const ImageHeader&);
    void (*set)(ImageHeader&, uint64_t);
};
#define KEYVANE_HEADER_FIELD(member, use, value)                                             \
    HeaderField {                                                                            \
        #member, use, value, [](const ImageHeader& h) -> uint64_t { return h.member; },      \
            [](ImageHeader& h, uint64_t v) { h.member = static_cast<decltype(h.member)>(v); } \
    }
constexpr HeaderField kHeaderFields[] = {
    KEYVANE_HEADER_FIELD(magic, FieldUse::Fixed, kImageMagic),
    KEYVANE_HEADER_FIELD(headerLength, FieldUse::Fixed, kImageHeaderLength),
    KEYVANE_HEADER_FIELD(version, FieldUse::Fixed, kImageVersion),
    KEYVANE_HEADER_FIELD(subVersion, FieldUse::Fixed, kImageSubVersion),
    KEYVANE_HEADER_FIELD(fileSize, FieldUse::WorkedOut, 0),
    KEYVANE_HEADER_FIELD(entryCount, FieldUse::Fixed, kEntryCount),
    KEYVANE_HEADER_FIELD(macroCount, FieldUse::WorkedOut, 0),
    KEYVANE_HEADER_FIELD(stringBytes, FieldUse::WorkedOut, 0),
    KEYVANE_HEADER_FIELD(reserved1, FieldUse::Taken, 0xFFFFFFFF),
    KEYVANE_HEADER_FIELD(reserved2, FieldUse::Taken, 0xFFFFFFFF),
    KEYVANE_HEADER_FIELD(reserved3, FieldUse::Taken, 0xFFFF),
    KEYVANE_HEADER_FIELD(flag, FieldUse::Taken, 1),
    KEYVANE_HEADER_FIELD(checksum, FieldUse::WorkedOut, 0),
};
#undef KEYVANE_HEADER_FIELD

}  // namespace

Json HeaderJson(const ImageHeader& h) {
    Json header;
    for (const HeaderField& f : kHeaderFields) header[f.name] = f.get(h);
    header["deviceBlock"] = Json(std::vector<uint32_t>(std::begin(h.deviceBlock), std::end(h.deviceBlock)));
    return header;
}

void ReadHeader(const Json& doc, ImageHeader& h, DocError& err) {
    const Json* header = Member(doc, "header", "$", Json::value_t::object, err);
    if (!header) return;
    const std::string path = "$.header";
    for (const HeaderField& f : kHeaderFields) {
        if (f.use == FieldUse::Fixed) {
            if (const auto v = Unsigned(*header, f.name, path, 0xFFFF, err, f.value); v && *v != f.value)
                err.set(path + "." + f.name, "must be " + std::to_string(f.value));
        } else if (f.use == FieldUse::Taken) {
            f.set(h, Unsigned(*header, f.name, path, f.value, err, 0).value_or(0));
        }
    }
    if (const Json* block = Member(*header, "deviceBlock", path, Json::value_t::array, err)) {
        if (block->size() != 8) err.set(path + ".deviceBlock", "expected 8 numbers");
        for (size_t i = 0; i < std::min<size_t>(8, block->size()); ++i) {
            const Json& v = (*block)[i];
            if (!v.is_number_unsigned() || v.get<uint64_t>() > 0xFFFFFFFF)
                err.set(path + ".deviceBlock[" + std::to_string(i) + "]", "expected an integer 0..4294967295");
            else
                h.deviceBlock[i] = v.get<uint32_t>();
        }
    }
}

}  // namespace keyvane::profile_json
