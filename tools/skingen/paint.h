#pragma once
// Drawing primitives shared by every generated skin: the window body, panels, keycaps, buttons
// and the small symbols. One palette for all dialogs, so that they match.
#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>

namespace skingen {

// The look a control is drawn in; the state pictures hold every control in one look.
// Checked: a button that stands for the state in force (the active profile, an assigned G key,
// a lit indicator).
enum class Look { Normal, Over, Down, Disabled, Color0, Color1, Checked };

namespace palette {
inline const QColor kAccent{0xFF, 0x82, 0x00};     // orange, the hover caption colour
inline const QColor kAccentHot{0xFF, 0x9B, 0x04};  // pressed
inline const QColor kSelect{0x00, 0x64, 0xFF};     // checked caption colour
inline const QColor kText{0xE4, 0xE4, 0xE4};
inline const QColor kTextDim{0x7F, 0x7F, 0x7F};
inline const QColor kLit{0x00, 0xFF, 0x00};
}  // namespace palette

// Pure white: the colour key of the shape pictures. Nothing inside a window is drawn in it.
inline const QColor kShapeKey{255, 255, 255};

// Window body: rounded, with a gradient and a rim. The area outside is left as it is.
void PaintWindowBody(QPainter& p, const QRect& r);
// The title strip with the program's name.
void PaintTitle(QPainter& p, const QRect& r, const QString& title);
// A recessed panel (the keyboard plate, the lighting panel).
void PaintPanel(QPainter& p, const QRect& r, int radius = 10);
// A flat well for lists, edits and combo boxes placed over it.
void PaintWell(QPainter& p, const QRect& r);
// A caption painted into the picture.
void PaintLabel(QPainter& p, const QRect& r, const QString& text, int pointSize, const QColor& colour,
                int flags = Qt::AlignLeft | Qt::AlignVCenter, bool bold = false);

void PaintKeycap(QPainter& p, const QRect& r, const QString& legend, Look look, bool gKey = false);
// A rounded push button, with an optional caption.
void PaintPill(QPainter& p, const QRect& r, Look look, const QString& text = {});
// Symbols: "help", "menu", "minimise", "close", "left", "right", "up",
// "down", "top", "bottom", "add", "delete", "clear", "record", "keyboard", "eraser" and so on.
void PaintSymbol(QPainter& p, const QRect& r, const QString& symbol, const QColor& colour);
// A round icon button holding a symbol.
void PaintIconButton(QPainter& p, const QRect& r, const QString& symbol, Look look);
// A lock indicator: LED and label; lit in the pressed and checked looks.
void PaintLockLed(QPainter& p, const QRect& r, const QString& label, Look look);
// The largest font of at most pixelSize (and at least 7) in which every line of text fits width.
QFont FittedFont(const QString& text, int pixelSize, bool bold, double width);
// A tab of a paged dialog, without caption.
void PaintTab(QPainter& p, const QRect& r, Look look);

QColor LegendColour(Look look);

}  // namespace skingen
