/*
 * Turns the bytes of a profile file into readable JSON and builds a profile file back from such
 * JSON. On the way out the bytes are cut into image, macros, string area and trailing bytes;
 * wherever the readable fields would not rebuild the same bytes, hex copies go along as "raw",
 * "stringArea" or "trailingBytes". On the way in the document is bounded and scanned before it is
 * parsed, then header, macros and entries are read in that order, because entry actions are
 * resolved against the macros. The readers share one DocError, which keeps the first problem
 * found. Lengths, counts and the checksum are worked out anew, and the finished bytes must pass
 * CheckProfileHeader.
 */
#include "model/profile_json.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

#include "model/action_text.h"
#include "model/json_scan.h"
#include "model/key_table.h"
#include "model/macro_records.h"
#include "model/profile_file.h"
#include "model/string_pool.h"
#include "platform/text_encoding.h"

namespace keyvane {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kFormat = "keyvane-profile";
constexpr int kFormatVersion = 1;

// Writes two lowercase digits per byte, high half first, so 0x2F becomes "2f". HexBytes reads this
// form back.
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

// ---- Reading the file ------------------------------------------------------------------------

struct FileParts {
    std::unique_ptr<ConfigImage> image = std::make_unique<ConfigImage>();
    std::vector<MacroRecord> macros;
    // This view and the next point into the bytes given to Split, so those bytes must outlive the
    // FileParts. The image and macros are copies.
    std::string_view area;
    std::string_view trailing;
};

// Needs bytes whose header has passed CheckProfileHeader: macroCount and the lengths are used here
// without being checked again, and a short input would be read past its end.
FileParts Split(std::string_view bytes) {
    FileParts parts;
    std::memcpy(parts.image.get(), bytes.data(), kImageBytes);
    const ImageHeader& h = parts.image->header;
    parts.macros.resize(h.macroCount);
    if (h.macroCount) std::memcpy(parts.macros.data(), bytes.data() + kImageBytes, size_t{h.macroCount} * kMacroRecordBytes);
    // With 2 macros the area starts at 32832 + 2 * 16512 = 65856.
    const size_t areaAt = kImageBytes + size_t{h.macroCount} * kMacroRecordBytes;
    parts.area = bytes.substr(areaAt, h.stringBytes);
    // What lies beyond the length the header states. The start is held to the end of the bytes
    // because substr throws when it begins past them.
    parts.trailing = bytes.substr(std::min<size_t>(bytes.size(), areaAt + h.stringBytes));
    return parts;
}

// The strings of the entries as loading reads them, and whether packing those strings the way
// the program packs them gives the file's string area and offsets back.
bool StringsAreCanonical(const ConfigImage& image, std::string_view area, StringPool& pool) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(area.data());
    // What the area may unpack to, as loading bounds it.
    uint32_t budget = static_cast<uint32_t>(area.size());
    // A return from inside this loop leaves the pool filled only up to that entry. The export can
    // live with that: a false result makes it write the whole area in hex, and the texts are then
    // only for reading.
    for (int i = 0; i < kEntryCount; ++i) {
        const KeyEntry& e = image.entries[i];
        if (!KindHasString(e.kind)) continue;
        pool.totalBytes += UnpackString(pool, static_cast<uint16_t>(i), bytes, static_cast<uint32_t>(area.size()), e.value,
                                       budget);
        // Text that does not survive UTF-8 cannot be written as readable text.
        if (Utf8ToUtf16(Utf16ToUtf8(pool.slots[i].text)) != pool.slots[i].text) return false;
    }
    // PackStrings writes the new offsets into the entries of the image it is given, so it works on
    // a copy and the original stays available for the comparison.
    auto copy = std::make_unique<ConfigImage>(image);
    const std::vector<uint8_t> packed = PackStrings(*copy, pool);
    // Both halves are needed: equal area bytes alone would not show that an entry pointed
    // somewhere other than where packing puts its string.
    return std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()) == area &&
           std::memcmp(copy->entries, image.entries, sizeof image.entries) == 0;
}

// The entry's action in English names, when that text reads back as the same kind and value.
std::string ReadableAction(const KeyEntry& e, std::span<const MacroRecord> macros) {
    // An empty result makes the export leave "action" out. The entry then rests on its numbers
    // alone, so a text that reads back differently cannot contradict them on import.
    std::string text = ActionTextOf(e, macros, KeyNames::English);
    if (text.empty()) return text;
    const ParsedAction back = ParseActionText(text, macros);
    return back.error.empty() && back.kind == e.kind && back.value == e.value ? text : std::string();
}

// Gives the fields as the document names them. Bytes outside those fields, such as action slots
// past the count or name units after the NUL, are not shown; MacroRoundTrips detects when that
// loses something.
Json MacroJson(const MacroRecord& m) {
    Json j;
    j["id"] = m.id;
    j["name"] = MacroName(m);
    j["cycles"] = m.cycles;
    j["playMode"] = m.playMode;
    j["isNew"] = m.isNew;
    j["reserved0"] = m.reserved0;
    j["reserved1"] = m.reserved1;
    Json actions = Json::array();
    for (size_t i = 0; i < MacroActionCount(m); ++i) {
        const MacroAction& a = m.actions[i];
        // The code is what import uses; keyName is there for the reader and counts only when
        // "code" has been removed.
        actions.push_back({{"code", a.key}, {"keyName", KeyTextOfSlot(SlotFromCode(a.key), KeyNames::English)}, {"release", a.release},
                           {"delay", a.delay}});
    }
    j["actions"] = std::move(actions);
    return j;
}

// ---- Reading the document ------------------------------------------------------------------------

class DocError {
public:
    bool failed() const { return !message_.empty(); }
    const std::string& message() const { return message_; }
    // Keeps the first message and ignores later ones. Readers can therefore carry on with
    // placeholder values after a failure without hiding its cause, as long as the caller checks
    // failed() before using the result.
    void set(const std::string& path, const std::string& what) {
        if (message_.empty()) message_ = path + ": " + what;
    }

private:
    std::string message_;
};

// An unsigned integer member no larger than max; def when absent and not required.
std::optional<uint64_t> Unsigned(const Json& object, const char* name, const std::string& path, uint64_t max,
                                 DocError& err, std::optional<uint64_t> def = std::nullopt) {
    // An empty result without a default means an error has been recorded, so callers that go on
    // with value_or(0) rely on err to have the value thrown away.
    const auto it = object.find(name);
    if (it == object.end()) {
        if (!def) err.set(path + "." + name, "missing");
        return def;
    }
    // The parser stores only non-negative whole numbers as unsigned, so -1, 1.5 and "1" are all
    // refused here, as is 256 where max is 255.
    if (!it->is_number_unsigned() || it->get<uint64_t>() > max) {
        err.set(path + "." + name, "expected an integer 0.." + std::to_string(max));
        return std::nullopt;
    }
    return it->get<uint64_t>();
}

// Both an absent member and one of the wrong type give an empty result, but only the wrong type
// records an error. Callers that require the member must report its absence themselves.
std::optional<std::string> Text(const Json& object, const char* name, const std::string& path, DocError& err) {
    const auto it = object.find(name);
    if (it == object.end()) return std::nullopt;
    if (!it->is_string()) {
        err.set(path + "." + name, "expected a string");
        return std::nullopt;
    }
    return it->get<std::string>();
}

// Decodes upper or lower case digits. Absent gives an empty optional without an error, which lets
// callers treat the presence of the member as a switch.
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
        // The byte starts at 0 and takes one digit per pass: for "2f" it is 2 after the first and
        // 2 << 4 | 15 = 0x2F after the second.
        out[i / 2] = static_cast<char>(out[i / 2] << 4 | v);
    }
    return out;
}

// Returns a pointer into the parsed document, valid only while that document lives unchanged. Null
// stands for both absent and wrong type; the latter also sets err.
const Json* Member(const Json& object, const char* name, const std::string& path, Json::value_t type, DocError& err) {
    const auto it = object.find(name);
    if (it == object.end()) return nullptr;
    if (it->type() != type) {
        err.set(path + "." + name, type == Json::value_t::array ? "expected an array" : "expected an object");
        return nullptr;
    }
    return &*it;
}

// The header's fields as the document names them. A fixed field must hold the format's value;
// a worked-out one (lengths, counts, the checksum) is written for the reader and made anew on
// import; a taken one is read as the document gives it, up to its largest value.
enum class FieldUse { Fixed, WorkedOut, Taken };
// One row drives both directions: the export calls get for the value to print, and ReadHeader uses
// use, value and set to check and store it.
struct HeaderField {
    const char* name;
    FieldUse use;
    uint64_t value;  // Fixed: the format's value; Taken: the largest value
    uint64_t (*get)(const ImageHeader&);
    void (*set)(ImageHeader&, uint64_t);
};
// The member's own name becomes the name in the document, so renaming an ImageHeader field changes
// the format and leaves existing documents with a name that is no longer read. The cast in set
// narrows silently; the row's largest value has to fit the field.
#define KEYVANE_HEADER_FIELD(member, use, value)                                             \
    HeaderField {                                                                            \
        #member, use, value, [](const ImageHeader& h) -> uint64_t { return h.member; },      \
            [](ImageHeader& h, uint64_t v) { h.member = static_cast<decltype(h.member)>(v); } \
    }
// The rows also set the order in which the header is written. deviceBlock is an array and is
// handled apart from the table in both directions.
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

// Without a "header" object the image keeps what the caller put in it. Worked-out fields are not
// even looked at, so stale lengths or checksums in an edited document do no harm.
void ReadHeader(const Json& doc, ImageHeader& h, DocError& err) {
    const Json* header = Member(doc, "header", "$", Json::value_t::object, err);
    if (!header) return;
    const std::string path = "$.header";
    for (const HeaderField& f : kHeaderFields) {
        if (f.use == FieldUse::Fixed) {
            // An absent fixed field takes the format's value as its default and passes; only a
            // different number is refused.
            if (const auto v = Unsigned(*header, f.name, path, 0xFFFF, err, f.value); v && *v != f.value)
                err.set(path + "." + f.name, "must be " + std::to_string(f.value));
        } else if (f.use == FieldUse::Taken) {
            f.set(h, Unsigned(*header, f.name, path, f.value, err, 0).value_or(0));
        }
    }
    if (const Json* block = Member(*header, "deviceBlock", path, Json::value_t::array, err)) {
        if (block->size() != 8) err.set(path + ".deviceBlock", "expected 8 numbers");
        // A wrong length has been reported by now, but the loop still runs, so it is held to 8 to
        // stay inside deviceBlock.
        for (size_t i = 0; i < std::min<size_t>(8, block->size()); ++i) {
            const Json& v = (*block)[i];
            if (!v.is_number_unsigned() || v.get<uint64_t>() > 0xFFFFFFFF)
                err.set(path + ".deviceBlock[" + std::to_string(i) + "]", "expected an integer 0..4294967295");
            else
                h.deviceBlock[i] = v.get<uint32_t>();
        }
    }
}

// Appends the records in document order, which is the table order and so the keyboard's numbering.
// No "macros" member means an empty table.
void ReadMacros(const Json& doc, std::vector<MacroRecord>& macros, DocError& err) {
    const Json* list = Member(doc, "macros", "$", Json::value_t::array, err);
    if (!list) return;
    if (list->size() > kMaxMacros) return err.set("$.macros", "more than " + std::to_string(kMaxMacros) + " macros");
    macros.reserve(list->size());
    for (size_t k = 0; k < list->size() && !err.failed(); ++k) {
        const std::string path = "$.macros[" + std::to_string(k) + "]";
        const Json& j = (*list)[k];
        if (!j.is_object()) return err.set(path, "expected an object");
        MacroRecord& m = macros.emplace_back();
        // Zero in every byte, so members the document omits and action slots past its last action
        // are zero. MacroRoundTrips compares whole records and depends on this.
        std::memset(&m, 0, sizeof m);
        // "raw" is the complete record and replaces the other fields: while it is present, edits
        // to the name or actions of that macro have no effect.
        if (const std::optional<std::string> raw = HexBytes(j, "raw", path, err)) {
            if (raw->size() != kMacroRecordBytes)
                return err.set(path + ".raw", "expected " + std::to_string(kMacroRecordBytes) + " bytes");
            std::memcpy(&m, raw->data(), kMacroRecordBytes);
            continue;
        }
        // The id has no default, so a macro without one is refused. The number is held only to 16
        // bits here, not to 1..100.
        m.id = static_cast<uint16_t>(Unsigned(j, "id", path, 0xFFFF, err).value_or(0));
        const std::optional<std::string> name = Text(j, "name", path, err);
        // SetMacroName would cut a longer name without notice, so it is refused first. The limit
        // counts UTF-16 units, and a character outside the basic plane takes two of them.
        if (name && (!IsValidUtf8(*name) || Utf16Length(*name) > kMaxMacroNameChars))
            return err.set(path + ".name", "expected UTF-8 text of at most " + std::to_string(kMaxMacroNameChars) + " UTF-16 units");
        // The record ends its name at the first NUL: one inside would cut the name silently.
        if (name && name->find('\0') != std::string::npos) return err.set(path + ".name", "a string cannot hold NUL");
        if (name) SetMacroName(m, *name);
        m.cycles = static_cast<uint8_t>(Unsigned(j, "cycles", path, 0xFF, err, 1).value_or(1));
        m.playMode = static_cast<uint16_t>(Unsigned(j, "playMode", path, 0xFFFF, err, 0).value_or(0));
        m.isNew = static_cast<uint16_t>(Unsigned(j, "isNew", path, 0xFFFF, err, 0).value_or(0));
        m.reserved0 = static_cast<uint8_t>(Unsigned(j, "reserved0", path, 0xFF, err, 0).value_or(0));
        m.reserved1 = static_cast<uint16_t>(Unsigned(j, "reserved1", path, 0xFFFF, err, 0).value_or(0));
        const Json* actions = Member(j, "actions", path, Json::value_t::array, err);
        if (!actions) continue;
        if (actions->size() > kMaxMacroActions)
            return err.set(path + ".actions", "more than " + std::to_string(kMaxMacroActions) + " actions");
        // Set only after the bound above, which keeps the count within both the 2000 slots and 16
        // bits.
        m.actionCount = static_cast<uint16_t>(actions->size());
        for (size_t i = 0; i < actions->size() && !err.failed(); ++i) {
            const std::string at = path + ".actions[" + std::to_string(i) + "]";
            const Json& a = (*actions)[i];
            if (!a.is_object()) return err.set(at, "expected an object");
            std::optional<uint64_t> code;
            // "code" wins when both are present. With neither, this branch is taken as well, so
            // the message says that "code" is missing.
            if (a.contains("code") || !a.contains("keyName")) {
                code = Unsigned(a, "code", at, 0xFFFF, err);
            } else if (const std::optional<std::string> key = Text(a, "keyName", at, err)) {
                // Slots from kGSlotBankA on are refused like unknown names, so a macro action
                // cannot name them.
                if (const std::optional<int> slot = SlotFromKeyText(*key); slot && *slot < kGSlotBankA)
                    code = CodeFromSlot(static_cast<KeySlot>(*slot));
                else
                    err.set(at + ".keyName", "no key is named \"" + *key + "\"");
            }
            m.actions[i].key = static_cast<uint16_t>(code.value_or(0));
            m.actions[i].release = static_cast<uint16_t>(Unsigned(a, "release", at, 0xFFFF, err, 0).value_or(0));
            m.actions[i].delay = static_cast<uint32_t>(Unsigned(a, "delay", at, 0xFFFFFFFF, err, 0).value_or(0));
        }
    }
}

// Entries; the strings of kinds 3 and 6 go into pool when the area is packed from them.
void ReadEntries(const Json& doc, ConfigImage& image, std::span<const MacroRecord> macros, bool rawArea,
                 StringPool& pool, DocError& err) {
    const Json* list = Member(doc, "entries", "$", Json::value_t::array, err);
    if (!list) return;
    // Entry indexes met so far. A repeat would overwrite the earlier entry and count its string
    // twice in the pool's total, so it is an error.
    std::set<int> seen;
    for (size_t k = 0; k < list->size() && !err.failed(); ++k) {
        const std::string path = "$.entries[" + std::to_string(k) + "]";
        const Json& j = (*list)[k];
        if (!j.is_object()) return err.set(path, "expected an object");
        const int block = static_cast<int>(Unsigned(j, "block", path, kProfileBlocks - 1, err).value_or(0));
        std::optional<uint64_t> slot;
        // "slot" wins over "key", as the export writes both where the slot has a name. With
        // neither, the error is a missing "slot".
        if (j.contains("slot") || !j.contains("key")) {
            slot = Unsigned(j, "slot", path, kSlotsPerBlock - 1, err);
        } else if (const std::optional<std::string> key = Text(j, "key", path, err)) {
            if (const std::optional<int> s = SlotFromKeyText(*key)) slot = *s;
            else err.set(path + ".key", "no key is named \"" + *key + "\"");
        }
        // Must come before the next line: slot is empty only when an error was recorded, and it is
        // dereferenced there.
        if (err.failed()) return;
        const int index = EntryIndex(block, static_cast<int>(*slot));
        if (!seen.insert(index).second) return err.set(path, "a second entry for block " + std::to_string(block) + " slot " + std::to_string(*slot));
        KeyEntry& e = image.entries[index];
        std::optional<ParsedAction> parsed;
        if (const std::optional<std::string> action = Text(j, "action", path, err)) {
            parsed = ParseActionText(*action, macros);
            if (!parsed->error.empty()) return err.set(path + ".action", parsed->error);
        }
        // The numbers are read when "kind" is given or when there is no action to take them from;
        // without either, the missing "kind" is the error.
        if (j.contains("kind") || !parsed) {
            e.kind = static_cast<uint16_t>(Unsigned(j, "kind", path, 0xFFFF, err).value_or(0));
            e.value = static_cast<uint32_t>(Unsigned(j, "value", path, 0xFFFFFFFF, err, 0).value_or(0));
            // An action edited without its numbers (or the other way round) is a mistake to show.
            if (parsed && !err.failed() && (parsed->kind != e.kind || parsed->value != e.value))
                return err.set(path, "\"action\" and \"kind\"/\"value\" say different things; keep one of them");
        } else {
            e.kind = parsed->kind;
            e.value = parsed->value;
        }
        e.aux = static_cast<uint16_t>(Unsigned(j, "aux", path, 0xFFFF, err, 0).value_or(0));
        e.colourFlag = static_cast<uint32_t>(Unsigned(j, "colourFlag", path, 0xFFFFFFFF, err, 0).value_or(0));
        e.reserved = static_cast<uint32_t>(Unsigned(j, "reserved", path, 0xFFFFFFFF, err, 0).value_or(0));
        // With a raw area the entry's value already is an offset into it, so "text" is ignored.
        // Otherwise the text goes into the pool and PackStrings later sets the offset.
        if (KindHasString(e.kind) && !rawArea) {
            std::optional<std::string> text = Text(j, "text", path, err);
            // An explicit "text" comes first; the string inside the action text is used only when
            // there is none.
            if (!text && parsed && KindHasString(parsed->kind)) text = parsed->text;
            if (text) {
                if (!IsValidUtf8(*text)) return err.set(path + ".text", "expected UTF-8 text");
                StringSlot& s = pool.slots[index];
                s.text = Utf8ToUtf16(*text);
                if (s.text.find(u'\0') != std::u16string::npos) return err.set(path + ".text", "a string cannot hold NUL");
                // Two bytes per unit plus the NUL: "ab" takes 6. An empty string still takes 2,
                // which tells it apart from a slot without a string, whose length is 0.
                s.byteLength = static_cast<uint32_t>(2 * s.text.size() + 2);
                pool.totalBytes += s.byteLength;
            }
        }
    }
}

// Whether the record's fields, read back as a document gives them, make the same record.
bool MacroRoundTrips(const MacroRecord& m) {
    // Runs the same reader an import uses. A record with actionCount 3 and leftover bytes in
    // actions[3] fails, because that slot reads back as zero; so does a count above 2000, which
    // comes back as 2000.
    std::vector<MacroRecord> back;
    DocError err;
    ReadMacros(Json{{"macros", Json::array({MacroJson(m)})}}, back, err);
    return !err.failed() && back.size() == 1 && std::memcmp(&back[0], &m, sizeof m) == 0;
}

std::string Place(std::string_view document, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < std::min(byte, document.size()); ++i) {
        if (document[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

// Needs the bytes of a file that has passed CheckProfileHeader, as Split does. The outer layout is
// put together by hand so that each entry and each macro action gets a line of its own, while
// dump() does the quoting and escaping.
std::string ProfileFileToJson(std::string_view fileBytes) {
    const FileParts parts = Split(fileBytes);
    const ConfigImage& image = *parts.image;
    const ImageHeader& h = image.header;

    auto pool = std::make_unique<StringPool>();
    const bool canonical = StringsAreCanonical(image, parts.area, *pool);

    Json header;
    for (const HeaderField& f : kHeaderFields) header[f.name] = f.get(h);
    header["deviceBlock"] = Json(std::vector<uint32_t>(std::begin(h.deviceBlock), std::end(h.deviceBlock)));

    std::string out = "{\n  \"format\": " + Json(kFormat).dump() + ",\n  \"formatVersion\": " +
                      std::to_string(kFormatVersion) + ",\n  \"header\": " + header.dump() + ",\n  \"entries\": [";
    bool first = true;
    static const KeyEntry zero{};
    for (int i = 0; i < kEntryCount; ++i) {
        const KeyEntry& e = image.entries[i];
        // Entries that are zero throughout are left out. Import starts from a zeroed image, so an
        // absent entry comes back the same.
        if (std::memcmp(&e, &zero, sizeof e) == 0) continue;
        const int slot = i % kSlotsPerBlock;
        Json j;
        j["block"] = i / kSlotsPerBlock;
        j["slot"] = slot;
        if (slot < kGSlotBankA + kGSlotCount) j["key"] = KeyTextOfSlot(slot, KeyNames::English);
        if (const std::string action = ReadableAction(e, parts.macros); !action.empty()) j["action"] = action;
        j["kind"] = e.kind;
        // For a string entry the value is its offset in the area. When the strings are canonical,
        // packing on import gives that offset again; otherwise it is needed to go with
        // "stringArea".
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
        // The actions were moved out, so their emptied member is removed before the remaining
        // fields are dumped on one line.
        j.erase("actions");
        std::string text = j.dump();
        // Drops the closing brace so that the actions and perhaps "raw" can follow; it is put back
        // when the text is added to out.
        text.pop_back();
        text += ",\"actions\": [";
        for (size_t i = 0; i < actions.size(); ++i) text += std::string(i ? ",\n      " : "\n      ") + actions[i].dump();
        text += actions.empty() ? "]" : "\n    ]";
        if (!MacroRoundTrips(m)) text += ",\n    \"raw\": \"" + Hex(&m, sizeof m) + "\"";
        out += std::string(k ? ",\n    " : "\n    ") + text + "}";
    }
    out += parts.macros.empty() ? "]" : "\n  ]";
    // Its presence switches import to taking the area as it stands, so from then on editing a
    // "text" in the document changes nothing.
    if (!canonical) out += ",\n  \"stringArea\": \"" + Hex(parts.area.data(), parts.area.size()) + "\"";
    if (!parts.trailing.empty()) out += ",\n  \"trailingBytes\": \"" + Hex(parts.trailing.data(), parts.trailing.size()) + "\"";
    return out + "\n}\n";
}

namespace {

// Declared ahead of its definition further down. The separate unnamed namespace blocks of one
// source file are the same namespace, so the two match.
ProfileFromJson FromJson(std::string_view document);

}  // namespace

ProfileFromJson ProfileFileFromJson(std::string_view document) {
    ProfileFromJson result;
    // The largest profile file a keyboard can take makes a document of about 92 MiB and a
    // million values (a hundred macros of 2000 actions, the string area in hex and its texts);
    // anything past these bounds is no profile document, and parsing it would take gigabytes.
    if (document.size() > kMaxProfileJsonBytes) {
        result.error = "$: larger than any profile document (" + std::to_string(kMaxProfileJsonBytes) + " bytes)";
        return result;
    }
    try {
        // Runs on the plain text before any tree is built, so too many values or too deep nesting
        // is refused before the parser spends memory on it.
        if (std::optional<std::string> wrong = ScanJsonDocument(document, kMaxProfileJsonValues, kMaxProfileJsonDepth)) {
            result.error = *wrong;
            return result;
        }
        result = FromJson(document);
    } catch (const std::bad_alloc&) {
        // Starts from an empty result so that nothing half made is returned with the error.
        result = {};
        result.error = "$: not enough memory to read the document";
    }
    // Messages from FromJson can repeat key names from the document at whatever length they have
    // there. On success the error is empty.
    result.error = ClipQuoted(result.error);
    return result;
}

namespace {

// Stops at the first error with ok unset and no bytes. Running out of memory is not reported here
// but thrown to ProfileFileFromJson.
ProfileFromJson FromJson(std::string_view document) {
    ProfileFromJson result;
    Json doc;
    try {
        doc = Json::parse(document.begin(), document.end());
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // Cuts the library's own prefix with its position, since Place supplies the line and
        // column.
        if (const size_t at = what.find("syntax error"); at != std::string::npos) what = what.substr(at);
        // The library counts bytes from 1 and Place from 0, so byte 5 becomes offset 4; a byte of
        // 0 is kept at the start.
        result.error = Place(document, e.byte ? e.byte - 1 : 0) + ": " + what;
        return result;
    } catch (const std::bad_alloc&) {
        // bad_alloc is also a std::exception, so without this handler the next one would turn it
        // into an ordinary document error.
        throw;
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    DocError err;
    // "format" must be present, while an absent "formatVersion" counts as version 1. A wrong type
    // keeps the more exact message of Text or Unsigned, since the first error stays.
    if (!doc.is_object()) err.set("$", "expected an object");
    else if (Text(doc, "format", "$", err) != std::optional<std::string>(std::string(kFormat)))
        err.set("$.format", "must be \"" + std::string(kFormat) + "\"");
    else if (Unsigned(doc, "formatVersion", "$", 0xFFFF, err, kFormatVersion) != std::optional<uint64_t>(kFormatVersion))
        err.set("$.formatVersion", "this program reads version " + std::to_string(kFormatVersion));
    if (err.failed()) return result.error = err.message(), result;

    auto image = std::make_unique<ConfigImage>();
    // The image is later copied to the output byte for byte, so whatever the document does not
    // mention has to be zero.
    std::memset(image.get(), 0, sizeof *image);
    // Set before ReadHeader, which overwrites it only when the document has a "deviceBlock".
    std::memcpy(image->header.deviceBlock, kDefaultDeviceBlock, sizeof kDefaultDeviceBlock);
    ImageHeader saved{};
    ReadHeader(doc, image->header, err);
    // Keeps the fields taken from the document, so they can be put back after RefreshHeader has
    // rebuilt the header.
    saved = image->header;
    std::vector<MacroRecord> macros;
    ReadMacros(doc, macros, err);
    // Read before the entries, because ReadEntries has to know whether strings come from this area
    // or from their texts.
    const std::optional<std::string> rawArea = err.failed() ? std::nullopt : HexBytes(doc, "stringArea", "$", err);
    auto pool = std::make_unique<StringPool>();
    if (!err.failed()) ReadEntries(doc, *image, macros, rawArea.has_value(), *pool, err);
    const std::optional<std::string> trailing = err.failed() ? std::nullopt : HexBytes(doc, "trailingBytes", "$", err);
    if (err.failed()) return result.error = err.message(), result;

    std::string area;
    if (rawArea) {
        area = *rawArea;
    } else {
        // Also writes the offsets into the image's entries, so it must run before the image is
        // copied into the result.
        const std::vector<uint8_t> packed = PackStrings(*image, *pool);
        area.assign(reinterpret_cast<const char*>(packed.data()), packed.size());
    }
    // The header's fileSize has 32 bits, so a longer file is refused before its length would be
    // cut down.
    if (ProfileFileLength(macros.size(), area.size()) > std::numeric_limits<uint32_t>::max())
        return result.error = "$: the profile file would be 4 GiB or larger", result;
    RefreshHeader(*image, static_cast<uint16_t>(macros.size()), static_cast<uint32_t>(area.size()));
    image->header.reserved1 = saved.reserved1;
    image->header.reserved2 = saved.reserved2;
    image->header.reserved3 = saved.reserved3;
    image->header.flag = saved.flag;
    // Worked out last, once the restored fields are in place; a checksum made before them would
    // describe a different header.
    image->header.checksum = HeaderChecksum(image->header);

    std::string& bytes = result.bytes;
    bytes.assign(reinterpret_cast<const char*>(image.get()), kImageBytes);
    if (!macros.empty()) bytes.append(reinterpret_cast<const char*>(macros.data()), macros.size() * kMacroRecordBytes);
    bytes += area;
    // Comes after the length fileSize states, so it is not counted there. The check below accepts
    // a file longer than its fileSize.
    if (trailing) bytes += *trailing;
    // Catches what the readers did not bound, such as a "stringArea" larger than
    // kMaxStringAreaBytes. The bytes are cleared so that a failed result carries none.
    if (CheckProfileHeader(bytes, bytes.size()) != ProfileHeaderCheck::Valid)
        return result.bytes.clear(), result.error = "$: the document does not make a valid profile file", result;
    result.ok = true;
    return result;
}

}  // namespace

}  // namespace keyvane
