#pragma once
// Skin layout files: the readers that turn a "BUTTONINFO" entry into a control's place, the
// "SCREEN" section's picture names and web addresses, and the names of the picture files every
// screen loads. Values come from files the user can edit: every number is parsed with bounds
// and a broken value gives the default placement, never a crash.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/skin_ini_file.h"

namespace keyvane {

// A control's place in its dialog's client area. x = 1 and y = 1 together mark an image button
// as unused.
struct Placement {
    int x = 1;
    int y = 1;
    int w = 1;
    int h = 1;

    bool unused() const { return x == 1 && y == 1; }
    bool operator==(const Placement&) const = default;
};

// Read when a key is absent.
inline constexpr std::string_view kDefaultPlacement = "1,1,1,1,x";
// Coordinates and sizes beyond this are refused: a wild number must not make a control
// billions of pixels wide or overflow the arithmetic that places it.
inline constexpr int kPlacementLimit = 32767;

// Parses "x,y,w,h" (blanks around the numbers allowed; anything after the fourth number
// ignored). A value with fewer than four numbers, a number out of range or a negative size
// gives the default placement (1,1,1,1).
Placement ParsePlacement(std::string_view value);

// The placement of key in section of the layout file; the default placement when the file or
// the key is missing.
Placement ReadPlacement(const CIniFile& layout, std::string_view section, std::string_view key);

// The dialog's background and shape pictures ("SCREEN"/"Main" and "Mask", the shape defaulting
// to the background), as full paths in the layout file's folder. nullopt when "Main" is
// missing or empty, or when a name would leave the folder (an absolute path or ".." part):
// the layout file names pictures beside it, never elsewhere.
struct ScreenPictures {
    std::filesystem::path background;
    std::filesystem::path shape;
};
std::optional<ScreenPictures> ReadScreenPictures(const CIniFile& layout, const std::filesystem::path& folder);

// The picture a layout value names, resolved in folder; nullopt for an empty name or one that
// would leave the folder.
std::optional<std::filesystem::path> SkinFilePath(const std::filesystem::path& folder, std::string_view name);

// The main window's web addresses: "SCREEN"/"Link", "Facebook_Link", "Twitter_Link". Only
// http and https addresses are taken; anything else (a local file, a program, a script) gives
// the default address, because the link is opened by the desktop's handler.
enum class SkinLink { Home, Community, News };
std::string ReadSkinLink(const CIniFile& layout, SkinLink link);
bool IsWebAddress(std::string_view address);

// Layout files, relative to the program folder.
inline constexpr std::string_view kMainLayout = "Skins/Main.ini";
inline constexpr std::string_view kProfileLayout = "Skins/Profile.ini";
inline constexpr std::string_view kUpdateLayout = "Skins/UpdateDlg.ini";
inline constexpr std::string_view kCompositeLayout = "Skins/Composite.ini";
inline constexpr std::string_view kAboutLayout = "Skins/About.ini";
inline constexpr std::string_view kAppProfilesLayout = "Skins/AppProfiles.ini";

// The state image sets: up to five files (normal, hover, pressed, disabled, checked) relative
// to the program folder; an empty name leaves the slot empty.
using StateFiles = std::array<std::string_view, 5>;
namespace state_files {
inline constexpr StateFiles kMain = {"Skins/main_normal.jpg", "Skins/main_over.jpg", "Skins/main_down.jpg",
                                     "Skins/main_disable.jpg", "Skins/main_check.jpg"};
inline constexpr StateFiles kArrow = {"Skins/Arrow.jpg", "", "", "", ""};
inline constexpr StateFiles kColourPair = {"Skins/main_color0.jpg", "Skins/main_color1.jpg", "", "", ""};
inline constexpr StateFiles kProfile = {"Skins/Profile_normal.jpg", "Skins/Profile_over.jpg",
                                        "Skins/Profile_down.jpg", "Skins/Profile_disable.jpg", ""};
inline constexpr StateFiles kAbout = {"Skins/about_normal.jpg", "Skins/about_over.jpg", "Skins/about_down.jpg",
                                      "Skins/about_normal.jpg", ""};
inline constexpr StateFiles kAppProfiles = {"Skins/apps_normal.jpg", "Skins/apps_over.jpg", "Skins/apps_down.jpg",
                                            "Skins/apps_disable.jpg", ""};
inline constexpr StateFiles kUpdate = {"Skins/update_normal.jpg", "Skins/update_over.jpg", "", "", ""};
inline constexpr StateFiles kCompositeKey = {"Skins/key_normal.jpg", "Skins/key_over.jpg",
                                             "Skins/key_down.jpg", "Skins/key_disable.jpg", ""};
inline constexpr StateFiles kCompositeMacro = {"Skins/macro_normal.jpg", "Skins/macro_over.jpg",
                                               "Skins/macro_down.jpg", "Skins/macro_disable.jpg", ""};
inline constexpr StateFiles kCompositeMacro2 = {"Skins/macro2_normal.jpg", "Skins/macro2_over.jpg",
                                                "Skins/macro2_down.jpg", "Skins/macro2_disable.jpg", ""};
inline constexpr StateFiles kCompositeMedia = {"Skins/media_normal.jpg", "Skins/media_over.jpg",
                                               "Skins/media_down.jpg", "Skins/media_disable.jpg", ""};
inline constexpr StateFiles kCompositeFunction = {"Skins/function_normal.jpg", "Skins/function_over.jpg",
                                                  "Skins/function_down.jpg", "Skins/function_disable.jpg", ""};
}  // namespace state_files

// The lighting panel's bitmaps, read from the folder of Main.ini; "0.bmp" to "25.bmp" and
// "jdt1.bmp" to "jdt10.bmp" are formed with SliderBitmapName and BusyBitmapName.
inline constexpr std::array<std::string_view, 30> kLightingBitmaps = {
    "dengup.bmp", "dengdown.bmp",   "leftup.bmp",  "leftdown.bmp",   "rightup.bmp", "rightdown.bmp",
    "julong.bmp", "julongdown.bmp", "kuosan.bmp",  "kuosandown.bmp", "hong.bmp",    "hongok.bmp",
    "huang.bmp",  "huangok.bmp",    "lv.bmp",      "lvok.bmp",       "lan.bmp",     "lanok.bmp",
    "sjsup.bmp",  "sjsdown.bmp",    "user1up.bmp", "user1down.bmp",  "user2up.bmp", "user2down.bmp",
    "upup.bmp",   "updown.bmp",     "downup.bmp",  "downdown.bmp",   "jsup.bmp",    "jsdown.bmp"};
inline constexpr int kSliderBitmapCount = 26;  // 0.bmp .. 25.bmp
inline constexpr int kBusyBitmapCount = 10;    // jdt1.bmp .. jdt10.bmp
std::string SliderBitmapName(int n);
std::string BusyBitmapName(int n);

}  // namespace keyvane
