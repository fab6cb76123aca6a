/*
 * Checks the conversion between the binary profile file and its JSON document in both directions.
 * Binary files are built from the working configuration and then patched at known byte offsets;
 * each must survive the trip to JSON and back without losing a byte. Content that the named fields
 * can express appears readably, and the rest is carried as hexadecimal. Further tests fix the
 * document's wording, the defaults filled in for a short hand-written document, and the error
 * text, which begins with the path or the line and column of the fault.
 */
#include "model/profile_json.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/lang_text.h"
#include "model/profile_file.h"
#include "model/profile_store.h"
#include "support/profile_bytes.h"
#include "support/temp_folder.h"
#include "support/working_config_fixture.h"

namespace keyvane {
namespace {

namespace fs = std::filesystem;

class ProfileJson : public test::WorkingConfigTest {
protected:
    // The base class goes first because it prepares the working configuration. The environment
    // overrides below are members, so they are already in force when the language is stored.
    void SetUp() override {
        test::WorkingConfigTest::SetUp();
        StoreLanguageId(1033);
    }

    // The profile file of the working configuration as the program saves it.
    static std::string Saved() {
        // ProgramMade calls this while it still holds workingLock; the direct call for the default
        // case runs without it.
        std::string bytes;
        EXPECT_TRUE(WriteImageFile(bytes));
        return bytes;
    }

    // A file the program makes: assignments in every block, G keys, macros, strings.
    static std::string ProgramMade() {
        std::lock_guard lock(workingLock);
        ConfigImage& image = *Working().image;
        // The initialisers run kind, aux, value, colourFlag, reserved. This one maps Enter (slot
        // 0x1C) to A (0x1E) with the colour flag set.
        image.entries[EntryIndex(0, 0x1C)] = {KindKey, 0, 0x1E, 1, 0};
        image.entries[EntryIndex(0, 0x3B)] = {KindLaunchProgram, 0, 0, 0, 0};
        // Value 4 is the id of the first macro below, which is how the document can show the
        // action by the macro's name. Slot 267 is G3 of bank B.
        image.entries[EntryIndex(1, 267)] = {KindPlayMacro, 3, 4, 0, 0};
        image.entries[EntryIndex(2, 0x10)] = {KindTextBlock, 0, 0, 0, 0};
        image.entries[EntryIndex(2, 0x11)] = {KindTextBlock, 0, 0, 0, 0};  // no string
        image.entries[EntryIndex(3, 0x12)] = {KindFunction, 0, 1, 0, 0};
        image.entries[EntryIndex(0, 0x3A)] = {KindKey, 0, 0x39, 0, 0};       // Caps Lock -> Space ("Spacja")
        image.entries[EntryIndex(1, 0x3B)] = {KindMultimedia, 0, 1, 0, 0};  // F1 -> Play/Pause
        // The quotes, backslash, newline, tab and non-BMP character need escaping in JSON or a
        // surrogate pair in UTF-16, so these strings exercise both conversions.
        SetEntryString(EntryIndex(0, 0x3B), u"/usr/bin/say \"hi\"\\");
        SetEntryString(EntryIndex(2, 0x10), u"line1\nline2\t\u00e9\U0001F600");
        MacroRecord a = NewMacro(u"Quote \" macro", 4);
        a.isNew = 0;
        a.actionCount = 2;
        // The fields are delay, key code and release: press A after 50, release it after 120.
        a.actions[0] = {50, 0x1E, 0};
        a.actions[1] = {120, 0x1E, 1};
        // An empty name must survive as well, and the id 9 shows that ids need not follow the
        // position in the table.
        MacroRecord b = NewMacro(u"", 9);
        b.isNew = 0;
        ReplaceMacroTable({a, b});
        return Saved();
    }

    // Declared first because config_ takes its path from it; members are built in this order and
    // destroyed in reverse.
    test::TempFolder temp_;
    // The quoted name is the environment variable, the unquoted one a macro set by the build.
    test::ScopedEnv program_{"KEYVANE_PROGRAM_DIR", std::string(KEYVANE_PROGRAM_DIR)};
    test::ScopedEnv config_{"XDG_CONFIG_HOME", temp_.path().string()};
};

TEST_F(ProfileJson, EveryKindOfFileComesBackByteForByte) {
    const std::string made = ProgramMade();
    // Crafted: what the program never writes but a valid file may hold.
    const std::string reserved = test::WithHeader(made, [](ImageHeader& h) {
        h.reserved1 = 0xDEADBEEF;
        h.reserved2 = 7;
        h.reserved3 = 0xFFFF;
        h.flag = 1;
        h.deviceBlock[6] = 0x12345678;
    });
    std::string oddEntries = made;
    const KeyEntry odd{KindKey, 0xFFFF, 0x1234, 0xFFFFFFFF, 0xA5A5A5A5};
    // The header takes 64 bytes and each entry 16. EntryIndex(3, 511) is 2047, the last of 2048
    // entries, so this writes bytes 32816 to 32831, the end of the image. The header is left alone
    // and must still check as valid.
    std::memcpy(oddEntries.data() + 64 + 16 * EntryIndex(3, 511), &odd, sizeof odd);  // block 3, past the G keys
    // String area not packed as the program packs it: a second entry shares a string, an odd
    // offset, and bytes no entry uses.
    std::string shared = made;
    {
        KeyEntry e;
        std::memcpy(&e, shared.data() + 64 + 16 * EntryIndex(0, 0x3B), sizeof e);
        // For a text entry, value is the byte offset of its string in the string area. Adding 1
        // points into the middle of the first UTF-16 unit, which the packed form cannot reproduce.
        KeyEntry twin{KindTextBlock, 0, e.value + 1, 0, 0};
        std::memcpy(shared.data() + 64 + 16 * EntryIndex(1, 0x20), &twin, sizeof twin);
    }
    // The string area is the last part of the file, so the four bytes extend it. Both stringBytes
    // and fileSize must grow by 4, or the header would contradict itself.
    std::string garbageArea = test::WithHeader(made + std::string("\x01\x02\x03\x04", 4), [](ImageHeader& h) {
        h.stringBytes += 4;
        h.fileSize += 4;
    });
    std::string unpaired = made;
    {
        KeyEntry e;
        std::memcpy(&e, unpaired.data() + 64 + 16 * EntryIndex(0, 0x3B), sizeof e);
        // A high surrogate followed by an ordinary character has no valid UTF-8 form, so the
        // string cannot be written as JSON text. It replaces the string's first character, found
        // behind the image and the two macro records.
        const char16_t lone = 0xD800;
        std::memcpy(unpaired.data() + kImageBytes + 2 * kMacroRecordBytes + e.value, &lone, 2);
    }
    // Macro records with bytes their fields do not show.
    std::string macroTail = made;
    // The name starts the record in two-byte units, so byte 400 is unit 200, far beyond the 13
    // characters of the name. Actions start at byte 512 and take 8 bytes each; number 1999 ends at
    // 512 + 8 * 2000 = 16512, the record size, while actionCount is only 2.
    macroTail[kImageBytes + 2 * 200] = 'x';                           // name field after its NUL
    macroTail[kImageBytes + 512 + 8 * 1999 + 1] = 1;                  // an action past actionCount
    std::string loneName = made;
    // A low surrogate with no high one before it, so this name has no UTF-8 form either.
    const char16_t hi = 0xDC00;
    std::memcpy(loneName.data() + kImageBytes + kMacroRecordBytes, &hi, 2);  // second macro's name
    std::string trailing = made + "tail";

    // The first case calls Saved() again and needs the default configuration, not the one
    // ProgramMade filled.
    test::ResetWorkingConfig();
    const struct {
        const char* name;
        std::string bytes;
        bool readable;  // no bytes carried in hexadecimal
    } cases[] = {
        {"default", Saved(), true},
        {"program made", made, true},
        {"reserved header fields", reserved, true},
        {"odd entry fields", oddEntries, true},
        {"shared string", shared, false},
        {"unused area bytes", garbageArea, false},
        {"unpaired surrogate in a string", unpaired, false},
        {"macro bytes past its fields", macroTail, false},
        {"unpaired surrogate in a name", loneName, false},
        {"bytes after the file", trailing, false},
    };
    for (const auto& c : cases) {
        // A file that fails the header check would make the rest of the case meaningless, so the
        // test stops here.
        ASSERT_EQ(CheckProfileHeader(c.bytes, c.bytes.size()), ProfileHeaderCheck::Valid) << c.name;
        const std::string doc = ProfileFileToJson(c.bytes);
        // These three fields are where the document falls back to hexadecimal: a whole macro
        // record, the string area, or the bytes past fileSize. Finding one in a readable case
        // means that detail was needlessly lost to the reader.
        const bool hex = doc.find("\"raw\"") != std::string::npos || doc.find("\"stringArea\"") != std::string::npos ||
                         doc.find("\"trailingBytes\"") != std::string::npos;
        EXPECT_EQ(hex, !c.readable) << c.name;
        const ProfileFromJson back = ProfileFileFromJson(doc);
        ASSERT_TRUE(back.ok) << c.name << ": " << back.error;
        EXPECT_TRUE(back.bytes == c.bytes) << c.name;
    }
}

TEST_F(ProfileJson, DocumentShowsNamesActionsAndStringsInEveryLanguageAlike) {
    const std::string made = ProgramMade();
    const std::string doc = ProfileFileToJson(made);
    // The same bytes are converted again under another language id; a translated key name such as
    // "Spacja" for Space would make the two documents differ.
    StoreLanguageId(1045);
    EXPECT_EQ(ProfileFileToJson(made), doc) << "names are written in English whatever the language";
    // Fragments are compared as text, so field order and spacing count too. The F1 entry has no
    // "value": that would be a string offset, and the document gives the string itself instead.
    for (const char* part : {
             R"({"block":0,"slot":28,"key":"Enter","action":"A","kind":2,"value":30,"aux":0,"colourFlag":1,"reserved":0})",
             R"("key":"G3B","action":"macro:Quote \" macro","kind":4,"value":4,"aux":3)",
             R"("key":"F1","kind":3,"aux":0,"colourFlag":0,"reserved":0,"text":"/usr/bin/say \"hi\"\\"})",
             R"("text":"line1\nline2\té😀")", R"("action":"function:1")", R"("key":"Caps Lock","action":"Space")",
             R"("action":"media:Play/Pause")",
             R"({"id":4,"name":"Quote \" macro","cycles":1,"playMode":0,"isNew":0,"reserved0":0,"reserved1":0,"actions": [)",
             R"({"code":30,"keyName":"A","release":1,"delay":120})"})
        EXPECT_NE(doc.find(part), std::string::npos) << part << "\n" << doc;
}

TEST_F(ProfileJson, HandWrittenDocumentUsesNamesWhereNumbersAreLeftOut) {
    // The macro is named before the "macros" array appears, so names must be resolved whatever the
    // order. "CapsLock" is accepted for the key that the program writes as "Caps Lock".
    const ProfileFromJson made = ProfileFileFromJson(R"({"format": "keyvane-profile",
        "entries": [{"block": 1, "key": "CapsLock", "action": "off"},
                    {"block": 0, "key": "G2B", "action": "macro:Greet"},
                    {"block": 0, "slot": 59, "kind": 6, "text": "hello"}],
        "macros": [{"id": 5, "name": "Greet", "actions": [{"keyName": "H", "delay": 10}]}]})");
    ASSERT_TRUE(made.ok) << made.error;
    WorkingConfig config;
    // Decoding the bytes as a profile file shows that the result is a complete file, not just that
    // the parser accepted the text.
    ASSERT_EQ(DecodeProfileFile(made.bytes, config), 1);
    EXPECT_EQ(config.image->entries[EntryIndex(1, 0x3A)].kind, KindDisabled);
    EXPECT_EQ(config.image->entries[EntryIndex(0, 266)].kind, KindPlayMacro);
    EXPECT_EQ(config.image->entries[EntryIndex(0, 266)].value, 5u);
    EXPECT_EQ(config.pool.slots[EntryIndex(0, 59)].text, u"hello");
    ASSERT_EQ(config.macros.records.size(), 1u);
    // Neither cycles nor a header was given: cycles becomes 1 and the device block takes its
    // default values.
    EXPECT_EQ(config.macros.records[0].cycles, 1);
    EXPECT_EQ(config.macros.records[0].actions[0].key, 0x23);
    EXPECT_EQ(config.image->header.deviceBlock[4], kDefaultDeviceBlock[4]);
}

TEST_F(ProfileJson, MalformedDocumentsNameThePlace) {
    // One macro above the limit of 100. All share id 1, yet the count is what the error must
    // report.
    const std::string hundredAndOne = [] {
        std::string list;
        for (int i = 0; i < 101; ++i) list += std::string(i ? "," : "") + R"({"id":1,"actions":[]})";
        return R"({"format":"keyvane-profile","macros":[)" + list + "]}";
    }();
    const struct {
        std::string doc;
        const char* error;
    } cases[] = {
        {"{\"format\": \"keyvane-profile\",\n  \"entries\": [}", "line 2, column 15: syntax error"},
        {"[]", "$: expected an object"},
        {R"({"format":"other"})", "$.format: must be"},
        {R"({"format":"keyvane-profile","formatVersion":2})", "$.formatVersion:"},
        {R"({"format":"keyvane-profile","header":{"flag":2}})", "$.header.flag: expected an integer 0..1"},
        {R"({"format":"keyvane-profile","header":{"version":4}})", "$.header.version: must be 3"},
        {R"({"format":"keyvane-profile","header":{"deviceBlock":[1,2]}})", "$.header.deviceBlock: expected 8 numbers"},
        {R"({"format":"keyvane-profile","entries":{}})", "$.entries: expected an array"},
        {R"({"format":"keyvane-profile","entries":[{"block":0,"slot":1,"kind":"2"}]})", "$.entries[0].kind: expected an integer 0..65535"},
        {R"({"format":"keyvane-profile","entries":[{"block":4,"slot":1,"kind":2}]})", "$.entries[0].block: expected an integer 0..3"},
        {R"({"format":"keyvane-profile","entries":[{"block":0,"slot":1,"kind":2,"value":-1}]})", "$.entries[0].value: expected an integer"},
        {R"({"format":"keyvane-profile","entries":[{"block":0,"slot":1,"kind":2},{"block":0,"key":"Esc","kind":1}]})", "$.entries[1]: a second entry"},
        {R"({"format":"keyvane-profile","entries":[{"block":0,"key":"Nokey","kind":1}]})", "$.entries[0].key: no key is named"},
        {R"({"format":"keyvane-profile","entries":[{"block":0,"slot":1,"action":"macro:none"}]})", "$.entries[0].action: no macro"},
        {R"({"format":"keyvane-profile","entries":[{"block":0,"slot":1,"kind":6,"text":7}]})", "$.entries[0].text: expected a string"},
        {R"({"format":"keyvane-profile","entries":[{"block":0,"slot":1,"action":"B","kind":2,"value":30}]})", "$.entries[0]: \"action\" and \"kind\"/\"value\" say different things"},
        {R"({"format":"keyvane-profile","macros":[{"id":1,"actions":[{"code":1,"delay":1.5}]}]})", "$.macros[0].actions[0].delay"},
        {R"({"format":"keyvane-profile","macros":[{"actions":[]}]})", "$.macros[0].id: missing"},
        {R"({"format":"keyvane-profile","macros":[{"id":1,"raw":"00"}]})", "$.macros[0].raw: expected 16512 bytes"},
        {hundredAndOne, "$.macros: more than 100 macros"},
        {R"({"format":"keyvane-profile","stringArea":"abc"})", "$.stringArea: expected hexadecimal bytes"},
        {R"({"format":"keyvane-profile","trailingBytes":"zz"})", "$.trailingBytes: expected hexadecimal bytes, found 'z'"},
    };
    for (const auto& c : cases) {
        const ProfileFromJson r = ProfileFileFromJson(c.doc);
        EXPECT_FALSE(r.ok) << c.doc;
        // A failed conversion must hand back no partial file.
        EXPECT_TRUE(r.bytes.empty()) << c.doc;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.doc << "\n  gave: " << r.error;
    }
}

}  // namespace
}  // namespace keyvane
