#pragma once
// Control ids of the main window (dialog template 102), shared by its screens and the tests. The
// 104 key buttons, the G buttons and the Fn button are the core's table (model/key_button_map.h),
// which the lighting editor addresses too.
#include "model/entry_edits.h"
#include "model/key_button_map.h"

namespace keyvane::main_ids {

// The frame: OK, Cancel, the title bar's buttons and the web links.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kHelp = 1122;
inline constexpr int kMinimize = 1123;
inline constexpr int kClose = 1124;
inline constexpr int kButtonMenu = 1139;
inline constexpr int kHomeLink = 1121;
inline constexpr int kCommunityLink = 1209;
inline constexpr int kNewsLink = 1210;

// The key panel: Apply with its busy indicator, Restore defaults, Switch and the macro button.
inline constexpr int kApply = 1006;
inline constexpr int kBusyIndicator = 1177;
inline constexpr int kRestoreDefaults = 1138;
inline constexpr int kSwitch = 1144;
inline constexpr int kMacro = MacroButtonControlId;
inline constexpr int kFn = FnButtonControlId;
// F1-F4 and D1-D6 of the top row, which the Flip switches swap.
inline constexpr int kFirstF = 1010, kLastF = 1013;
inline constexpr int kFirstD = 1016, kLastD = 1021;

// The profile bar: profile buttons 1-3 and the profile-name button (the profile manager).
inline constexpr int kProfile1 = 1135, kProfile2 = 1136, kProfile3 = 1137;
inline constexpr int kProfileName = 1005;

// The indicators and the Flip strip.
inline constexpr int kCapsLock = 1125;
inline constexpr int kNumLock = 1126;
inline constexpr int kScrollLock = 1127;
inline constexpr int kBank = 1128;
inline constexpr int kFlipState = 1129;
inline constexpr int kFlip1 = 1130;
inline constexpr int kFlip2 = 1131;
inline constexpr int kLeftFlipArrow = 1132;
inline constexpr int kRightFlipArrow = 1133;

// The lighting panel.
inline constexpr int kEffectList = 1146;
inline constexpr int kBrightnessCaption = 1172;
inline constexpr int kBrightnessSlider = 1178;
inline constexpr int kSpeedCaption = 1166;
inline constexpr int kSpeedSlider = 1179;
inline constexpr int kDirectionCaption = 1148;
inline constexpr int kLeftDirection = 1149;
inline constexpr int kRightDirection = 1150;
inline constexpr int kUserModeCaption = 1173;
inline constexpr int kUserModeList = 1198;
inline constexpr int kToolCaption = 1163;
inline constexpr int kPaint = 1164;
inline constexpr int kErase = 1165;
inline constexpr int kAllKeysCaption = 1208;
inline constexpr int kLightAll = 1207;
inline constexpr int kClearAll = 1156;
inline constexpr int kLamp = 1167;
inline constexpr int kLampCaption = 1171;
inline constexpr int kReportCaption = 1204;
// The four report-rate choices, in order.
inline constexpr int kReportRates[4] = {1147, 1168, 1169, 1170};

}  // namespace keyvane::main_ids
