/*
 * Holds the table of key caps in key units and turns a cap into pixels. KeyButtons and ExtraKeys
 * supply the caps, and CapRect maps a cap's column, row and size onto the window using the
 * constants of MainGeometry. The G keys have no table entries; GKeyRect works out their places
 * from their number alone. Both tables are built on first use and then shared by reference, so
 * callers can keep pointers into them.
 */
#include "keyboard_layout.h"

#include <cmath>

namespace skingen {
namespace {

// Uses the slot, not the code itself: the keypad's Enter, 0x11C, has slot 0x11C - 0x80 = 0x09C and
// becomes "KEY_09C", while the main Enter, 0x01C, stays "KEY_01C".
QString KeyName(uint16_t code) {
    return QString::asprintf("KEY_%03X", SlotOfCode(code));
}

// Derives the skin key from the code, so it serves only buttons that have one. The legend is read
// as UTF-8 because some caps carry arrows.
KeyCap Key(int id, uint16_t code, const char* legend, double col, double row, double w = 1.0,
           double h = 1.0) {
    return KeyCap{id, code, KeyName(code), QString::fromUtf8(legend), col, row, w, h};
}

// Columns of the navigation block and the numeric keypad, in key units from the main block.
constexpr double kNav = 15.25;
// The main block ends at column 15 and the navigation block at 18.25, so each gap is a quarter
// unit. The keypad's four columns end at 22.5, which is pixel 111 + 945 = 1056, 18 short of the
// plate's right edge, the same margin as on the left.
constexpr double kPad = 18.5;

}  // namespace

// The order follows the control ids, not the places on the keyboard: Esc comes after F6. Ids 1016
// to 1021 are left out here because the D keys in ExtraKeys have them.
const std::vector<KeyCap>& KeyButtons() {
    static const std::vector<KeyCap> keys = {
        Key(1010, 0x03B, "F1", 2, 0),
        Key(1011, 0x03C, "F2", 3, 0),
        Key(1012, 0x03D, "F3", 4, 0),
        Key(1013, 0x03E, "F4", 5, 0),
        Key(1014, 0x03F, "F5", 6.5, 0),
        Key(1015, 0x040, "F6", 7.5, 0),
        Key(1022, 0x001, "Esc", 0, 0),
        Key(1023, 0x041, "F7", 8.5, 0),
        Key(1024, 0x042, "F8", 9.5, 0),
        Key(1025, 0x043, "F9", 11, 0),
        Key(1026, 0x044, "F10", 12, 0),
        Key(1027, 0x057, "F11", 13, 0),
        Key(1028, 0x058, "F12", 14, 0),
        Key(1029, 0x029, "~\n`", 0, 1),
        Key(1030, 0x002, "!\n1", 1, 1),
        Key(1031, 0x003, "@\n2", 2, 1),
        Key(1032, 0x004, "#\n3", 3, 1),
        Key(1033, 0x005, "$\n4", 4, 1),
        Key(1034, 0x006, "%\n5", 5, 1),
        Key(1035, 0x007, "^\n6", 6, 1),
        Key(1036, 0x008, "&\n7", 7, 1),
        Key(1037, 0x009, "*\n8", 8, 1),
        Key(1038, 0x00A, "(\n9", 9, 1),
        Key(1039, 0x00B, ")\n0", 10, 1),
        Key(1040, 0x00C, "_\n-", 11, 1),
        Key(1041, 0x00D, "+\n=", 12, 1),
        Key(1042, 0x02B, "|\n\\", 13.5, 2, 1.5),
        Key(1043, 0x00E, "Backspace", 13, 1, 2),
        Key(1044, 0x010, "Q", 1.5, 2),
        Key(1045, 0x011, "W", 2.5, 2),
        Key(1046, 0x012, "E", 3.5, 2),
        Key(1047, 0x013, "R", 4.5, 2),
        Key(1048, 0x014, "T", 5.5, 2),
        Key(1049, 0x015, "Y", 6.5, 2),
        Key(1050, 0x016, "U", 7.5, 2),
        Key(1051, 0x017, "I", 8.5, 2),
        Key(1052, 0x018, "O", 9.5, 2),
        Key(1053, 0x019, "P", 10.5, 2),
        Key(1054, 0x01A, "{\n[", 11.5, 2),
        Key(1055, 0x01B, "}\n]", 12.5, 2),
        Key(1056, 0x00F, "Tab", 0, 2, 1.5),
        Key(1058, 0x01E, "A", 1.75, 3),
        Key(1059, 0x01F, "S", 2.75, 3),
        Key(1060, 0x020, "D", 3.75, 3),
        Key(1061, 0x021, "F", 4.75, 3),
        Key(1062, 0x022, "G", 5.75, 3),
        Key(1063, 0x023, "H", 6.75, 3),
        Key(1064, 0x024, "J", 7.75, 3),
        Key(1065, 0x025, "K", 8.75, 3),
        Key(1066, 0x026, "L", 9.75, 3),
        Key(1067, 0x027, ":\n;", 10.75, 3),
        Key(1068, 0x028, "\"\n'", 11.75, 3),
        Key(1069, 0x03A, "Caps Lock", 0, 3, 1.75),
        Key(1070, 0x01C, "Enter", 12.75, 3, 2.25),
        Key(1071, 0x02C, "Z", 2.25, 4),
        Key(1072, 0x02D, "X", 3.25, 4),
        Key(1073, 0x02E, "C", 4.25, 4),
        Key(1074, 0x02F, "V", 5.25, 4),
        Key(1075, 0x030, "B", 6.25, 4),
        Key(1076, 0x031, "N", 7.25, 4),
        Key(1077, 0x032, "M", 8.25, 4),
        Key(1078, 0x033, "<\n,", 9.25, 4),
        Key(1079, 0x034, ">\n.", 10.25, 4),
        Key(1080, 0x035, "?\n/", 11.25, 4),
        Key(1081, 0x036, "Shift", 12.25, 4, 2.75),
        Key(1082, 0x02A, "Shift", 0, 4, 2.25),
        Key(1083, 0x01D, "Ctrl", 0, 5, 1.25),
        Key(1084, 0x15B, "Win", 1.25, 5, 1.25),
        Key(1085, 0x038, "Alt", 2.5, 5, 1.25),
        Key(1086, 0x138, "Alt", 8.75, 5, 1.25),
        Key(1087, 0x15C, "Win", 11.25, 5, 1.25),
        Key(1088, 0x15D, "Menu", 12.5, 5, 1.25),
        Key(1089, 0x11D, "Ctrl", 13.75, 5, 1.25),
        Key(1090, 0x039, "", 3.75, 5, 5),
        Key(1091, 0x137, "PrtSc", kNav, 0),
        Key(1092, 0x046, "ScrLk", kNav + 1, 0),
        Key(1093, 0x045, "Pause", kNav + 2, 0),
        Key(1094, 0x152, "Ins", kNav, 1),
        Key(1095, 0x147, "Home", kNav + 1, 1),
        Key(1096, 0x149, "PgUp", kNav + 2, 1),
        Key(1097, 0x153, "Del", kNav, 2),
        Key(1098, 0x14F, "End", kNav + 1, 2),
        Key(1099, 0x151, "PgDn", kNav + 2, 2),
        Key(1100, 0x14B, "\u2190", kNav, 5),
        Key(1101, 0x150, "\u2193", kNav + 1, 5),
        Key(1102, 0x14D, "\u2192", kNav + 2, 5),
        Key(1103, 0x148, "\u2191", kNav + 1, 4),
        Key(1104, 0x145, "Num", kPad, 1),
        Key(1105, 0x135, "/", kPad + 1, 1),
        Key(1106, 0x037, "*", kPad + 2, 1),
        Key(1107, 0x04A, "-", kPad + 3, 1),
        Key(1108, 0x047, "7\nHome", kPad, 2),
        Key(1109, 0x048, "8\n\u2191", kPad + 1, 2),
        Key(1110, 0x049, "9\nPgUp", kPad + 2, 2),
        Key(1111, 0x04E, "+", kPad + 3, 2, 1, 2),
        Key(1112, 0x04B, "4\n\u2190", kPad, 3),
        Key(1113, 0x04C, "5", kPad + 1, 3),
        Key(1114, 0x04D, "6\n\u2192", kPad + 2, 3),
        Key(1115, 0x04F, "1\nEnd", kPad, 4),
        Key(1116, 0x050, "2\n\u2193", kPad + 1, 4),
        Key(1117, 0x051, "3\nPgDn", kPad + 2, 4),
        Key(1118, 0x11C, "Enter", kPad + 3, 4, 1, 2),
        Key(1119, 0x053, ".\nDel", kPad + 2, 5),
        Key(1120, 0x052, "0\nIns", kPad, 5, 2),
    };
    return keys;
}

// Built without Key() because these buttons have code 0, which would name them all "KEY_000". The
// D keys stand over F1 to F6 in the same columns, and Fn fills the space between the right Alt,
// ending at 10, and the right Win at 11.25.
const std::vector<KeyCap>& ExtraKeys() {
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
    if (cap.row < 0) {
        // The D strip ignores the cap's own height and uses three quarters of a unit: from 82 to
        // 113.5, rounded to 114, which clears the function row at 117.
        top = kStripTop;
        height = p * 0.75;
    } else if (cap.row == 0) {
        top = kFRowTop;
    } else {
        // The extra 0.4 unit sets the main rows apart from the function row: row 1 starts at 117 +
        // 1.4 * 42 = 175.8, 16.8 pixels below the bottom of the F keys.
        top = kFRowTop + (cap.row + 0.4) * p;
    }
    // Round the edges, not the sizes, so that neighbouring caps never overlap.
    const double left = kMainLeft + cap.col * p;
    // For example, the left Ctrl runs from 111 to 163.5 and the Win key beside it from 163.5 to
    // 216. Both round the shared edge to 164, so the widths are 53 and 52 and the caps touch
    // without a gap.
    const int x0 = static_cast<int>(std::lround(left));
    const int x1 = static_cast<int>(std::lround(left + cap.width * p));
    const int y0 = static_cast<int>(std::lround(top));
    const int y1 = static_cast<int>(std::lround(top + height));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// Expects n from 1 to 9 and does not check it.
QRect MainGeometry::GKeyRect(int n) {
    // Three groups of three, spread over the height of the six key rows.
    constexpr int kSlot = 28;
    constexpr int kGroupGap = 10;
    const int index = n - 1;
    // The integer division adds one gap for each full group above: key 1 starts at 117, key 4 at
    // 117 + 84 + 10 = 211, and key 9 at 117 + 224 + 20 = 361, ending at 389, close to the bottom
    // of the main block at 386.
    const int top = kFRowTop + index * kSlot + (index / 3) * kGroupGap;
    return QRect(kKeysLeft, top, kPitch * 5 / 4, kSlot);
}

}  // namespace skingen
