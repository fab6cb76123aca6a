#pragma once
// Control ids of the composite key dialog and its pages, shared by its screens and the tests.

namespace keyvane::composite_ids {

// The frame: OK, Cancel, Apply, the page buttons, Clear and the on-screen keyboard.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kApply = 1015;
inline constexpr int kKeyPageButton = 1028;
inline constexpr int kMacroPageButton = 1029;
inline constexpr int kMediaPageButton = 1030;
inline constexpr int kFunctionPageButton = 1031;
inline constexpr int kClear = 1032;
inline constexpr int kPanel = 1033;
inline constexpr int kTitle = 1131;
inline constexpr int kOsk = 1132;
inline constexpr int kHeading = 1199;
inline constexpr int kStoreNote = 1205;

// The single-key page: the captured key, the keyboard and mouse choices, the mouse functions.
inline constexpr int kKeyEdit = 1127;
inline constexpr int kKeyboardChoice = 1185;
inline constexpr int kMouseChoice = 1186;
inline constexpr int kKeyboardLabel = 1134;
inline constexpr int kMouseLabel = 1135;
inline constexpr int kKeyHint = 1201;
inline constexpr int kMouseList = 1187;
// The Windows and Menu keys, to pick without pressing them, and the note under the page that the
// desktop may still take Windows key combinations (controls of this program's own).
inline constexpr int kKeptKeysList = 1206;
inline constexpr int kDesktopNote = 1207;

// The list pages: multimedia keys and keyboard functions, each a hint and a list.
inline constexpr int kMediaHint = 1202;
inline constexpr int kMediaList = 1128;
inline constexpr int kFunctionHint = 1203;
inline constexpr int kFunctionList = 1129;

// The macro page: the macro list with Add, Delete and Record, the loops and the memory budget.
inline constexpr int kMacroName = 1200;
inline constexpr int kMacroList = 1126;
inline constexpr int kAddMacro = 1017;
inline constexpr int kDeleteMacro = 1018;
inline constexpr int kRecord = 1020;
inline constexpr int kRecordDelays = 1027;
inline constexpr int kRecordDelaysLabel = 1133;
inline constexpr int kLoopsLabel = 1130;
inline constexpr int kLoops = 1125;
inline constexpr int kMacroBudget = 1204;  // a control of this program's own

// The macro's action list and its buttons.
inline constexpr int kActionList = 1019;
inline constexpr int kDeleteAction = 1021;
inline constexpr int kClearActions = 1022;
inline constexpr int kActionToTop = 1023;
inline constexpr int kActionUp = 1024;
inline constexpr int kActionDown = 1025;
inline constexpr int kActionToBottom = 1026;

}  // namespace keyvane::composite_ids
