// Writing a profile file as its document (ProfileFileToJson, model/profile_json.h).
#include <cstring>
#include <memory>
#include <vector>

#include "model/action_text.h"
#include "model/key_table.h"
#include "model/profile_json.h"
#include "model/profile_json_doc.h"
#include "model/profile_json_header.h"
#include "model/profile_json_macros.h"
#include "model/string_pool.h"
#include "platform/text_encoding.h"

namespace keyvane {

using namespace profile_json;

namespace {

struct FileParts {
    std::unique_ptr<ConfigImage> image = std::make_unique<ConfigImage>();
    std::vector<MacroRecord> macros;
    std::string_view area;
    std::string_view trailing;
};

FileParts Split(std::string_view bytes) {
    FileParts parts;
    std::memcpy(parts.image.get(), bytes.data(), kImageBytes);
    const ImageHeader& h = parts.image->header;
    parts.macros.resize(h.macroCount);
    if (h.macroCount) std::memcpy(parts.macros.data(), bytes.data() + kImageBytes, size_t{h.macroCount} * kMacroRecordBytes);
    const size_t areaAt = kImageBytes + size_t{h.macroCount} * kMacroRecordBytes;
    parts.area = bytes.substr(areaAt, h.stringBytes);
    parts.trailing = bytes.substr(std::min<size_t>(bytes.size(), areaAt + h.stringBytes));
    return parts;
}

// The strings of the entries as loading reads them, and whether packing those strings the way
// the program packs them gives the file's string area and offsets back.
bool StringsAreCanonical(const ConfigImage& image, std::string_view area, StringPool& pool) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(area.data());
    // What the area may unpack to, as loading bounds it.
    uint32_t budget = static_cast<uint32_t>(area.size());
    for (int i = 0; i < kEntryCount; ++i) {
        const KeyEntry& e = image.entries[i];
        if (!KindHasString(e.kind)) continue;
        pool.totalBytes += UnpackString(pool, static_cast<uint16_t>(i), bytes, static_cast<uint32_t>(area.size()), e.value,
                                       budget);
        // Text that does not survive UTF-8 cannot be written as readable text.
        if (Utf8ToUtf16(Utf16ToUtf8(pool.slots[i].text)) != pool.slots[i].text) return false;
    }
    auto copy = std::make_unique<ConfigImage>(image);
    const std::vector<uint8_t> packed = PackStrings(*copy, pool);
    return std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()) == area &&
           std::memcmp(copy->entries, image.entries, sizeof image.entries) == 0;
}

// The entry's action in English names, when that text reads back as the same kind and value.
std::string ReadableAction(const KeyEntry& e, std::span<const MacroRecord> macros) {
    std::string text = ActionTextOf(e, macros, KeyNames::English);
    if (text.empty()) return text;
    const ParsedAction back = ParseActionText(text, macros);
    return back.error.empty() && back.kind == e.kind && back.value == e.value ? text : std::string();
}

}  // namespace

std::string ProfileFileToJson(std::string_view fileBytes) {
    const FileParts parts = Split(fileBytes);
    const ConfigImage& image = *parts.image;
    const ImageHeader& h = image.header;

    auto pool = std::make_unique<StringPool>();
    const bool canonical = StringsAreCanonical(image, parts.area, *pool);

    const Json header = HeaderJson(h);

    std::string out = "{\n  \"format\": " + Json(kFormat).dump() + ",\n  \"formatVersion\": " +
                      std::to_string(kFormatVersion) + ",\n  \"header\": " + header.dump() + ",\n  \"entries\": [";
    bool first = true;
    static const KeyEntry zero{};
    for (int i = 0; i < kEntryCount; ++i) {
        const KeyEntry& e = image.entries[i];
        if (std::memcmp(&e, &zero, sizeof e) == 0) continue;
        const int slot = i % kSlotsPerBlock;
        Json j;
        j["block"] = i / kSlotsPerBlock;
        j["slot"] = slot;
        if (slot < kGSlotBankA + kGSlotCount) j["key"] = KeyTextOfSlot(slot, KeyNames::English);
        if (const std::string action = ReadableAction(e, parts.macros); !action.empty()) j["action"] = action;
        j["kind"] = e.kind;
        if (!KindHasString(e.kind) || !canonical) j["value"] = e.value;
        j["aux"] = e.aux;
        j["colourFlag"] = e.colourFlag;
        j["reserved"] = e.reserved;
        if (KindHasString(e.kind) && pool->slots[i].byteLength) j["text"] = Utf16ToUtf8(pool->slots[i].text);
        out += std::string(first ? "\n    " : ",\n    ") + j.dump();
        first = false;
    }
    out += first ? "],\n  \"macros\": [" : "\n  ],\n  \"macros\": [";
    for (size_t k = 0; k < parts.macros.size(); ++k) {
        const MacroRecord& m = parts.macros[k];
        Json j = MacroJson(m);
        // The record read back from its fields; where that is not the record, its bytes go along.
        const Json actions = std::move(j["actions"]);
        j.erase("actions");
        std::string text = j.dump();
        text.pop_back();
        text += ",\"actions\": [";
        for (size_t i = 0; i < actions.size(); ++i) text += std::string(i ? ",\n      " : "\n      ") + actions[i].dump();
        text += actions.empty() ? "]" : "\n    ]";
        if (!MacroRoundTrips(m)) text += ",\n    \"raw\": \"" + Hex(&m, sizeof m) + "\"";
        out += std::string(k ? ",\n    " : "\n    ") + text + "}";
    }
    out += parts.macros.empty() ? "]" : "\n  ]";
    if (!canonical) out += ",\n  \"stringArea\": \"" + Hex(parts.area.data(), parts.area.size()) + "\"";
    if (!parts.trailing.empty()) out += ",\n  \"trailingBytes\": \"" + Hex(parts.trailing.data(), parts.trailing.size()) + "\"";
    return out + "\n}\n";
}

}  // namespace keyvane
