#include "model/key_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "model/lang_text.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

namespace fs = std::filesystem;

// A program folder with an English and a Polish language file, and a private
// settings store with English chosen.
class KeyNames : public testing::Test {
protected:
  KeyNames() {
    fs::create_directories(root_ / "config");
    Write("Lang0409.ini", "[TEXT]\n"
                          "IDS_KEYBOARD_A=A\n"
                          "IDS_KEYBOARD_ENTER=\n"
                          "IDS_KEYBOARD_UP=Up arrow ↑\n"
                          "IDS_KEYBOARD_RSHIFT=Right Shift\n"
                          "IDS_KEYBOARD_POWER=Power\n"
                          "MEDIA_MUTE_8=Mute\n"
                          "IDS_KEYBOARD_MOU_LEFT=Left mouse button\n"
                          "IDS_KEYBOARD_K45=\xF0\x9F\x98\x80"
                          "K45\n"
                          "UNKNOWN_KEY=Key 0x%03X\n");
    Write("Lang0415.ini", "[TEXT]\n"
                          "IDS_KEYBOARD_A=Klawisz A\n"
                          "UNKNOWN_KEY=%s%n\n");
    StoreLanguageId(1033);
  }
  void Write(const char *name, const std::string &text) {
    std::ofstream(root_ / name) << text;
  }

  test::TempFolder temp_;
  const fs::path root_ = temp_.path();
  test::ScopedEnv program_{"KEYVANE_PROGRAM_DIR", root_.string()};
  test::ScopedEnv config_{"XDG_CONFIG_HOME", (root_ / "config").string()};
};

TEST_F(KeyNames, NamesComeFromTheLanguageFile) {
  EXPECT_EQ(KeyName(0x01E), "A");
  EXPECT_EQ(KeyName(0x148), "Up arrow ↑");
  EXPECT_EQ(KeyName(0x136), "Right Shift");
  EXPECT_EQ(KeyName(0x120), "Mute");
  EXPECT_EQ(KeyName(0x011), "#Error"); // W has no entry
  StoreLanguageId(1045);
  EXPECT_EQ(KeyName(0x01E), "Klawisz A");
}

TEST_F(KeyNames, KeysWithoutANameUseTheUnknownKeyFormat) {
  EXPECT_EQ(KeyName(0x01C), "Key 0x01C"); // entry present but empty
  EXPECT_EQ(KeyName(0x064), "Key 0x064"); // F13 has no text key
  EXPECT_EQ(KeyName(0x07F), "Key 0x07F"); // empty slot
  EXPECT_EQ(KeyName(0x203), "Key 0x203"); // G keys are not in the key table
  EXPECT_EQ(KeyName(0xFFFF), "Key 0xFFFF");
}

TEST_F(KeyNames, AFormatFromTheFileCannotTakeOtherArguments) {
  StoreLanguageId(1045);
  EXPECT_EQ(KeyName(0x064), "%s%n");
}

TEST_F(KeyNames, NamesAreCutToTheBufferWithoutSplittingCharacters) {
  EXPECT_EQ(KeyName(0x171, 4), "Lef");
  EXPECT_EQ(KeyName(0x171, 1), "");
  EXPECT_EQ(KeyName(0x171, 0), "");
  EXPECT_EQ(KeyName(0x148, 11), "Up arrow ↑");
  EXPECT_EQ(KeyName(0x01C, 5), "Key ");
  // A character above U+FFFF takes two units of the buffer.
  EXPECT_EQ(KeyName(0x056, 2), "");
  EXPECT_EQ(KeyName(0x056, 3), "\xF0\x9F\x98\x80");
  EXPECT_EQ(KeyName(0x056, 4), "\xF0\x9F\x98\x80K");
}

TEST_F(KeyNames, ChoiceNamesFollowTheChoiceList) {
  EXPECT_EQ(KeyChoiceName(0), "A");
  EXPECT_EQ(KeyChoiceName(103), "Right Shift");
  EXPECT_EQ(KeyChoiceName(0x8001), "Power");
  EXPECT_EQ(KeyChoiceName(36), "");          // entry present but empty
  EXPECT_EQ(KeyChoiceName(22), "#Error");    // W has no entry
  EXPECT_EQ(KeyChoiceName(0x802D), "");      // F13 has no text key
  EXPECT_EQ(KeyChoiceName(111), "");         // not in the table
  EXPECT_EQ(KeyChoiceName(EmptyChoice), ""); // the empty slots
}

TEST(KeyTextKeys, EveryDistinctTextKeyOnceAndTheUnknownKeyFormat) {
  const std::vector<std::string> keys = KeyTextKeys();
  EXPECT_EQ(keys.size(),
            156u); // 157 keys, right Shift twice, F13 without one; UNKNOWN_KEY
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(),
            keys.size());
  for (const std::string &key : keys) {
    EXPECT_TRUE(key.rfind("IDS_KEYBOARD_", 0) == 0 ||
                key.rfind("MEDIA_", 0) == 0 || key == "UNKNOWN_KEY")
        << key;
  }
  for (const char *key :
       {"IDS_KEYBOARD_A", "IDS_KEYBOARD_0", "IDS_KEYBOARD_F12",
        "IDS_KEYBOARD_S_0", "IDS_KEYBOARD_RSHIFT", "MEDIA_Next_TRACK_5",
        "UNKNOWN_KEY"}) {
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
  }
}

} // namespace
} // namespace keyvane
