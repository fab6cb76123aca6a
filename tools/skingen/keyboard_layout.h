#pragma once
// The one keyboard-layout table of the skin generator. Every key button's place in Main.ini and
// its keycap in the main window's pictures come from this table, so they always agree. Rows are
// keyed by the main window's control ids; the key a button stands for and its skin key
// ("KEY_%03X" of the key's slot) come from the program's key button map.
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

namespace skingen {

struct KeyCap {
    int controlId;
    uint16_t code;    // key code; 0 for buttons without one (Fn, D keys)
    QString skinKey;  // "KEY_%03X", "KEY_FN", "KEY_D1"...
    QString legend;   // drawn on the cap; "\n" separates the upper and lower legend
    double col;       // in key units from the left edge of the main block
    double row;       // 0 = function row, 1..5 = main rows, -1 = the D strip above the F row
    double width = 1.0;
    double height = 1.0;
};

// The 104 key buttons, in control-id order.
const std::vector<KeyCap>& KeyButtons();
// Fn and the D1-D6 buttons (not in the key button map).
const std::vector<KeyCap>& ExtraKeys();

// Pixel geometry of the main window.
struct MainGeometry {
    static constexpr int kPitch = 42;  // one key unit
    static constexpr int kWidth = 1104;
    static constexpr int kHeight = 646;
    static constexpr int kPlateLeft = 30;
    static constexpr int kPlateTop = 66;
    static constexpr int kPlateWidth = 1044;
    static constexpr int kPlateHeight = 338;
    static constexpr int kKeysLeft = kPlateLeft + 18;                // G column
    static constexpr int kMainLeft = kKeysLeft + kPitch * 3 / 2;     // main block
    static constexpr int kStripTop = kPlateTop + 16;                 // D strip
    static constexpr int kFRowTop = kStripTop + kPitch * 3 / 4 + 4;  // function row

    // Placement rectangle of a cap (the area of its button; the cap is drawn 2 px inside).
    static QRect CapRect(const KeyCap& cap);
    // Placement of G key n (1..9).
    static QRect GKeyRect(int n);
};

}  // namespace skingen
