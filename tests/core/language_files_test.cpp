// The shipped language files (Lang0409.ini English, Lang0415.ini Polish), read through the
// program's own lookups from the build's program folder: every text the program asks for is
// there in both languages, texts used as formats hold exactly the conversion their caller
// passes and no other text holds one, and the Polish file is a translation.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/key_table.h"
#include "model/lang_text.h"
#include "platform/ini_file.h"
#include "platform/text_encoding.h"

namespace keyvane {
namespace {

constexpr int kEnglish = 0;
constexpr int kPolish = 1;
constexpr int kLanguages[] = {kEnglish, kPolish};

enum class Section { Text, Light, Mode };

// What a text is used as, which decides what it may hold.
enum class Use {
    Label,          // a caption, name or short label: may read the same in both languages
    Prose,          // a sentence or phrase a user reads: must be translated
    NumberFormat,   // filled with one integer (%d, %i, %u, %x, %X)
    StringFormat,   // filled with one string (%s)
    KeyCodeFormat,  // "UNKNOWN_KEY": filled with the 16-bit key code
    SettingName,    // a name under which a setting is stored: the same in every language
};

struct RequiredText {
    Section section;
    const char* key;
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

// A text to check: a required one, or any key of the key tables (key names are labels).
struct CheckedText {
    Section section;
    std::string key;
    Use use;
};

// The required texts, then every text key of the key table (which holds the multimedia keys
// too), so the list follows the table.
std::vector<CheckedText> AllRequiredTexts() {
    std::vector<CheckedText> all;
    for (const RequiredText& text : kRequiredTexts) all.push_back({text.section, text.key, text.use});
    std::set<std::string_view> seen;
    for (const KeyInfo& info : KeyTable) {
        if (!info.textKey.empty() && seen.insert(info.textKey).second) {
            all.push_back({Section::Text, std::string(info.textKey), Use::Label});
        }
    }
    return all;
}

const char* SectionName(Section section) {
    switch (section) {
        case Section::Text:
            return "TEXT";
        case Section::Light:
            return "LIGHT";
        case Section::Mode:
            return "MODE";
    }
    return "";
}

// Every key of both files with its use: the table's, or Label for a key the table does not name.
std::vector<CheckedText> AllTextsInTheFiles() {
    std::vector<CheckedText> all;
    const std::vector<CheckedText> required = AllRequiredTexts();
    for (Section section : {Section::Text, Section::Light, Section::Mode}) {
        std::set<std::string> keys;
        for (uint32_t id : LanguageIds) {
            for (const std::string& key : IniKeyNames(LanguageFilePath(id), SectionName(section)))
                keys.insert(key);
        }
        for (const std::string& key : keys) {
            Use use = Use::Label;
            for (const CheckedText& text : required) {
                if (text.section == section && text.key == key) use = text.use;
            }
            all.push_back({section, key, use});
        }
    }
    return all;
}

std::string Lookup(const CheckedText& text, int language) {
    switch (text.section) {
        case Section::Text:
            return LangText(text.key, language);
        case Section::Light:
            return LangLight(text.key, language);
        case Section::Mode:
            return LangMode(text.key, language);
    }
    return {};
}

// The printf conversions of a text, each as its conversion character ('%' for "%%"). A
// conversion with an argument-taken width or precision, a length modifier or no conversion
// character at all is reported as '?', so it can never pass as an allowed one.
std::string Conversions(std::string_view text) {
    std::string found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            found += '%';
            i = j;
            continue;
        }
        while (j < text.size() && std::string_view("-+ #0").find(text[j]) != std::string_view::npos) ++j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        if (j < text.size() && text[j] == '.') {
            ++j;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        }
        const bool known =
            j < text.size() && std::string_view("diuxXs").find(text[j]) != std::string_view::npos;
        found += known ? text[j] : '?';
        i = j;
    }
    return found;
}

std::string AllowedConversions(Use use) {
    switch (use) {
        case Use::NumberFormat:
            return "diuxX";
        case Use::KeyCodeFormat:
            return "diuxX";
        case Use::StringFormat:
            return "s";
        default:
            return "";
    }
}

bool HasPolishLetter(std::string_view text) {
    for (std::string_view letter :
         {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż", "Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż"}) {
        if (text.find(letter) != std::string_view::npos) return true;
    }
    return false;
}

class LanguageFiles : public ::testing::Test {
  protected:
    void SetUp() override { setenv("KEYVANE_PROGRAM_DIR", KEYVANE_PROGRAM_DIR, 1); }
    void TearDown() override { unsetenv("KEYVANE_PROGRAM_DIR"); }
};

TEST_F(LanguageFiles, EveryTextTheProgramAsksForIsThereInBothLanguages) {
    for (int language : kLanguages) {
        for (const CheckedText& text : AllRequiredTexts()) {
            const std::string value = Lookup(text, language);
            EXPECT_NE(value, "#Error") << text.key << " is missing in language " << language;
            EXPECT_FALSE(value.empty()) << text.key << " is empty in language " << language;
        }
    }
}

// A lookup cuts a value at 259 UTF-16 units, so a longer one would reach the user cut short.
TEST_F(LanguageFiles, NoValueIsLongerThanALookupReturns) {
    for (uint32_t id : LanguageIds) {
        for (const CheckedText& text : AllTextsInTheFiles()) {
            const auto raw = IniFindString(LanguageFilePath(id), SectionName(text.section), text.key,
                                           std::numeric_limits<size_t>::max());
            if (!raw) continue;  // a key of the other file only; the lookups above catch it
            EXPECT_LE(Utf8ToUtf16(*raw).size(), kIniValueMax) << text.key << " in language " << id;
        }
    }
}

// Every key of both files, not only the required ones: a '%' in a text that is not a format
// would be shown as it stands or, worse, taken for a conversion by a later caller.
TEST_F(LanguageFiles, OnlyFormatTextsHoldAConversionAndExactlyTheirOwn) {
    for (int language : kLanguages) {
        for (const CheckedText& text : AllTextsInTheFiles()) {
            const std::string conversions = Conversions(Lookup(text, language));
            const std::string allowed = AllowedConversions(text.use);
            if (allowed.empty()) {
                EXPECT_EQ(conversions, "")
                    << text.key << " in language " << language << " holds a '%' but is not used as a format";
                continue;
            }
            int own = 0;
            for (char c : conversions) {
                if (c == '%') continue;  // "%%" prints a percent sign
                EXPECT_NE(allowed.find(c), std::string::npos)
                    << text.key << " in language " << language << " has conversion %" << c;
                ++own;
            }
            EXPECT_EQ(own, 1) << text.key << " in language " << language
                              << " must take exactly the one argument its caller passes";
        }
    }
}

TEST_F(LanguageFiles, PolishTextsAreTranslations) {
    bool anyPolishLetter = false;
    for (const CheckedText& text : AllRequiredTexts()) {
        const std::string english = Lookup(text, kEnglish);
        const std::string polish = Lookup(text, kPolish);
        anyPolishLetter = anyPolishLetter || HasPolishLetter(polish);
        EXPECT_FALSE(HasPolishLetter(english)) << text.key << ": \"" << english << "\"";
        if (text.use == Use::Prose || text.use == Use::NumberFormat || text.use == Use::StringFormat ||
            text.use == Use::KeyCodeFormat) {
            EXPECT_NE(polish, english) << text.key << " is not translated";
        }
        if (text.use == Use::SettingName) {
            EXPECT_EQ(polish, english) << text.key
                                       << " names a stored setting; a language change "
                                          "must not lose it";
        }
    }
    EXPECT_TRUE(anyPolishLetter);
}

// Values that only survive the file's quoting rules when written with care: key legends made of
// INI punctuation, and text pieces that are joined to others and so keep their blanks.
TEST_F(LanguageFiles, PunctuationAndBlanksReachTheProgramAsWritten) {
    struct Case {
        const char* key;
        const char* english;
        const char* polish;
    };
    constexpr Case kCases[] = {
        {"IDS_KEYBOARD_EQU", "=", "="},
        {"IDS_KEYBOARD_SEM", ";", ";"},
        {"IDS_KEYBOARD_QUOT", "'", "'"},
        {"IDS_KEYBOARD_AV", "\\", "\\"},
        {"IDS_KEYBOARD_AID1", "`", "`"},
        {"IDS_KEYBOARD_UP", "↑", "↑"},
        {"KEY_PROMPT_SET", " – reassigned", " – zmieniono"},
        {"KEY_PROMPT_SINGLE", " (key: ", " (klawisz: "},
        {"PROFILE_TIP", "Active profile: ", "Aktywny profil: "},
        {"MACRO_NEW_PREFIX", "Macro ", "Makro "},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(LangText(c.key, kEnglish), c.english) << c.key;
        EXPECT_EQ(LangText(c.key, kPolish), c.polish) << c.key;
    }
}

}  // namespace
}  // namespace keyvane
