// The generated Skins folder holds every layout key and picture the screens read.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "controls/skin_image_set.h"
#include "controls/window_region.h"
#include "model/skin_layout.h"
#include "platform/ini_file.h"

#if __has_include("model/key_button_map.h")
#include "model/key_button_map.h"
// Set only when the header could be included, so the cross-check against KeyButtonMap further down
// compiles with or without it. The count and overlap checks run either way.
#define KEYVANE_HAVE_KEY_BUTTON_MAP 1
#endif

namespace keyvane {
namespace {

// Root for the layout, picture, help and icon paths below. The macro has no fallback here, so the
// build has to define it.
const std::filesystem::path kProgram = KEYVANE_PROGRAM_DIR;

// Pairs one layout file with the keys it must place. The file name is a view that owns nothing,
// which holds because RequiredKeys() fills it from string literals that live as long as the
// program.
struct LayoutKeys {
    // Relative to kProgram. Its parent folder is also the one the layout's pictures are read from.
    std::string_view file;
    std::vector<std::string> keys;
};

// Expands a printf pattern over first to last, both ends included: "FUNC_REPORT%d" with 1 and 4
// gives FUNC_REPORT1 to FUNC_REPORT4. The pattern must take exactly one int, since that is all
// snprintf is handed. With first above last the list is empty.
std::vector<std::string> Numbered(const char* format, int first, int last) {
    std::vector<std::string> keys;
    for (int i = first; i <= last; ++i) {
        // snprintf cuts a name at 63 characters plus the terminator instead of overrunning. The
        // longest name built here, FUNC_PROFILE3, has 13.
        char name[64];
        std::snprintf(name, sizeof name, format, i);
        keys.emplace_back(name);
    }
    return keys;
}

// The lists are written out by hand instead of being read from the ini files, because a key
// missing from a file could not be noticed from that file. Keys are looked up exactly as spelled,
// so tidying a spelling such as MARCO_NAME_SETTING or CONTROL_FYggcfStatc here alone would ask for
// a different key. A screen that starts reading a new key needs it added here too.
std::vector<LayoutKeys> RequiredKeys() {
    std::vector<std::string> main = {"VORLIK_LINK",
                                     "FACEBOOK_LINK",
                                     "TWITTER_LINK",
                                     "FUNC_PROFILES",
                                     "FUNC_MACRO",
                                     "CONTROL_OK",
                                     "CONTROL_CANCEL",
                                     "CONTROL_HELP",
                                     "CONTROL_CLOSE",
                                     "CONTROL_MINIMIZE",
                                     "CONTROL_MENU",
                                     "CONTROL2_APPLY",
                                     "LOCK_CAPS",
                                     "LOCK_NUM",
                                     "LOCK_SCROLL",
                                     "LOCK_AB",
                                     "FLIP_0",
                                     "FLIP_1",
                                     "FLIP_2",
                                     "VORLIK_VER",
                                     "FUNC_DEFAULT",
                                     "FUNC_SWITCH",
                                     "KEY_FN",
                                     "LEFT_ARROW",
                                     "RIGHT_ARROW",
                                     "CONTROL_UsbStatic",
                                     "CONTROL_DengStatic",
                                     "CONTROL_DengStaPic",
                                     "CONTROL_XGcombox",
                                     "CONTROL_JDTStatic",
                                     "CONTROL_LightStatic",
                                     "CONTROL_LightSlider",
                                     "CONTROL_SpeedStatic",
                                     "CONTROL_SpeedSlider",
                                     "CONTROL_BLFXStatic",
                                     "CONTROL_BLFXLStaPic",
                                     "CONTROL_BLFXRStaPic",
                                     "CONTROL_BLFXStatic2",
                                     "CONTROL_BLFXLStaPic2",
                                     "CONTROL_BLFXRStaPic2",
                                     "CONTROL_BLFXStatic3",
                                     "CONTROL_BLFXLStaPic3",
                                     "CONTROL_BLFXRStaPic3",
                                     "CONTROL_FYYSStatic",
                                     "CONTROL_FYYSButton",
                                     "CONTROL_FYSJSStaPic",
                                     "CONTROL_FYSJSStatic",
                                     "CONTROL_FYCFStatic",
                                     "CONTROL_FYdjcfStatic",
                                     "CONTROL_FYggcfStatc",
                                     "CONTROL_FYdjcfStaPic",
                                     "CONTROL_FYggcfStaPic",
                                     "CONTROL_HONGPIC",
                                     "CONTROL_HUANGPIC",
                                     "CONTROL_LVPIC",
                                     "CONTROL_LANPIC",
                                     "CONTROL_HXysStatic",
                                     "CONTROL_HXysButton",
                                     "CONTROL_HXsjsStatic",
                                     "CONTROL_HXsjsStaPic",
                                     "CONTROL_LEDsjsStatic",
                                     "CONTROL_LEDsjsStaPic",
                                     "CONTROL_JTysStatic",
                                     "CONTROL_JTysButton",
                                     "CONTROL_USERysStatic",
                                     "CONTROL_USERysButton",
                                     "CONTROL_USERjsStatic",
                                     "CONTROL_USERjsButton",
                                     "CONTROL_USERgjStatic",
                                     "CONTROL_USERgjStaPic1",
                                     "CONTROL_USERgjStaPic2",
                                     "CONTROL_TSysStatic",
                                     "CONTROL_TSysButton",
                                     "CONTROL_TSsjsStatic",
                                     "CONTROL_TSsjsStaPic",
                                     "CONTROL_CDysStatic",
                                     "CONTROL_CDysButton",
                                     "CONTROL_CDsjsStatic",
                                     "CONTROL_CDsjsStaPic",
                                     "CONTROL_umCombo"};
    // Adds the 3 + 4 + 9 = 16 numbered keys to the ones written out above.
    for (const auto& list :
         {Numbered("FUNC_PROFILE%d", 1, 3), Numbered("FUNC_REPORT%d", 1, 4), Numbered("FUNC_G%d", 1, 9)}) {
        main.insert(main.end(), list.begin(), list.end());
    }
    // A key may stand under several files, as CONTROL_OK does, because each layout places its own
    // copy and is checked against its own window size.
    return {
        {"Skins/Main.ini", main},
        {"Skins/Composite.ini",
         {"CONTROL_MASK",
          "CONTROL_TITLE",
          "CONTROL_OSK",
          "CONTROL_CLEAR",
          "CONTROL_MEDIA",
          "CONTROL_MACRO",
          "CONTROL_KEY",
          "CONTROL_FUNCTION",
          "CONTROL_OK",
          "CONTROL_CANCEL",
          "FUNC_MACRO_DELETE",
          "FUNC_MACRO_ADD",
          "FUNC_MACRO_UP_TOP",
          "FUNC_MACRO_UP",
          "FUNC_MACRO_DOWN",
          "FUNC_MACRO_DOWN_BOTTOM",
          "FUNC_MACRO_DELETE2",
          "FUNC_MACRO_CLEAR",
          "FUNC_MACRO_RECORD",
          "FUNC_MACRO_RECORD_DELAY",
          "FUNC_MACRO_LIST2",
          "FUNC_MACRO_CYCLES",
          "FUNC_MACRO_CYCLES_PROMPT",
          "TISHI_SINGLE_STATIC",
          "MARCO_NAME_SETTING",
          "KEY_SETTING",
          "MEDIA_SETTING_TISHI",
          "FUNCTION_KEY_SETTING_TISHI",
          "FUNC_MACRO_RECORD_DELAY2",
          "FUNC_KEY_INPUT",
          "FUNC_MEDIA_SELECT",
          "FUNC_MACRO_LIST",
          "FUNC_FUNCTION_SELECT",
          "FUNC_KEY_RADIO_KB",
          "FUNC_KEY_RADIO_KB_STATIC",
          "FUNC_KEY_RADIO_MOU",
          "FUNC_KEY_RADIO_MOU_STATIC",
          "FUNC_KEY_COMBO_MOU",
          "FUNC_KEY_COMBO_WIN",
          "FUNC_KEY_DESKTOP_NOTE"}},
        {"Skins/Profile.ini",
         {"CONTROL_OK", "CONTROL_CANCEL", "FUNC_ADD", "FUNC_LOAD", "FUNC_DELETE", "CONTROL2_APPLY",
          "PROGRAM_LIST", "PROFILE_TITLE"}},
        {"Skins/UpdateDlg.ini",
         {"UPDATE_TITLE", "CONTROL_CUPButton", "CONTROL_UPButton", "CONTROL_OPENButton", "CONTROL_BACKUPButton",
          "CONTROL_UPStatic", "CONTROL_UPCombox"}},
        {"Skins/AppProfiles.ini",
         {"APPS_TITLE", "APPS_LIST", "APPS_UP", "APPS_DOWN", "APPS_APP_LABEL", "APPS_APP_EDIT",
          "APPS_PROFILE_LABEL", "APPS_PROFILE_COMBO", "APPS_TITLE_LABEL", "APPS_TITLE_EDIT", "APPS_PICK",
          "APPS_ADD", "APPS_CHANGE", "APPS_REMOVE", "APPS_PICK_NOTE", "APPS_SWITCH", "APPS_NOMATCH_LABEL",
          "APPS_NOMATCH_COMBO", "APPS_WATCH_NOTE", "APPS_OUTSIDE_NOTE", "CONTROL_OK"}},
    };
}

// For each layout file this loads the background and shape pictures first, then holds each
// placement against the background's size. The picture checks are assertions that end the whole
// test, so a broken picture also leaves the later layouts unchecked. The key checks merely record
// failures, so one run lists all the misplaced keys.
TEST(SkinsFolderTest, EveryLayoutKeyIsPlacedInsideItsWindow) {
    for (const LayoutKeys& layoutKeys : RequiredKeys()) {
        const auto file = kProgram / layoutKeys.file;
        const CIniFile layout(file);
        const auto pictures = ReadScreenPictures(layout, file.parent_path());
        // Must stop here on failure: the optional is dereferenced on the next lines.
        ASSERT_TRUE(pictures) << file;
        const QImage background = LoadSkinImage(pictures->background);
        const QImage shape = LoadSkinImage(pictures->shape);
        ASSERT_FALSE(background.isNull()) << pictures->background;
        // The region comes from the shape, while the centre point and the window rectangle come
        // from the background. Those coordinates agree only if both pictures have the same size.
        ASSERT_EQ(shape.size(), background.size()) << pictures->shape;
        const QRegion region = RegionFromPicture(shape);
        // Catches a shape whose colours are swapped: the middle of the window has to survive the
        // cut.
        EXPECT_TRUE(region.contains(QPoint(background.width() / 2, background.height() / 2)));
        EXPECT_FALSE(region.contains(QPoint(0, 0)));  // rounded corners are cut away
        const QRect window(QPoint(0, 0), background.size());
        for (const std::string& key : layoutKeys.keys) {
            // Positions come from the BUTTONINFO section; the arrow frames in the next test use
            // BUTTONINFO2 instead.
            const Placement p = ReadPlacement(layout, "BUTTONINFO", key);
            EXPECT_FALSE(p.unused()) << layoutKeys.file << " " << key;
            // Touching the edge is allowed, crossing it is not: in a window 800 wide, x = 700 with
            // w = 100 covers columns 700 to 799 and passes, while w = 101 fails. A placement with
            // no width and no height is a null QRect, which contains() rejects.
            EXPECT_TRUE(window.contains(QRect(p.x, p.y, p.w, p.h))) << layoutKeys.file << " " << key;
        }
    }
}

// Works from the names found in Main.ini, the opposite direction to the test above, and so can
// also notice a key button too many. The second half checks the arrow frames against the picture
// they are cut from.
TEST(SkinsFolderTest, KeyButtonsAndArrowFramesArePlaced) {
    const CIniFile layout(kProgram / "Skins/Main.ini");
    const auto names = IniKeyNames(kProgram / "Skins/Main.ini", "BUTTONINFO");
    // A set, so a name listed twice in the section counts once and the total below is of distinct
    // buttons.
    std::set<std::string> keyButtons;
    for (const std::string& name : names) {
        // Takes names of KEY_ plus three more characters; KEY_FN has six in all and stays out.
        // rfind with position 0 looks at the start of the name only, which makes it a prefix test.
        if (name.size() == 7 && name.rfind("KEY_", 0) == 0 && name != "KEY_FN") keyButtons.insert(name);
    }
    // The map loop below proves just that mapped controls have a button. This total is what
    // reveals a surplus or lost placement, so it has to change together with the layout.
    EXPECT_EQ(keyButtons.size(), 104u);
#ifdef KEYVANE_HAVE_KEY_BUTTON_MAP
    // Goes from a control's key code to its slot and from there to the layout name, the chain that
    // ties a control to its picture position.
    for (const KeyButton& button : KeyButtonMap) {
        const std::string key = KeySkinKey(SlotFromCode(button.code));
        EXPECT_EQ(keyButtons.count(key), 1u) << key << " of control " << button.controlId;
    }
#endif
    // No two key buttons overlap.
    std::vector<QRect> rects;
    // Compares each rectangle with those before it, so each pair is tested once: 104 buttons make
    // 104 * 103 / 2 = 5356 pairs.
    for (const std::string& key : keyButtons) {
        const Placement p = ReadPlacement(layout, "BUTTONINFO", key);
        const QRect r(p.x, p.y, p.w, p.h);
        // Neighbours may touch: x = 10 with w = 20 ends at column 29, so a button starting at 30
        // shares no pixel with it. The rectangle joins the list only afterwards, or it would be
        // found to overlap itself.
        for (const QRect& other : rects) EXPECT_FALSE(r.intersects(other)) << key;
        rects.push_back(r);
    }
    // Needs no null check of its own: a picture that fails to load has an empty rectangle, which
    // contains nothing, so the frame checks below fail.
    const QImage arrows = LoadSkinImage(kProgram / "Skins/Arrow.jpg");
    for (const char* dir : {"UP", "DOWN"}) {
        for (const char* side : {"LEFT", "RIGHT"}) {
            for (int frame = 1; frame <= 2; ++frame) {
                // Two directions, two sides and two frames give eight keys, from UP_ARROW_LEFT1 to
                // DOWN_ARROW_RIGHT2.
                const std::string key = std::string(dir) + "_ARROW_" + side + std::to_string(frame);
                const Placement p = ReadPlacement(layout, "BUTTONINFO2", key);
                EXPECT_FALSE(p.unused()) << key;
                // Frame positions count from 1 here, unlike the button positions: x = 1 means
                // pixel column 0, and x = 0 would become -1 and fail.
                EXPECT_TRUE(arrows.rect().contains(QRect(p.x - 1, p.y - 1, p.w, p.h))) << key;
            }
        }
    }
}

// Loads the pictures instead of just looking for the files, so a damaged one fails as well. A
// picture set added to state_files has to be added to this array to be covered.
TEST(SkinsFolderTest, EveryPictureExists) {
    const StateFiles sets[] = {state_files::kMain,           state_files::kArrow,
                               state_files::kColourPair,     state_files::kProfile,
                               state_files::kUpdate,         state_files::kCompositeKey,
                               state_files::kCompositeMacro, state_files::kCompositeMacro2,
                               state_files::kCompositeMedia, state_files::kCompositeFunction,
                               state_files::kAbout};
    for (const StateFiles& set : sets) {
        for (std::string_view file : set) {
            // A set may leave an entry empty. Joined to kProgram it would name the folder itself,
            // which is no picture.
            if (!file.empty()) {
                EXPECT_FALSE(LoadSkinImage(kProgram / file).isNull()) << file;
            }
        }
    }
    // Fixed and numbered names are gathered in one list because they all lie directly in Skins,
    // whereas the sets above carry their path from the program folder.
    std::vector<std::string> bitmaps(kLightingBitmaps.begin(), kLightingBitmaps.end());
    // Slider pictures are numbered from 0 to one below the count, but busy pictures from 1 up to
    // the count itself. Using the same bounds for both would miss one picture and ask for one that
    // is not expected.
    for (int i = 0; i < kSliderBitmapCount; ++i) bitmaps.push_back(SliderBitmapName(i));
    for (int i = 1; i <= kBusyBitmapCount; ++i) bitmaps.push_back(BusyBitmapName(i));
    for (const std::string& name : bitmaps)
        EXPECT_FALSE(LoadSkinImage(kProgram / "Skins" / name).isNull()) << name;
    // False for a missing file and also for a folder of that name.
    EXPECT_TRUE(std::filesystem::is_regular_file(kProgram / "Help/index.html"));
    // The numbers are part of the file names, as in icon128.png, so renumbering an icon means
    // changing this list.
    for (int icon : {128, 141, 142}) {
        EXPECT_FALSE(LoadSkinImage(kProgram / "Icons" / ("icon" + std::to_string(icon) + ".png")).isNull())
            << icon;
    }
}

}  // namespace
}  // namespace keyvane
