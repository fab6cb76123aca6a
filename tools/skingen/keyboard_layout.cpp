/*
 * Describes the keyboard picture as caps placed in key units and converts them to pixel
 * rectangles. The main table sends each control id through a lookup in the program's own button
 * map, while a second table spells out its skin names and uses 0 as the key code. CapRect takes
 * caps from either table, and the rectangles of the separate numbered keys are worked out from
 * their number alone. Each table is built on its first call and then shared by reference, so an id
 * missing from the map ends the program at the first KeyButtons call.
 */
#include "keyboard_layout.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "model/key_button_map.h"

namespace skingen {
namespace {

// A key button of the main window: its key and skin key come from the program's own key button
// map, so the skin names exactly the buttons the program places.
KeyCap Key(int id, const char* legend, double col, double row, double w = 1.0, double h = 1.0) {
    const int index = keyvane::KeyButtonIndexFromControl(id);
    // A negative index must not get past this point: the cast to size_t below would turn it into a
    // huge one. Stopping also keeps a wrong id in the table from yielding a skin with a misnamed
    // key.
    if (index < 0) {
        std::fprintf(stderr, "skingen: control %d is no key button of the main window\n", id);
        std::abort();
    }
    const keyvane::KeyButton& button = keyvane::KeyButtonMap[static_cast<size_t>(index)];
    // The name follows from the button's key code, never from the legend. That is how the two caps
    // labelled "Shift", 1081 and 1082, are told apart.
    const std::string skinKey = keyvane::KeySkinKey(keyvane::SlotFromCode(button.code));
    return KeyCap{id, button.code, QString::fromStdString(skinKey), QString::fromUtf8(legend), col, row, w, h};
}

// Columns of the navigation block and the numeric keypad, in key units from the main block.
constexpr double kNav = 15.25;
// The main block is 15 units wide, so kNav leaves a gap of 0.25. Three navigation columns end at
// 18.25, and the keypad starts after another 0.25.
constexpr double kPad = 18.5;

}  // namespace

// The numbers after the legend are column, row, width and height, the last two being 1 when left
// out. Rows 1 to 5 each end at column 15, for example Enter at 12.75 + 2.25, so widening one key
// means shifting its neighbours. Row 5 is empty from column 10 to 11.25, where KEY_FN of ExtraKeys
// fits.
const std::vector<KeyCap>& KeyButtons() {
    static const std::vector<KeyCap> keys = {
        Key(1010, "F1", 2, 0),
        Key(1011, "F2", 3, 0),
        Key(1012, "F3", 4, 0),
        Key(1013, "F4", 5, 0),
        Key(1014, "F5", 6.5, 0),
        Key(1015, "F6", 7.5, 0),
        Key(1022, "Esc", 0, 0),
        Key(1023, "F7", 8.5, 0),
        Key(1024, "F8", 9.5, 0),
        Key(1025, "F9", 11, 0),
        Key(1026, "F10", 12, 0),
        Key(1027, "F11", 13, 0),
        Key(1028, "F12", 14, 0),
        Key(1029, "~\n`", 0, 1),
        Key(1030, "!\n1", 1, 1),
        Key(1031, "@\n2", 2, 1),
        Key(1032, "#\n3", 3, 1),
        Key(1033, "$\n4", 4, 1),
        Key(1034, "%\n5", 5, 1),
        Key(1035, "^\n6", 6, 1),
        Key(1036, "&\n7", 7, 1),
        Key(1037, "*\n8", 8, 1),
        Key(1038, "(\n9", 9, 1),
        Key(1039, ")\n0", 10, 1),
        Key(1040, "_\n-", 11, 1),
        Key(1041, "+\n=", 12, 1),
        Key(1042, "|\n\\", 13.5, 2, 1.5),
        Key(1043, "Backspace", 13, 1, 2),
        Key(1044, "Q", 1.5, 2),
        Key(1045, "W", 2.5, 2),
        Key(1046, "E", 3.5, 2),
        Key(1047, "R", 4.5, 2),
        Key(1048, "T", 5.5, 2),
        Key(1049, "Y", 6.5, 2),
        Key(1050, "U", 7.5, 2),
        Key(1051, "I", 8.5, 2),
        Key(1052, "O", 9.5, 2),
        Key(1053, "P", 10.5, 2),
        Key(1054, "{\n[", 11.5, 2),
        Key(1055, "}\n]", 12.5, 2),
        Key(1056, "Tab", 0, 2, 1.5),
        Key(1058, "A", 1.75, 3),
        Key(1059, "S", 2.75, 3),
        Key(1060, "D", 3.75, 3),
        Key(1061, "F", 4.75, 3),
        Key(1062, "G", 5.75, 3),
        Key(1063, "H", 6.75, 3),
        Key(1064, "J", 7.75, 3),
        Key(1065, "K", 8.75, 3),
        Key(1066, "L", 9.75, 3),
        Key(1067, ":\n;", 10.75, 3),
        Key(1068, "\"\n'", 11.75, 3),
        Key(1069, "Caps Lock", 0, 3, 1.75),
        Key(1070, "Enter", 12.75, 3, 2.25),
        Key(1071, "Z", 2.25, 4),
        Key(1072, "X", 3.25, 4),
        Key(1073, "C", 4.25, 4),
        Key(1074, "V", 5.25, 4),
        Key(1075, "B", 6.25, 4),
        Key(1076, "N", 7.25, 4),
        Key(1077, "M", 8.25, 4),
        Key(1078, "<\n,", 9.25, 4),
        Key(1079, ">\n.", 10.25, 4),
        Key(1080, "?\n/", 11.25, 4),
        Key(1081, "Shift", 12.25, 4, 2.75),
        Key(1082, "Shift", 0, 4, 2.25),
        Key(1083, "Ctrl", 0, 5, 1.25),
        Key(1084, "Win", 1.25, 5, 1.25),
        Key(1085, "Alt", 2.5, 5, 1.25),
        Key(1086, "Alt", 8.75, 5, 1.25),
        Key(1087, "Win", 11.25, 5, 1.25),
        Key(1088, "Menu", 12.5, 5, 1.25),
        Key(1089, "Ctrl", 13.75, 5, 1.25),
        Key(1090, "", 3.75, 5, 5),
        Key(1091, "PrtSc", kNav, 0),
        Key(1092, "ScrLk", kNav + 1, 0),
        Key(1093, "Pause", kNav + 2, 0),
        Key(1094, "Ins", kNav, 1),
        Key(1095, "Home", kNav + 1, 1),
        Key(1096, "PgUp", kNav + 2, 1),
        Key(1097, "Del", kNav, 2),
        Key(1098, "End", kNav + 1, 2),
        Key(1099, "PgDn", kNav + 2, 2),
        Key(1100, "\u2190", kNav, 5),
        Key(1101, "\u2193", kNav + 1, 5),
        Key(1102, "\u2192", kNav + 2, 5),
        Key(1103, "\u2191", kNav + 1, 4),
        Key(1104, "Num", kPad, 1),
        Key(1105, "/", kPad + 1, 1),
        Key(1106, "*", kPad + 2, 1),
        Key(1107, "-", kPad + 3, 1),
        Key(1108, "7\nHome", kPad, 2),
        Key(1109, "8\n\u2191", kPad + 1, 2),
        Key(1110, "9\nPgUp", kPad + 2, 2),
        Key(1111, "+", kPad + 3, 2, 1, 2),
        Key(1112, "4\n\u2190", kPad, 3),
        Key(1113, "5", kPad + 1, 3),
        Key(1114, "6\n\u2192", kPad + 2, 3),
        Key(1115, "1\nEnd", kPad, 4),
        Key(1116, "2\n\u2193", kPad + 1, 4),
        Key(1117, "3\nPgDn", kPad + 2, 4),
        Key(1118, "Enter", kPad + 3, 4, 1, 2),
        Key(1119, ".\nDel", kPad + 2, 5),
        Key(1120, "0\nIns", kPad, 5, 2),
    };
    return keys;
}

const std::vector<KeyCap>& ExtraKeys() {
    // These entries bypass Key, so their skin names are literal and not checked against the map.
    // D1 to D6 use the columns of F1 to F6, and their row of -1 selects the strip case in CapRect.
    static const std::vector<KeyCap> keys = {
        KeyCap{1174, 0, "KEY_FN", "Fn", 10, 5, 1.25, 1}, KeyCap{1016, 0, "KEY_D1", "D1", 2, -1},
        KeyCap{1017, 0, "KEY_D2", "D2", 3, -1},          KeyCap{1018, 0, "KEY_D3", "D3", 4, -1},
        KeyCap{1019, 0, "KEY_D4", "D4", 5, -1},          KeyCap{1020, 0, "KEY_D5", "D5", 6.5, -1},
        KeyCap{1021, 0, "KEY_D6", "D6", 7.5, -1},
    };
    return keys;
}

QRect MainGeometry::CapRect(const KeyCap& cap) {
    const double p = kPitch;
    double top;
    double height = cap.height * p;
    // The strip above the function row has its own top and a fixed height of three quarters of a
    // unit, whatever height the cap gives.
    if (cap.row < 0) {
        top = kStripTop;
        height = p * 0.75;
    } else if (cap.row == 0) {
        top = kFRowTop;
    } else {
        // The extra 0.4 sets the main rows apart from the function row: row 1 starts 1.4 pitches
        // below kFRowTop, not 1. A two-row cap such as the keypad's "+" spans 2.4 to 4.4, where
        // the keypad Enter of row 4 begins.
        top = kFRowTop + (cap.row + 0.4) * p;
    }
    // Round the edges, not the sizes, so that neighbouring caps never overlap.
    const double left = kMainLeft + cap.col * p;
    // Neighbours share an edge, so both round it to the same pixel. With a pitch of 30 and
    // kMainLeft at 0, the left Ctrl ends and Win starts at 37.5, rounded to 38; Win ends at 75,
    // which makes the widths 38 and 37.
    const int x0 = static_cast<int>(std::lround(left));
    const int x1 = static_cast<int>(std::lround(left + cap.width * p));
    const int y0 = static_cast<int>(std::lround(top));
    const int y1 = static_cast<int>(std::lround(top + height));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

QRect MainGeometry::GKeyRect(int n) {
    // Three groups of three, spread over the height of the six key rows.
    constexpr int kSlot = 28;
    constexpr int kGroupGap = 10;
    // n counts from 1. The integer division index / 3 gives the number of complete groups above
    // the key: n = 3 starts 56 pixels below kFRowTop, n = 4 at 84 + 10 = 94, and n = 9 at 224 + 20
    // = 244.
    const int index = n - 1;
    const int top = kFRowTop + index * kSlot + (index / 3) * kGroupGap;
    // Multiplying before dividing keeps the width at 1.25 units, since 5 / 4 on its own would be 1
    // in integers. The height equals the slot, so keys within a group touch.
    return QRect(kKeysLeft, top, kPitch * 5 / 4, kSlot);
}

}  // namespace skingen
