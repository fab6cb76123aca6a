/*
 * Builds the lists of texts that the language-file tests walk through, and reads a single text
 * back in one language. A hand-kept table pairs a section and key with the use of the text;
 * AllRequiredTexts copies it and appends the names from the key table. AllTextsInTheFiles goes the
 * other way: it starts from the keys found in the language files and takes their use from that
 * required list, with Label as the fallback. Entries from either list can be handed to Lookup,
 * which picks the program function for the entry's section. No list is kept between calls, so each
 * call builds its own.
 */
#include "core/language_texts.h"

#include <set>
#include <string_view>

#include "model/key_table.h"
#include "model/lang_text.h"
#include "platform/ini_file.h"

namespace keyvane::test {
namespace {

// A row of the hand-kept table. It has the same fields as CheckedText but holds the key as a plain
// pointer to a string literal, which lets the whole table be constexpr. The rows are brace lists
// in the order section, key, use, so a change to the field order here has to be made in the table
// too.
struct RequiredText {
    // Part of the identity of a text: keys are looked up and compared together with their section,
    // so one key name may stand in two sections with different uses. An effect code filed under
    // Section::Light would be looked up with LangLight instead of LangMode.
    Section section;
    // Has to be spelled as in the language files, odd spellings such as "PROFILE_SEELCT_PROMPT2"
    // included, because AllTextsInTheFiles compares the characters exactly. With a spelling
    // changed only here, the file's key would fall back to Label and the required list would ask
    // for a different key.
    const char* key;
    // Decides what the format test accepts. A StringFormat text must hold exactly one %s, a
    // NumberFormat or KeyCodeFormat text exactly one integer conversion, and a Label, Prose or
    // SettingName text no '%' at all, so even "%%" fails there. Change the use together with the
    // caller that fills the text.
    Use use;
};

// Every text the screens, messages and lighting panel look up, except the key names of the key
// table (added by AllRequiredTexts).
constexpr RequiredText kRequiredTexts[] = {
    // Main window and tray
    {Section::Text, "MAIN_CAPTION", Use::Prose},
    {Section::Text, "MAIN_HELP_PROMPT", Use::Prose},
    {Section::Text, "MAIN_MINIMIZE_PROMPT", Use::Prose},
    {Section::Text, "MAIN_MENU_PROMPT", Use::Prose},
    {Section::Text, "MAIN_CLOSE_PROMPT", Use::Prose},
    {Section::Text, "MAIN_PROMPT_DEFAULT", Use::Prose},
    {Section::Text, "MAIN_PROMPT_INPORT", Use::Prose},
    {Section::Text, "MAIN_SWITCH_COLOR_TEXT", Use::Prose},
    {Section::Text, "MAIN_SWITCH_FUNCTION_TEXT", Use::Prose},
    {Section::Text, "MAIN_NO_DEVICE_PROMPT", Use::Prose},
    {Section::Text, "PROFILE_1", Use::Prose},
    {Section::Text, "PROFILE_2", Use::Prose},
    {Section::Text, "PROFILE_3", Use::Prose},
    {Section::Text, "PROFILE_MACRO", Use::Prose},
    {Section::Text, "PROFILE_DEFAULT", Use::Prose},
    {Section::Text, "PROFILE_OK", Use::Label},
    {Section::Text, "PROFILE_CANCLE", Use::Prose},
    {Section::Text, "PROFILE_APPLY", Use::Prose},
    {Section::Text, "MENU_1", Use::Prose},
    {Section::Text, "MENU_2", Use::Prose},
    {Section::Text, "MENU_11", Use::Prose},
    {Section::Text, "MENU_22", Use::Prose},
    {Section::Text, "MENU_33", Use::Prose},
    {Section::Text, "IDS_TrayTip_Keyboard", Use::Prose},
    {Section::Text, "KEYBOARD_TRAY_DESC", Use::Prose},
    // About dialog
    {Section::Text, "LANG_ABOUT_TITLE", Use::Prose},
    {Section::Text, "GUANYU_JIESHAO", Use::Prose},
    {Section::Text, "GUANYU_BANQUAN", Use::Prose},
    {Section::Text, "LANG_ABOUT_OK", Use::Label},
    // Tray menu language choice and the About dialog's Help
    {Section::Text, "TRAY_LANGUAGE", Use::Prose},
    {Section::Text, "LANGUAGE_NAME_0409", Use::Label},
    {Section::Text, "LANGUAGE_NAME_0415", Use::Label},
    {Section::Text, "ABOUT_HELP", Use::Prose},
    {Section::Text, "ABOUT_VERSION", Use::StringFormat},
    // Key assignment captions and the keyboard functions
    {Section::Text, "KEY_PROMPT_SET", Use::Prose},
    {Section::Text, "KEY_PROMPT_SINGLE", Use::Prose},
    {Section::Text, "KEY_PROMPT_MACRO", Use::Prose},
    {Section::Text, "KEY_PROMPT_MEDIA", Use::Prose},
    {Section::Text, "KEY_PROMPT_FUNCTION", Use::Prose},
    {Section::Text, "FUNC_KEY_DESC1", Use::Prose},
    {Section::Text, "FUNC_KEY_DESC2", Use::Prose},
    {Section::Text, "FUNC_KEY_DESC3", Use::Prose},
    {Section::Text, "FUNC_KEY_DESC4", Use::Prose},
    {Section::Text, "FUNC_KEY_DESC5", Use::Prose},
    {Section::Text, "FUNC_KEY_DESC6", Use::Prose},
    {Section::Text, "FUNC_KEY_DESC7", Use::Prose},
    {Section::Text, "FUNC_KEY_DESC8", Use::Prose},
    {Section::Text, "FUNC_KEY_DESC9", Use::Prose},
    {Section::Text, "FUNC_KEY_DESC10", Use::Prose},
    {Section::Text, "FUNC_KEY_DESC11", Use::Prose},
    // Composite key dialog
    {Section::Text, "MACRO_EDIT_TISHI", Use::Prose},
    {Section::Text, "SINGLE_KEY", Use::Prose},
    {Section::Text, "MULTI_MEDIA", Use::Label},
    {Section::Text, "FUNCTION_KEY", Use::Prose},
    {Section::Text, "KEY_SETTING_TISHI", Use::Prose},
    {Section::Text, "MACRO_SETTING", Use::Prose},
    {Section::Text, "A_RECORD", Use::Prose},
    {Section::Text, "MACRO_OK", Use::Label},
    {Section::Text, "MACRO_CANCLE", Use::Prose},
    {Section::Text, "IDS_MACRO_KB_KEY", Use::Prose},
    {Section::Text, "IDS_MACRO_MOU_KEY", Use::Prose},
    {Section::Text, "MACRO_CYCLES", Use::Prose},
    {Section::Text, "RECORD_DELAY", Use::Prose},
    {Section::Text, "SINGLE_STATIC", Use::Prose},
    {Section::Text, "MACRO_NAME_SETTING", Use::Prose},
    {Section::Text, "MEDIA_EDIT_TISHI", Use::Prose},
    {Section::Text, "FUNCTION_TISHI", Use::Prose},
    {Section::Text, "A_TOP", Use::Prose},
    {Section::Text, "A_UP", Use::Prose},
    {Section::Text, "A_DOWN", Use::Prose},
    {Section::Text, "A_BOTTOM", Use::Prose},
    {Section::Text, "A_DELETE", Use::Prose},
    {Section::Text, "A_CLEAR", Use::Prose},
    {Section::Text, "COMPOSITE_PROMPT_CLEAR", Use::Prose},
    {Section::Text, "COMPOSITE_PROMPT_OSK", Use::Prose},
    // Macro page
    {Section::Text, "MACRO_KEYS_TISHI", Use::Prose},
    {Section::Text, "MACRO_ACTION_TISHI", Use::Prose},
    {Section::Text, "MACRO_DELAY_MS", Use::Prose},
    {Section::Text, "MACRO_ACTION_ERR_DELAY_MAX", Use::NumberFormat},
    {Section::Text, "MACRO_ACTION_RECORD_DELAY", Use::SettingName},
    {Section::Text, "MACRO_ERR_MAX", Use::NumberFormat},
    {Section::Text, "MACRO_NEW_PREFIX", Use::Prose},
    {Section::Text, "MACRO_ACTION_RECORD", Use::Prose},
    {Section::Text, "MACRO_ACTION_STOP_RECORD", Use::Prose},
    {Section::Text, "MACRO_ACTION_CLEAR_CONFIRM", Use::Prose},
    {Section::Text, "MACRO_DELETE_CONFIRM_OF_KEYS", Use::Prose},
    // Profile manager
    {Section::Text, "PROFILE_FORMAT_ERROR", Use::StringFormat},
    {Section::Text, "PROFILE_NEW", Use::Prose},
    {Section::Text, "DEFAULT_PROFILE_NAME", Use::Prose},
    {Section::Text, "PROFILE_TIP", Use::Prose},
    {Section::Text, "PROFILE_SELECT_PROMPT", Use::Prose},
    {Section::Text, "PROFILE_SEELCT_PROMPT2", Use::Prose},
    // Profile manager dialog: title, columns, buttons
    {Section::Text, "PROFILE_MANAGER_TITLE", Use::Prose},
    {Section::Text, "PROFILE_COLUMN_ACTIVE", Use::Prose},
    {Section::Text, "PROFILE_COLUMN_NAME", Use::Prose},
    {Section::Text, "PROFILE_COLUMN_PATH", Use::Label},
    {Section::Text, "PROFILE_ADD", Use::Prose},
    {Section::Text, "PROFILE_LOAD", Use::Prose},
    {Section::Text, "PROFILE_DELETE", Use::Prose},
    // Keyboard link
    {Section::Text, "EXTRA_MACRO_TOO_LONG", Use::Prose},
    {Section::Text, "EXTRA_PROFILE_SPACE_TIGHT", Use::Prose},
    {Section::Text, "MAIN_DEFAULT_MATRIX_PROMPT", Use::Prose},
    {Section::Text, "EXTRA_LIGHTING_NOT_KEPT", Use::Prose},
    {Section::Text, "EXTRA_PROFILE_NOT_KEPT", Use::Prose},
    {Section::Text, "EXTRA_CACHE_NOT_SAVED", Use::StringFormat},
    // Key names that no key table row carries
    {Section::Text, "UNKNOWN_KEY", Use::KeyCodeFormat},
    // The ten user modes of the per-key lighting effect
    {Section::Text, "USER_MODE1", Use::Prose},
    {Section::Text, "USER_MODE2", Use::Prose},
    {Section::Text, "USER_MODE3", Use::Prose},
    {Section::Text, "USER_MODE4", Use::Prose},
    {Section::Text, "USER_MODE5", Use::Prose},
    {Section::Text, "USER_MODE6", Use::Prose},
    {Section::Text, "USER_MODE7", Use::Prose},
    {Section::Text, "USER_MODE8", Use::Prose},
    {Section::Text, "USER_MODE9", Use::Prose},
    {Section::Text, "USER_MODE10", Use::Prose},
    // keyvane-ctl: keys the keyboard cannot hold (files hardening)
    {Section::Text, "CTL_KEY_NOT_ON_KEYBOARD", Use::StringFormat},
    // A key the keyboard cannot store: the key dialog's note and the key tooltip's part
    {Section::Text, "COMPOSITE_FILE_ONLY", Use::StringFormat},
    {Section::Text, "MAIN_EXIT_PROMPT", Use::Prose},
    {Section::Text, "FILE_FILTER_BACKUP", Use::Prose},
    {Section::Text, "FILE_FILTER_ALL", Use::Prose},
    {Section::Text, "PROFILE_FILE_NOT_ON_KEYBOARD", Use::StringFormat},
    {Section::Text, "PROFILE_ROW_MISSING", Use::Prose},
    {Section::Text, "PROFILE_ROW_NO_ACCESS", Use::Prose},
    {Section::Text, "PROFILE_ROW_NOT_A_FILE", Use::Prose},
    {Section::Text, "PROFILE_ROW_TOO_LARGE", Use::Prose},
    {Section::Text, "PROFILE_ROW_DAMAGED", Use::Prose},
    {Section::Text, "MAIN_BACKUP_DONE", Use::StringFormat},
    {Section::Text, "MAIN_BACKUP_FAILED", Use::StringFormat},
    {Section::Text, "MAIN_RESTORE_DONE", Use::Prose},
    {Section::Text, "MAIN_SWITCH_TIP", Use::Prose},
    {Section::Text, "LIGHT_KEYS_NEED_PER_KEY", Use::Prose},
    {Section::Text, "LIGHT_D_KEYS_ONLY", Use::Prose},
    {Section::Text, "LIGHT_TIP_PAINT", Use::Prose},
    {Section::Text, "LIGHT_TIP_ERASE", Use::Prose},
    {Section::Text, "LIGHT_TIP_ALL_ON", Use::Prose},
    {Section::Text, "LIGHT_TIP_ALL_OFF", Use::Prose},
    {Section::Text, "KEY_PROMPT_FILE_ONLY", Use::Prose},
    // Lighting panel captions
    {Section::Light, "Usb", Use::Prose},
    {Section::Light, "Deng", Use::Prose},
    {Section::Light, "Light", Use::Prose},
    {Section::Light, "FX", Use::Prose},
    {Section::Light, "Speed", Use::Prose},
    {Section::Light, "Color", Use::Prose},
    {Section::Light, "JColor", Use::Prose},
    {Section::Light, "DC", Use::Prose},
    {Section::Light, "Tool", Use::Prose},
    {Section::Light, "LEDOFF", Use::Prose},
    // Lighting effects, by effect code
    {Section::Mode, "1", Use::Prose},
    {Section::Mode, "2", Use::Prose},
    {Section::Mode, "3", Use::Prose},
    {Section::Mode, "4", Use::Prose},
    {Section::Mode, "5", Use::Prose},
    {Section::Mode, "6", Use::Prose},
    {Section::Mode, "7", Use::Prose},
    {Section::Mode, "8", Use::Prose},
    {Section::Mode, "9", Use::Prose},
    {Section::Mode, "10", Use::Prose},
    {Section::Mode, "11", Use::Prose},
    {Section::Mode, "12", Use::Prose},
    {Section::Mode, "13", Use::Prose},
    {Section::Mode, "14", Use::Prose},
    {Section::Mode, "15", Use::Prose},
    {Section::Mode, "16", Use::Prose},
    {Section::Mode, "17", Use::Prose},
    {Section::Mode, "18", Use::Prose},
    {Section::Mode, "19", Use::Prose},
    {Section::Mode, "20", Use::Prose},
    {Section::Mode, "21", Use::Prose},
    {Section::Mode, "22", Use::Prose},
    {Section::Mode, "23", Use::Prose},
    {Section::Mode, "24", Use::Prose},
    {Section::Mode, "25", Use::Prose},
    {Section::Mode, "26", Use::Prose},
    {Section::Mode, "27", Use::Prose},
    {Section::Mode, "28", Use::Prose},
    {Section::Mode, "254", Use::Prose},
    // Start at log-in, earlier configurations, a keyboard that cannot be opened
    {Section::Text, "MENU_AUTOSTART", Use::Prose},
    {Section::Text, "MENU_HISTORY", Use::Prose},
    {Section::Text, "HISTORY_RESTORE_PROMPT", Use::StringFormat},
    {Section::Text, "HISTORY_EMPTY", Use::Prose},
    {Section::Text, "MAIN_NO_ACCESS_PROMPT", Use::StringFormat},
    {Section::Text, "IDS_TrayTip_NoAccess", Use::Prose},
    // Profiles by the application in front
    {Section::Text, "MENU_APP_PROFILES", Use::Prose},
    {Section::Text, "APPS_WAIT_KEY_DIALOG", Use::Prose},
    {Section::Text, "APPS_WAIT_PROFILE_MANAGER", Use::Prose},
    {Section::Text, "APPS_WAIT_UNSAVED", Use::Prose},
    // The application profiles dialog
    {Section::Text, "APPS_TITLE", Use::Label},
    {Section::Text, "APPS_CLOSE", Use::Label},
    {Section::Text, "APPS_ADD", Use::Label},
    {Section::Text, "APPS_CHANGE", Use::Label},
    {Section::Text, "APPS_REMOVE", Use::Label},
    {Section::Text, "APPS_PICK", Use::Label},
    {Section::Text, "APPS_COLUMN_APP", Use::Label},
    {Section::Text, "APPS_COLUMN_TITLE", Use::Label},
    {Section::Text, "APPS_COLUMN_PROFILE", Use::Label},
    {Section::Text, "APPS_APP_LABEL", Use::Label},
    {Section::Text, "APPS_TITLE_LABEL", Use::Label},
    {Section::Text, "APPS_PROFILE_LABEL", Use::Label},
    {Section::Text, "APPS_WAIT_APP_PROFILES", Use::Prose},
    {Section::Text, "MENU_APP_RULES", Use::Prose},
    {Section::Text, "APPS_UP_TIP", Use::Prose},
    {Section::Text, "APPS_DOWN_TIP", Use::Prose},
    {Section::Text, "APPS_NOMATCH_LABEL", Use::Prose},
    {Section::Text, "APPS_LEAVE_AS_IT_IS", Use::Prose},
    {Section::Text, "APPS_ANY_APP", Use::Prose},
    {Section::Text, "APPS_ANY_TITLE", Use::Prose},
    {Section::Text, "APPS_APP_PLACEHOLDER", Use::Prose},
    {Section::Text, "APPS_TITLE_PLACEHOLDER", Use::Prose},
    {Section::Text, "APPS_PICK_HINT_CLICK", Use::Prose},
    {Section::Text, "APPS_PICK_HINT_LIST", Use::Prose},
    {Section::Text, "APPS_PICK_CLICK", Use::Prose},
    {Section::Text, "APPS_PICK_CANCELLED", Use::Prose},
    {Section::Text, "APPS_PICK_UNAVAILABLE", Use::Prose},
    {Section::Text, "APPS_PICKED_NOTHING", Use::Prose},
    {Section::Text, "APPS_SEEN_NONE", Use::Prose},
    {Section::Text, "APPS_EMPTY_RULE", Use::Prose},
    {Section::Text, "APPS_BAD_RULE", Use::Prose},
    {Section::Text, "APPS_CHANGED_OUTSIDE", Use::Prose},
    {Section::Text, "APPS_WATCH_XWAYLAND_ONLY", Use::Prose},
    {Section::Text, "APPS_WATCH_GNOME", Use::Prose},
    {Section::Text, "APPS_WATCH_X11", Use::Prose},
    {Section::Text, "APPS_WATCH_WLR", Use::Prose},
    {Section::Text, "APPS_WATCH_KWIN", Use::Prose},
    {Section::Text, "APPS_WATCH_SHELL", Use::Prose},
    {Section::Text, "APPS_WATCH_WAITING", Use::Prose},
    {Section::Text, "APPS_WATCH_NONE_NO_X11", Use::Prose},
    {Section::Text, "APPS_WATCH_NONE_NO_DISPLAY", Use::Prose},
    {Section::Text, "APPS_WATCH_NONE_X_UNREACHABLE", Use::Prose},
    {Section::Text, "APPS_WATCH_NONE_NO_SCREEN", Use::Prose},
    {Section::Text, "APPS_WATCH_NONE_NO_WAYLAND", Use::Prose},
    {Section::Text, "APPS_WATCH_NONE_NO_WAYLAND_DISPLAY", Use::Prose},
    {Section::Text, "APPS_WATCH_NONE_WAYLAND_UNREACHABLE", Use::Prose},
    {Section::Text, "APPS_WATCH_NONE_COMPOSITOR_SILENT", Use::Prose},
    {Section::Text, "APPS_WATCH_NONE_NO_WINDOW_LIST", Use::Prose},
    {Section::Text, "APPS_BAD_APP_PATTERN", Use::StringFormat},
    {Section::Text, "APPS_BAD_TITLE_PATTERN", Use::StringFormat},
    {Section::Text, "APPS_PICKED", Use::StringFormat},
    {Section::Text, "APPS_WATCH_ACTIVE", Use::StringFormat},
    {Section::Text, "APPS_WATCH_NONE", Use::StringFormat},
    {Section::Text, "APPS_PROFILE_N", Use::NumberFormat},
    // A desktop without a notification area; help that nothing can show
    {Section::Text, "MAIN_NO_TRAY_PROMPT", Use::Prose},
    {Section::Text, "HELP_NOT_OPENED", Use::StringFormat},
    // Firmware update dialog
    {Section::Text, "UPDATE_CAPTION", Use::Prose},
    {Section::Text, "UPDATE_OPEN", Use::Label},
    {Section::Text, "UPDATE_BACKUP", Use::Label},
    {Section::Text, "UPDATE_START", Use::Label},
    {Section::Text, "UPDATE_CANCEL", Use::Label},
    {Section::Text, "UPDATE_MSG_CHOOSE_UPDATER", Use::Prose},
    {Section::Text, "UPDATE_MSG_NO_BOOT_MODE", Use::Prose},
    {Section::Text, "UPDATE_MSG_CANNOT_START", Use::Prose},
    {Section::Text, "UPDATE_MSG_BACKUP_DONE", Use::Prose},
    {Section::Text, "UPDATE_MSG_BACKUP_FAILED", Use::Prose},
    // Macro page: memory budget line and button tips
    {Section::Text, "MACRO_BUDGET", Use::StringFormat},
    {Section::Text, "MACRO_BUDGET_NO_NAMES", Use::StringFormat},
    {Section::Text, "MACRO_BUDGET_TOO_BIG", Use::StringFormat},
    {Section::Text, "MACRO_BUDGET_UNKNOWN", Use::NumberFormat},
    {Section::Text, "MACRO_ADD_TIP", Use::Prose},
    {Section::Text, "MACRO_DELETE_TIP", Use::Prose},
};

}  // namespace

// Table rows come first, in table order, then the key names in the order in which the key table
// first mentions them. AllTextsInTheFiles takes its uses from this list, so a new text that is
// filled with an argument needs a row in the table before its '%' is accepted.
std::vector<CheckedText> AllRequiredTexts() {
    std::vector<CheckedText> all;
    // The key pointer becomes a std::string here, so the entries own their keys. Rows are copied
    // without a check for duplicates: a row entered twice in the table is returned twice.
    for (const RequiredText& text : kRequiredTexts) all.push_back({text.section, text.key, text.use});
    // Holds views into the key table's characters rather than copies, so it depends on that table
    // staying in place during the loop. It starts empty and knows nothing of the rows copied
    // above; it removes repeats within the key table only.
    std::set<std::string_view> seen;
    for (const KeyInfo& info : KeyTable) {
        // Rows of the key table can share a text key, and the set lets only the first through: the
        // second member of insert's result is true just when the value was new. With the text keys
        // "A", "", "B", "A" the list gains "A" and "B". The test for an empty key comes first, so
        // a row without a text key adds nothing to the set or the list.
        if (!info.textKey.empty() && seen.insert(info.textKey).second) {
            // Label lets a key name read the same in both languages, where Prose would demand a
            // translation. It also means that a key name may not hold a '%'.
            all.push_back({Section::Text, std::string(info.textKey), Use::Label});
        }
    }
    return all;
}

// Supplies the section name with which AllTextsInTheFiles asks IniKeyNames for keys. The results
// are string literals, so the pointer stays valid for the whole run and must not be freed. Lookup
// chooses a function instead of a name, so a new Section value needs a case in both switches and a
// place in the section loop of AllTextsInTheFiles.
const char* SectionName(Section section) {
    switch (section) {
        case Section::Text:
            return "TEXT";
        case Section::Light:
            return "LIGHT";
        case Section::Mode:
            return "MODE";
    }
    // Reached only by a value outside the enumerators, as each of them has its own case. Because
    // the switch has no default label, a compiler that checks switches over enums can point out an
    // enumerator added without a case.
    return "";
}

// Also finds keys that no table mentions, which a walk over the required texts would pass by. The
// reverse does not hold: a required text that neither file has is not in the result, because the
// required list only supplies uses. A check for absent texts has to start from AllRequiredTexts.
std::vector<CheckedText> AllTextsInTheFiles() {
    std::vector<CheckedText> all;
    const std::vector<CheckedText> required = AllRequiredTexts();
    // The result is grouped by section in this order. A section left out of this list would drop
    // its keys from the result without any error.
    for (Section section : {Section::Text, Section::Light, Section::Mode}) {
        // Declared inside the section loop so that equal key names in different sections stay
        // apart. The set merges the files: a key that both have comes out once, and a key that
        // only one has still comes out and can be looked up in either language. The order is by
        // character, not by number, so the effect codes "1", "2" and "10" come out as "1", "10",
        // "2".
        std::set<std::string> keys;
        // These ids select the files, whereas Lookup takes an index, 0 for English and 1 for
        // Polish. The two kinds of number are not interchangeable.
        for (uint32_t id : LanguageIds) {
            for (const std::string& key : IniKeyNames(LanguageFilePath(id), SectionName(section)))
                keys.insert(key);
        }
        for (const std::string& key : keys) {
            // The starting value stands when no required entry matches. It is strict about
            // formats: a file key unknown to the tables whose text holds "%d" stays a Label, the
            // format test allows it no conversion, and the found "d" makes the test fail until the
            // key gets a row with its real use.
            Use use = Use::Label;
            // The search does not stop at the first match, so the last matching entry decides.
            // Since key names follow the table rows in the required list, a key present in both
            // ends up as Label.
            for (const CheckedText& text : required) {
                if (text.section == section && text.key == key) use = text.use;
            }
            all.push_back({section, key, use});
        }
    }
    return all;
}

// Only the section and key steer the lookup; the use is for the caller to judge the result by. For
// example, {Section::Mode, "28", Use::Prose} with language 1 becomes LangMode("28", 1), the Polish
// name of that effect.
std::string Lookup(const CheckedText& text, int language) {
    switch (text.section) {
        case Section::Text:
            return LangText(text.key, language);
        case Section::Light:
            return LangLight(text.key, language);
        case Section::Mode:
            return LangMode(text.key, language);
    }
    // Only a section outside the enumerators gets here. The format test would accept the empty
    // text for a Label or Prose entry, but for a format entry it would count 0 conversions where
    // it expects 1.
    return {};
}

}  // namespace keyvane::test
