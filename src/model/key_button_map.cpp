#include "model/key_button_map.h"

#include <cstdio>

namespace keyvane {

// One button a line, as the button list is read.
// clang-format off
const std::array<KeyButton, KeyButtonCount> KeyButtonMap = {{
    {1010, "F1", 0x03B, 16},
    {1011, "F2", 0x03C, 24},
    {1012, "F3", 0x03D, 32},
    {1013, "F4", 0x03E, 40},
    {1014, "F5", 0x03F, 48},
    {1015, "F6", 0x040, 56},
    {1022, "Esc", 0x001, 0},
    {1023, "F7", 0x041, 64},
    {1024, "F8", 0x042, 72},
    {1025, "F9", 0x043, 80},
    {1026, "F10", 0x044, 88},
    {1027, "F11", 0x057, 96},
    {1028, "F12", 0x058, 104},
    {1029, "`~", 0x029, 1},
    {1030, "1!", 0x002, 9},
    {1031, "2@", 0x003, 17},
    {1032, "3#", 0x004, 25},
    {1033, "4$", 0x005, 33},
    {1034, "5%", 0x006, 41},
    {1035, "6^", 0x007, 49},
    {1036, "7&", 0x008, 57},
    {1037, "8*", 0x009, 65},
    {1038, "9(", 0x00A, 73},
    {1039, "0)", 0x00B, 81},
    {1040, "-_", 0x00C, 89},
    {1041, "=+", 0x00D, 97},
    {1042, "\\|", 0x02B, 106},
    {1043, "<--", 0x00E, 105},
    {1044, "Q", 0x010, 10},
    {1045, "W", 0x011, 18},
    {1046, "E", 0x012, 26},
    {1047, "R", 0x013, 34},
    {1048, "T", 0x014, 42},
    {1049, "Y", 0x015, 50},
    {1050, "U", 0x016, 58},
    {1051, "I", 0x017, 66},
    {1052, "O", 0x018, 74},
    {1053, "P", 0x019, 82},
    {1054, "[{", 0x01A, 90},
    {1055, "]}", 0x01B, 98},
    {1056, "Tab", 0x00F, 2},
    {1058, "A", 0x01E, 11},
    {1059, "S", 0x01F, 19},
    {1060, "D", 0x020, 27},
    {1061, "F", 0x021, 35},
    {1062, "G", 0x022, 43},
    {1063, "H", 0x023, 51},
    {1064, "J", 0x024, 59},
    {1065, "K", 0x025, 67},
    {1066, "L", 0x026, 75},
    {1067, ";:", 0x027, 83},
    {1068, "'\"", 0x028, 91},
    {1069, "CapsLock", 0x03A, 3},
    {1070, "Enter", 0x01C, 107},
    {1071, "Z", 0x02C, 20},
    {1072, "X", 0x02D, 28},
    {1073, "C", 0x02E, 36},
    {1074, "V", 0x02F, 44},
    {1075, "B", 0x030, 52},
    {1076, "N", 0x031, 60},
    {1077, "M", 0x032, 68},
    {1078, ",<", 0x033, 76},
    {1079, ".>", 0x034, 84},
    {1080, "/?", 0x035, 92},
    {1081, "Shift", 0x036, 108},
    {1082, "Shift", 0x02A, 4},
    {1083, "Ctrl", 0x01D, 5},
    {1084, "Win", 0x15B, 13},
    {1085, "Alt", 0x038, 21},
    {1086, "Alt", 0x138, 85},
    {1087, "Win", 0x15C, 61},
    {1088, "App", 0x15D, 101},
    {1089, "Ctrl", 0x11D, 109},
    {1090, "", 0x039, 53},
    {1091, "Print", 0x137, 112},
    {1092, "Scroll", 0x046, 120},
    {1093, "Pause", 0x045, 128},
    {1094, "Insert", 0x152, 113},
    {1095, "Home", 0x147, 121},
    {1096, "Page Up", 0x149, 129},
    {1097, "Delete", 0x153, 114},
    {1098, "End", 0x14F, 122},
    {1099, "Page Down", 0x151, 130},
    {1100, "←", 0x14B, 117},
    {1101, "↓", 0x150, 125},
    {1102, "→", 0x14D, 133},
    {1103, "↑", 0x148, 124},
    {1104, "Num", 0x145, 138},
    {1105, "/", 0x135, 137},
    {1106, "*", 0x037, 139},
    {1107, "-", 0x04A, 140},
    {1108, "7H", 0x047, 115},
    {1109, "8↑", 0x048, 123},
    {1110, "9U", 0x049, 131},
    {1111, "+", 0x04E, 141},
    {1112, "4←", 0x04B, 116},
    {1113, "5", 0x04C, 124},
    {1114, "6→", 0x04D, 132},
    {1115, "1E", 0x04F, 109},
    {1116, "2↓", 0x050, 117},
    {1117, "3D", 0x051, 125},
    {1118, "Enter", 0x11C, 133},
    {1119, ".D", 0x053, 101},
    {1120, "0", 0x052, 93},
}};
// clang-format on

int KeyButtonIndexFromControl(int controlId) {
    for (int i = 0; i < KeyButtonCount; ++i) {
        if (KeyButtonMap[i].controlId == controlId) return i;
    }
    return -1;
}

int KeyButtonControlId(KeyCode keyCode) {
    for (const KeyButton& key : KeyButtonMap)
        if (key.code == keyCode) return key.controlId;
    return 0;
}

LedIndex LedIndexFromControl(int controlId) {
    if (controlId == FnButtonControlId) return FnButtonLed;
    const int index = KeyButtonIndexFromControl(controlId);
    return index < 0 ? 0 : KeyButtonMap[index].led;
}

std::string KeySkinKey(KeySlot slot) {
    char key[16];
    std::snprintf(key, sizeof key, "KEY_%03X", static_cast<unsigned>(slot));
    return key;
}

std::string GButtonSkinKey(int n) {
    return "FUNC_G" + std::to_string(n);
}

}  // namespace keyvane
