#include "model/profile_json_macros.h"

#include <cstring>

#include "model/action_text.h"
#include "model/key_table.h"
#include "platform/text_encoding.h"

namespace keyvane::profile_json {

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
        actions.push_back({{"code", a.key}, {"keyName", KeyTextOfSlot(SlotFromCode(a.key), KeyNames::English)}, {"release", a.release},
                           {"delay", a.delay}});
    }
    j["actions"] = std::move(actions);
    return j;
}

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
        std::memset(&m, 0, sizeof m);
        if (const std::optional<std::string> raw = HexBytes(j, "raw", path, err)) {
            if (raw->size() != kMacroRecordBytes)
                return err.set(path + ".raw", "expected " + std::to_string(kMacroRecordBytes) + " bytes");
            std::memcpy(&m, raw->data(), kMacroRecordBytes);
            continue;
        }
        m.id = static_cast<uint16_t>(Unsigned(j, "id", path, 0xFFFF, err).value_or(0));
        const std::optional<std::string> name = Text(j, "name", path, err);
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
        m.actionCount = static_cast<uint16_t>(actions->size());
        for (size_t i = 0; i < actions->size() && !err.failed(); ++i) {
            const std::string at = path + ".actions[" + std::to_string(i) + "]";
            const Json& a = (*actions)[i];
            if (!a.is_object()) return err.set(at, "expected an object");
            std::optional<uint64_t> code;
            if (a.contains("code") || !a.contains("keyName")) {
                code = Unsigned(a, "code", at, 0xFFFF, err);
            } else if (const std::optional<std::string> key = Text(a, "keyName", at, err)) {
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

bool MacroRoundTrips(const MacroRecord& m) {
    std::vector<MacroRecord> back;
    DocError err;
    ReadMacros(Json{{"macros", Json::array({MacroJson(m)})}}, back, err);
    return !err.failed() && back.size() == 1 && std::memcmp(&back[0], &m, sizeof m) == 0;
}

}  // namespace keyvane::profile_json
