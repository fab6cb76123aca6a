/*
 * Checks how a skin's layout file is read, from the bare text of one value up to whole files.
 * Placement strings are parsed alone first, then looked up through CIniFile, which also supplies
 * the screen pictures and the links. Each test that reads a file writes it into its own temporary
 * folder, so the tests share no state and can run in any order. Broken input is expected to give a
 * default placement, an empty result or an empty link rather than an error.
 */
#include "model/skin_layout.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_folder.h"

namespace keyvane {
namespace {

TEST(SkinLayoutTest, ParsesPlacementValues) {
    struct Case {
        const char* value;
        Placement expected;
    };
    // Four leading numbers are enough and blanks around them are allowed, but a negative width or
    // height is refused while a negative position such as -5 is kept. 40000 fits an int and is
    // still out of range.
    const Case cases[] = {
        {"10,20,30,40", {10, 20, 30, 40}},
        {"10,20,30,40,anything after", {10, 20, 30, 40}},
        {" 10, 20 , 30,40", {10, 20, 30, 40}},
        {"1,1,40,20", {1, 1, 40, 20}},
        {"-5,7,3,4", {-5, 7, 3, 4}},
        // Broken values fall back to the default placement.
        {"", {}},
        {"10,20,30", {}},
        {"10;20;30;40", {}},
        {"a,b,c,d", {}},
        {"10,20,-30,40", {}},
        {"99999999999999999999,1,1,1", {}},
        {"40000,1,1,1", {}},
        {"1,1,1,1,x", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParsePlacement(c.value), c.expected) << c.value;
    }
    // The two values differ only in the second number: position 1,1 marks an entry as unused
    // whatever its 40 by 20 size, and 1,2 does not.
    EXPECT_TRUE(ParsePlacement("1,1,40,20").unused());
    EXPECT_FALSE(ParsePlacement("1,2,40,20").unused());
}

TEST(SkinLayoutTest, ReadsPlacementsAndDefaults) {
    test::TempFolder folder;
    const auto file = folder / "Main.ini";
    // Section and key are in lower case here and asked for in upper case below, so the lookup must
    // ignore case.
    std::ofstream(file) << "[SCREEN]\nMain=Main_bg.jpg\n[buttoninfo]\nkey_01e=100,50,60,24\nBROKEN=12,x\n";
    const CIniFile layout(file);
    EXPECT_EQ(ReadPlacement(layout, "BUTTONINFO", "KEY_01E"), (Placement{100, 50, 60, 24}));
    EXPECT_EQ(ReadPlacement(layout, "BUTTONINFO", "BROKEN"), Placement{});
    EXPECT_EQ(ReadPlacement(layout, "BUTTONINFO", "MISSING"), Placement{});
    EXPECT_EQ(ReadPlacement(CIniFile(folder / "absent.ini"), "BUTTONINFO", "KEY_01E"), Placement{});
    EXPECT_EQ(ReadPlacement(CIniFile(), "BUTTONINFO", "KEY_01E"), Placement{});
}

TEST(SkinLayoutTest, ReadsScreenPicturesInsideTheLayoutFolder) {
    test::TempFolder folder;
    const auto file = folder / "Dlg.ini";
    // Rewrites the same file for each text and reads it with a new CIniFile. The temporary stream
    // closes at the end of its statement, so the text is on disk before it is read.
    auto screen = [&](const char* text) {
        std::ofstream(file, std::ios::trunc) << text;
        return ReadScreenPictures(CIniFile(file), folder.path());
    };
    // The backslash in the mask's path must come out as a folder separator.
    auto both = screen("[SCREEN]\nMain=bg.jpg\nMask=sub\\shape.bmp\n");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->background, folder / "bg.jpg");
    EXPECT_EQ(both->shape, folder / "sub/shape.bmp");
    // Without "Mask" the background shapes the window.
    auto noMask = screen("[SCREEN]\nMain=bg.jpg\n");
    ASSERT_TRUE(noMask);
    EXPECT_EQ(noMask->shape, folder / "bg.jpg");
    // A missing or empty Main gives no pictures at all, and so does a path that is absolute or
    // climbs out with "..". In the last case a bad Mask spoils a good Main.
    EXPECT_FALSE(screen("[SCREEN]\nMask=shape.bmp\n"));
    EXPECT_FALSE(screen("[SCREEN]\nMain=\n"));
    EXPECT_FALSE(screen("[SCREEN]\nMain=../../etc/passwd\n"));
    EXPECT_FALSE(screen("[SCREEN]\nMain=/etc/passwd\n"));
    EXPECT_FALSE(screen("[SCREEN]\nMain=bg.jpg\nMask=..\\shape.bmp\n"));
}

TEST(SkinLayoutTest, TakesOnlyWebAddressesAsLinks) {
    test::TempFolder folder;
    const auto file = folder / "Main.ini";
    // The second address has the wrong scheme and the third contains a blank; only the first may
    // come back.
    std::ofstream(file) << "[SCREEN]\nLink=https://example.net/a?b=c\nFacebook_Link=file:///etc/passwd\n"
                           "Twitter_Link=http://x y\n";
    const CIniFile layout(file);
    EXPECT_EQ(ReadSkinLink(layout, SkinLink::Home), "https://example.net/a?b=c");
    // No address, or none that is a web address: no link at all, rather than one to nowhere.
    EXPECT_EQ(ReadSkinLink(layout, SkinLink::Community), "");
    EXPECT_EQ(ReadSkinLink(layout, SkinLink::News), "");
    EXPECT_EQ(ReadSkinLink(CIniFile(folder / "absent.ini"), SkinLink::Home), "");
    EXPECT_TRUE(IsWebAddress("HTTP://Example.org"));
    EXPECT_FALSE(IsWebAddress("https://"));
    EXPECT_FALSE(IsWebAddress("javascript:alert(1)"));
}

TEST(SkinLayoutTest, CIniFileReadsLongValuesAndTreatsEmptyAsNone) {
    test::TempFolder folder;
    const auto file = folder / "a.ini";
    std::ofstream(file) << "[S]\nLong=" << std::string(3000, 'v') << "\nEmpty=\n";
    const CIniFile ini(file);
    // The 3000 characters written come back as kValueMax of them: a value that is too long is
    // shortened, not dropped.
    EXPECT_EQ(ini.Read("S", "Long")->size(), CIniFile::kValueMax);
    EXPECT_FALSE(ini.Read("S", "Empty", "fallback"));  // present but empty: no value
    EXPECT_EQ(ini.Read("S", "Absent", "fallback"), "fallback");
    EXPECT_FALSE(ini.Read("S", "Absent"));
    EXPECT_TRUE(ini.Write("S", "New", "1"));
    // The same object sees its own write, again without regard to case.
    EXPECT_EQ(ini.Read("s", "new"), "1");
}

}  // namespace
}  // namespace keyvane
