#pragma once
// Colours of the skins and screens are given as stored colour values: 0x00BBGGRR, blue in the
// high byte (0x0082FF is orange). One conversion, so that no control reads them the other way.
#include <QColor>
#include <cstdint>

namespace keyvane {

using ColorRef = uint32_t;

inline QColor FromColorRef(ColorRef c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
inline ColorRef ToColorRef(const QColor& c) {
    return static_cast<ColorRef>(c.red()) | static_cast<ColorRef>(c.green()) << 8 |
           static_cast<ColorRef>(c.blue()) << 16;
}

// Draw-text format bits as the screens give them (centred on one line is 37).
enum : uint32_t {
    DT_LEFT = 0x00,
    DT_CENTER = 0x01,
    DT_RIGHT = 0x02,
    DT_VCENTER = 0x04,
    DT_BOTTOM = 0x08,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
};
// The Qt alignment and text flags of a draw-text format.
int QtTextFlags(uint32_t format);

}  // namespace keyvane
