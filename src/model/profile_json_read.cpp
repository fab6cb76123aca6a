// Reading a profile document back into the profile file (ProfileFileFromJson, model/profile_json.h).
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <vector>

#include "model/action_text.h"
#include "model/json_scan.h"
#include "model/key_table.h"
#include "model/profile_file.h"
#include "model/profile_json.h"
#include "model/profile_json_doc.h"
#include "model/profile_json_header.h"
#include "model/profile_json_macros.h"
#include "model/string_pool.h"
#include "platform/text_encoding.h"

namespace keyvane {

using namespace profile_json;

namespace {

// Entries; the strings of kinds 3 and 6 go into pool when the area is packed from them.
void ReadEntries(const Json& doc, ConfigImage& image, std::span<const MacroRecord> macros, bool rawArea,
                 StringPool& pool, DocError& err) {
    const Json* list = Member(doc, "entries", "$", Json::value_t::array, err);
    if (!list) return;
    std::set<int> seen;
    for (size_t k = 0; k < list->size() && !err.failed(); ++k) {
        const std::string path = "$.entries[" + std::to_string(k) + "]";
        const Json& j = (*list)[k];
        if (!j.is_object()) return err.set(path, "expected an object");
        const int block = static_cast<int>(Unsigned(j, "block", path, kProfileBlocks - 1, err).value_or(0));
        std::optional<uint64_t> slot;
        if (j.contains("slot") || !j.contains("key")) {
            slot = Unsigned(j, "slot", path, kSlotsPerBlock - 1, err);
        } else if (const std::optional<std::string> key = Text(j, "key", path, err)) {
            if (const std::optional<int> s = SlotFromKeyText(*key)) slot = *s;
            else err.set(path + ".key", "no key is named \"" + *key + "\"");
        }
        if (err.failed()) return;
        const int index = EntryIndex(block, static_cast<int>(*slot));
        if (!seen.insert(index).second) return err.set(path, "a second entry for block " + std::to_string(block) + " slot " + std::to_string(*slot));
        KeyEntry& e = image.entries[index];
        std::optional<ParsedAction> parsed;
        if (const std::optional<std::string> action = Text(j, "action", path, err)) {
            parsed = ParseActionText(*action, macros);
            if (!parsed->error.empty()) return err.set(path + ".action", parsed->error);
        }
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
        if (KindHasString(e.kind) && !rawArea) {
            std::optional<std::string> text = Text(j, "text", path, err);
            if (!text && parsed && KindHasString(parsed->kind)) text = parsed->text;
            if (text) {
                if (!IsValidUtf8(*text)) return err.set(path + ".text", "expected UTF-8 text");
                StringSlot& s = pool.slots[index];
                s.text = Utf8ToUtf16(*text);
                if (s.text.find(u'\0') != std::u16string::npos) return err.set(path + ".text", "a string cannot hold NUL");
                s.byteLength = static_cast<uint32_t>(2 * s.text.size() + 2);
                pool.totalBytes += s.byteLength;
            }
        }
    }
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

ProfileFromJson FromJson(std::string_view document) {
    ProfileFromJson result;
    Json doc;
    try {
        doc = Json::parse(document.begin(), document.end());
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        if (const size_t at = what.find("syntax error"); at != std::string::npos) what = what.substr(at);
        result.error = Place(document, e.byte ? e.byte - 1 : 0) + ": " + what;
        return result;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    DocError err;
    if (!doc.is_object()) err.set("$", "expected an object");
    else if (Text(doc, "format", "$", err) != std::optional<std::string>(std::string(kFormat)))
        err.set("$.format", "must be \"" + std::string(kFormat) + "\"");
    else if (Unsigned(doc, "formatVersion", "$", 0xFFFF, err, kFormatVersion) != std::optional<uint64_t>(kFormatVersion))
        err.set("$.formatVersion", "this program reads version " + std::to_string(kFormatVersion));
    if (err.failed()) return result.error = err.message(), result;

    auto image = std::make_unique<ConfigImage>();
    std::memset(image.get(), 0, sizeof *image);
    std::memcpy(image->header.deviceBlock, kDefaultDeviceBlock, sizeof kDefaultDeviceBlock);
    ImageHeader saved{};
    ReadHeader(doc, image->header, err);
    saved = image->header;
    std::vector<MacroRecord> macros;
    ReadMacros(doc, macros, err);
    const std::optional<std::string> rawArea = err.failed() ? std::nullopt : HexBytes(doc, "stringArea", "$", err);
    auto pool = std::make_unique<StringPool>();
    if (!err.failed()) ReadEntries(doc, *image, macros, rawArea.has_value(), *pool, err);
    const std::optional<std::string> trailing = err.failed() ? std::nullopt : HexBytes(doc, "trailingBytes", "$", err);
    if (err.failed()) return result.error = err.message(), result;

    std::string area;
    if (rawArea) {
        area = *rawArea;
    } else {
        const std::vector<uint8_t> packed = PackStrings(*image, *pool);
        area.assign(reinterpret_cast<const char*>(packed.data()), packed.size());
    }
    if (ProfileFileLength(macros.size(), area.size()) > std::numeric_limits<uint32_t>::max())
        return result.error = "$: the profile file would be 4 GiB or larger", result;
    RefreshHeader(*image, static_cast<uint16_t>(macros.size()), static_cast<uint32_t>(area.size()));
    image->header.reserved1 = saved.reserved1;
    image->header.reserved2 = saved.reserved2;
    image->header.reserved3 = saved.reserved3;
    image->header.flag = saved.flag;
    image->header.checksum = HeaderChecksum(image->header);

    std::string& bytes = result.bytes;
    bytes.assign(reinterpret_cast<const char*>(image.get()), kImageBytes);
    if (!macros.empty()) bytes.append(reinterpret_cast<const char*>(macros.data()), macros.size() * kMacroRecordBytes);
    bytes += area;
    if (trailing) bytes += *trailing;
    if (CheckProfileHeader(bytes, bytes.size()) != ProfileHeaderCheck::Valid)
        return result.bytes.clear(), result.error = "$: the document does not make a valid profile file", result;
    result.ok = true;
    return result;
}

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
        if (std::optional<std::string> wrong = ScanJsonDocument(document, kMaxProfileJsonValues, kMaxProfileJsonDepth)) {
            result.error = *wrong;
            return result;
        }
        result = FromJson(document);
    } catch (const std::bad_alloc&) {
        result = {};
        result.error = "$: not enough memory to read the document";
    }
    result.error = ClipQuoted(result.error);
    return result;
}

}  // namespace keyvane
