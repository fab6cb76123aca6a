/*
 * Paints the parts of the skin pictures, from the window body and panels to keycaps, pills, icon
 * buttons, tabs and labels. A painter gets a rectangle and, where the part has states, a Look that
 * picks its colours, and it works between save() and restore(), so no pen, brush or font leaks
 * into the next part. Keycaps and pills take their text size and colour from FittedFont and
 * LegendColour; icon buttons leave their picture to PaintSymbol and lock lamps their caption to
 * PaintLabel. Nothing is kept between calls, so later parts simply cover earlier ones.
 */
#include "paint.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

namespace skingen {
namespace {

QPainterPath Rounded(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The size goes to setPixelSize, so it counts pixels whatever the parameter is called, and the
// text does not change with the screen's resolution.
QFont Font(int pointSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace

// Returns the largest font, from pixelSize down to 8, in which the widest line of the text fits
// the width. If none fits, the font stays at 8 and the text is wider than asked for; a pixelSize
// of 7 or less skips the loop and is used as it is. Height is not checked.
QFont FittedFont(const QString& text, int pixelSize, bool bold, double width) {
    QFont font = Font(pixelSize, bold);
    for (int size = pixelSize; size > 7; --size) {
        font = Font(size, bold);
        const QFontMetricsF metrics(font);
        bool fits = true;
        for (const QString& line : text.split(QLatin1Char('\n'))) fits = fits && metrics.horizontalAdvance(line) <= width;
        if (fits) break;
    }
    return font;
}

// Shared by keycaps, pills and the report buttons. Color1 is nearly black because its keycap is
// bright green. The switch has no default, so that a compiler can warn about a look without a
// case; Normal leaves through the return at the end.
QColor LegendColour(Look look) {
    switch (look) {
        case Look::Over:
            return palette::kAccent;
        case Look::Down:
            return palette::kAccentHot;
        case Look::Disabled:
            return QColor(0x5A, 0x5F, 0x66);
        case Look::Color0:
            return QColor(0xA0, 0xA8, 0xB4);
        case Look::Color1:
            return QColor(0x10, 0x14, 0x18);
        case Look::Checked:
            return palette::kAccent;
        case Look::Normal:
            break;
    }
    return palette::kText;
}

void PaintWindowBody(QPainter& p, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    body.setColorAt(0, QColor(0x2B, 0x30, 0x38));
    body.setColorAt(0.12, QColor(0x20, 0x24, 0x2A));
    body.setColorAt(1, QColor(0x12, 0x14, 0x18));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    // Square corners here: the shape picture rounds the window; the body must not blend into the
    // white of the colour key at the edge.
    p.drawRect(r);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x4A, 0x52, 0x5C), 1.5));
    p.drawPath(Rounded(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5), 14));
    // A thin accent line under the title strip.
    QLinearGradient line(r.left(), 0, r.right(), 0);
    line.setColorAt(0, QColor(0xFF, 0x82, 0x00, 0));
    line.setColorAt(0.2, QColor(0xFF, 0x82, 0x00, 200));
    line.setColorAt(0.8, QColor(0xFF, 0x82, 0x00, 200));
    line.setColorAt(1, QColor(0xFF, 0x82, 0x00, 0));
    p.setPen(QPen(QBrush(line), 2));
    p.drawLine(r.left() + 20, r.top() + 52, r.right() - 20, r.top() + 52);
    p.restore();
}

void PaintTitle(QPainter& p, const QRect& r, const QString& title) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The mark: a small keycap outline with a vane.
    const QRect mark(r.left(), r.top() + (r.height() - 26) / 2, 26, 26);
    p.setPen(QPen(palette::kAccent, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(mark).adjusted(1, 1, -1, -1), 5, 5);
    QPolygonF vane;
    // With mark.left() at 0 the points are x = 7, 13 and 19: center() rounds down to 12 in a 26 px
    // square, and the + 1 puts the tip midway.
    vane << QPointF(mark.left() + 7, mark.bottom() - 6) << QPointF(mark.center().x() + 1, mark.top() + 6)
         << QPointF(mark.right() - 6, mark.bottom() - 6);
    p.drawPolyline(vane);
    p.setFont(Font(20, true));
    p.setPen(palette::kText);
    // Letter spacing is a property of the font, not the painter, so it is set on a copy that has
    // to be handed back to take effect.
    QFont font = p.font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(font);
    p.drawText(r.adjusted(36, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.restore();
}

void PaintPanel(QPainter& p, const QRect& r, int radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(0x0C, 0x0E, 0x11));
    fill.setColorAt(1, QColor(0x15, 0x18, 0x1C));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0x3A, 0x40, 0x48), 1.2));
    p.drawPath(Rounded(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius));
    p.setPen(QPen(QColor(0, 0, 0, 160), 1));
    p.drawLine(r.left() + radius, r.top() + 2, r.right() - radius, r.top() + 2);
    p.restore();
}

void PaintWell(QPainter& p, const QRect& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(QColor(0x0A, 0x0B, 0x0D));
    p.setPen(QPen(QColor(0x44, 0x4A, 0x53), 1));
    // Grows outwards, so that the rim lies around a control that fills r and is not covered by it.
    // The caller has to leave 2 px free on each side.
    p.drawPath(Rounded(QRectF(r).adjusted(-1.5, -1.5, 1.5, 1.5), 4));
    p.restore();
}

void PaintLabel(QPainter& p, const QRect& r, const QString& text, int pointSize, const QColor& colour,
                int flags, bool bold) {
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(Font(pointSize, bold));
    p.setPen(colour);
    p.drawText(r, flags, text);
    p.restore();
}

// Works in three stages: the look picks the colours and the place of the face, then skirt, face
// and glow are painted over each other, and the legend goes on top, laid out in the face so that
// it sinks with a pressed key.
void PaintKeycap(QPainter& p, const QRect& r, const QString& legend, Look look, bool gKey) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF outer = QRectF(r).adjusted(2, 2, -2, -2);
    QColor skirtTop(0x34, 0x39, 0x41), skirtBottom(0x1E, 0x21, 0x26), rim(0x50, 0x57, 0x61);
    QColor topFace(0x3C, 0x42, 0x4B), topFace2(0x2D, 0x32, 0x39);
    // The face stops 5 px above the lower edge, so the skirt shows there like the front of a key.
    // A pressed face has the offsets 4 and 3 in place of 2 and 5, the same height moved 2 px down:
    // on a 42 px square it is 32 x 31 either way.
    QRectF face = outer.adjusted(3, 2, -3, -5);
    switch (look) {
        case Look::Over:
            rim = palette::kAccent;
            topFace = QColor(0x45, 0x4B, 0x55);
            break;
        case Look::Down:
            rim = palette::kAccentHot;
            topFace = QColor(0x2A, 0x2C, 0x30);
            topFace2 = QColor(0x3A, 0x2A, 0x18);
            face = outer.adjusted(3, 4, -3, -3);
            break;
        case Look::Disabled:
            skirtTop = QColor(0x22, 0x25, 0x29);
            skirtBottom = QColor(0x19, 0x1B, 0x1E);
            rim = QColor(0x2E, 0x32, 0x38);
            topFace = QColor(0x26, 0x29, 0x2E);
            topFace2 = QColor(0x20, 0x23, 0x27);
            break;
        case Look::Color0:
            rim = QColor(0x3A, 0x5A, 0x7A);
            topFace = QColor(0x2A, 0x34, 0x40);
            topFace2 = QColor(0x22, 0x2A, 0x33);
            break;
        case Look::Color1:
            rim = QColor(0x6C, 0xFF, 0x6C);
            skirtTop = QColor(0x1E, 0x9A, 0x2E);
            skirtBottom = QColor(0x0E, 0x5A, 0x18);
            topFace = QColor(0x5C, 0xF0, 0x62);
            topFace2 = QColor(0x2C, 0xC0, 0x3A);
            break;
        case Look::Checked:
            // Assigned: a warm cap with an orange rim, unlike the grey of a factory key.
            rim = palette::kAccent;
            topFace = QColor(0x5A, 0x3C, 0x1A);
            topFace2 = QColor(0x3E, 0x28, 0x10);
            break;
        case Look::Normal:
            break;
    }
    QLinearGradient skirt(outer.topLeft(), outer.bottomLeft());
    skirt.setColorAt(0, skirtTop);
    skirt.setColorAt(1, skirtBottom);
    p.setBrush(skirt);
    p.setPen(QPen(rim, look == Look::Over || look == Look::Down || look == Look::Checked ? 1.6 : 1.0));
    p.drawPath(Rounded(outer, 5));
    QLinearGradient top(face.topLeft(), face.bottomLeft());
    top.setColorAt(0, topFace);
    top.setColorAt(1, topFace2);
    p.setBrush(top);
    p.setPen(Qt::NoPen);
    p.drawPath(Rounded(face, 4));
    if (look == Look::Over || look == Look::Down) {
        // Underglow along the lower edge, as a lit keyboard shows it.
        QLinearGradient glow(outer.bottomLeft() - QPointF(0, 6), outer.bottomLeft());
        // The strip lies over the lower edge of the face and is painted before the legend, which
        // is therefore not tinted.
        glow.setColorAt(0, QColor(0xFF, 0x82, 0x00, 0));
        glow.setColorAt(1, QColor(0xFF, 0x82, 0x00, 150));
        p.setBrush(glow);
        p.drawPath(Rounded(outer.adjusted(1, outer.height() - 7, -1, -1), 3));
    }
    const QColor legendColour = gKey && look == Look::Normal ? palette::kAccent : LegendColour(look);
    p.setPen(legendColour);
    const QStringList lines = legend.split(QLatin1Char('\n'));
    const QRectF text = face.adjusted(3, 1, -3, -1);
    if (lines.size() == 2) {
        p.setFont(FittedFont(legend, 10, false, text.width()));
        p.drawText(text, Qt::AlignLeft | Qt::AlignTop, lines[0]);
        p.drawText(text, Qt::AlignLeft | Qt::AlignBottom, lines[1]);
    } else {
        const bool shortLegend = legend.size() <= 3;
        // Up to two characters start at 12 px, three at 11 and longer ones at 9: "F1" is 12 px and
        // "Esc" 11 px, bold and centred, while "Enter" is 9 px at the lower left. These are upper
        // limits, which FittedFont may reduce.
        p.setFont(FittedFont(legend, legend.size() <= 2 ? 12 : shortLegend ? 11 : 9, gKey || shortLegend,
                             text.width()));
        p.drawText(text, (shortLegend ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignBottom), legend);
    }
    p.restore();
}

// Text is optional: a caller that draws its own, such as PaintReport, leaves it empty and gets the
// body alone. Normal and Color0 have no case and keep the colours set at the top.
void PaintPill(QPainter& p, const QRect& r, Look look, const QString& text) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF outer = QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor a(0x3A, 0x40, 0x49), b(0x26, 0x2A, 0x31), rim(0x55, 0x5C, 0x66);
    switch (look) {
        case Look::Over:
            a = QColor(0x48, 0x4E, 0x58);
            rim = palette::kAccent;
            break;
        case Look::Down:
            a = QColor(0xC4, 0x5E, 0x00);
            b = QColor(0x8A, 0x3E, 0x00);
            rim = palette::kAccentHot;
            break;
        case Look::Disabled:
            a = QColor(0x26, 0x29, 0x2E);
            b = QColor(0x1F, 0x22, 0x26);
            rim = QColor(0x30, 0x34, 0x3A);
            break;
        case Look::Color1:
            a = QColor(0x00, 0x50, 0xC8);
            b = QColor(0x00, 0x38, 0x90);
            rim = palette::kSelect;
            break;
        case Look::Checked:
            // The choice in force: lit from within, a brighter orange rim than hover.
            a = QColor(0x6A, 0x40, 0x10);
            b = QColor(0x44, 0x28, 0x08);
            rim = palette::kAccentHot;
            break;
        default:
            break;
    }
    QLinearGradient fill(outer.topLeft(), outer.bottomLeft());
    fill.setColorAt(0, a);
    fill.setColorAt(1, b);
    p.setBrush(fill);
    p.setPen(QPen(rim, 1.2));
    // The radius is capped at 7, and half the height keeps low pills from asking for more than
    // they have. A 28 px button is 25 px high inside, so 7 applies; a 12 px one gives 4.5.
    p.drawPath(Rounded(outer, std::min(outer.height() / 2, 7.0)));
    if (!text.isEmpty()) {
        p.setFont(FittedFont(text, 12, true, outer.width() - 8));
        p.setPen(look == Look::Down ? QColor(Qt::black) : LegendColour(look));
        p.drawText(outer, Qt::AlignCenter, text);
    }
    p.restore();
}

// Draws in a coordinate system with the centre at (0, 0) and k as the unit, so a symbol keeps its
// shape in different sizes. A name that matches no branch draws nothing and raises no error, so a
// misspelt one shows up as an empty button.
void PaintSymbol(QPainter& p, const QRect& r, const QString& s, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = QRectF(r).center();
    const double k = std::min(r.width(), r.height()) / 2.0 * 0.55;  // symbol half size
    QPen pen(colour, std::max(1.6, k / 4.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    auto line = [&](double x1, double y1, double x2, double y2) {
        p.drawLine(QPointF(c.x() + x1 * k, c.y() + y1 * k), QPointF(c.x() + x2 * k, c.y() + y2 * k));
    };
    // (dx, dy) is a unit step along one axis. Two arms start 0.6 to either side and 0.3 behind,
    // and meet 0.3 ahead; for "right" they run from (-0.3, 0.6) and (-0.3, -0.6) to (0.3, 0). The
    // offset shifts the whole chevron along its own direction.
    auto chevron = [&](double dx, double dy, double offset) {
        // Points away from the centre in direction (dx, dy).
        const double ox = dx * offset, oy = dy * offset;
        line(ox - dy * 0.6 - dx * 0.3, oy + dx * 0.6 - dy * 0.3, ox + dx * 0.3, oy + dy * 0.3);
        line(ox + dy * 0.6 - dx * 0.3, oy - dx * 0.6 - dy * 0.3, ox + dx * 0.3, oy + dy * 0.3);
    };
    if (s == "close") {
        line(-0.6, -0.6, 0.6, 0.6);
        line(-0.6, 0.6, 0.6, -0.6);
    } else if (s == "minimise") {
        line(-0.65, 0.45, 0.65, 0.45);
    } else if (s == "menu") {
        line(-0.65, -0.5, 0.65, -0.5);
        line(-0.65, 0, 0.65, 0);
        line(-0.65, 0.5, 0.65, 0.5);
    } else if (s == "help") {
        p.setFont(Font(static_cast<int>(k * 2.1), true));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
    } else if (s == "left" || s == "right" || s == "up" || s == "down") {
        const double dx = s == "left" ? -1 : s == "right" ? 1 : 0;
        const double dy = s == "up" ? -1 : s == "down" ? 1 : 0;
        chevron(dx, dy, 0.0);
    } else if (s == "top" || s == "bottom") {
        const double dy = s == "top" ? -1 : 1;
        chevron(0, dy, -0.25);
        line(-0.65, dy * 0.65, 0.65, dy * 0.65);
    } else if (s == "dleft" || s == "dright") {
        const double dx = s == "dleft" ? -1 : 1;
        chevron(dx, 0, -0.35);
        chevron(dx, 0, 0.35);
    } else if (s == "add") {
        line(-0.65, 0, 0.65, 0);
        line(0, -0.65, 0, 0.65);
    } else if (s == "delete") {
        line(-0.65, 0, 0.65, 0);
    } else if (s == "clear") {
        // A small bin.
        p.drawRect(QRectF(c.x() - 0.5 * k, c.y() - 0.45 * k, k, 1.15 * k));
        line(-0.75, -0.6, 0.75, -0.6);
        line(-0.2, -0.85, 0.2, -0.85);
    } else if (s == "record") {
        p.setBrush(QColor(0xE0, 0x30, 0x30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, k * 0.7, k * 0.7);
    } else if (s == "keyboard") {
        p.drawRoundedRect(QRectF(c.x() - k, c.y() - 0.6 * k, 2 * k, 1.2 * k), 2, 2);
        // Each stroke is just 0.03 long; the round pen caps turn it into a dot, which makes a row
        // of four keys.
        for (int i = 0; i < 4; ++i) line(-0.65 + i * 0.43, -0.2, -0.62 + i * 0.43, -0.2);
        line(-0.45, 0.25, 0.45, 0.25);
    } else if (s == "reset") {
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one
        // starts at the top, where the two lines form the arrowhead, and runs 280 degrees round.
        p.drawArc(QRectF(c.x() - 0.7 * k, c.y() - 0.7 * k, 1.4 * k, 1.4 * k), 90 * 16, 280 * 16);
        line(0.0, -0.7, 0.35, -0.95);
        line(0.0, -0.7, 0.35, -0.45);
    } else if (s == "folder") {
        p.drawRect(QRectF(c.x() - k, c.y() - 0.5 * k, 2 * k, 1.3 * k));
        line(-1, -0.5, -0.8, -0.8);
        line(-0.8, -0.8, -0.2, -0.8);
        line(-0.2, -0.8, 0, -0.5);
    } else if (s == "brush") {
        line(0.7, -0.7, -0.2, 0.2);
        p.setBrush(colour);
        p.drawEllipse(QPointF(c.x() - 0.4 * k, c.y() + 0.4 * k), 0.35 * k, 0.35 * k);
    } else if (s == "eraser") {
        QPolygonF body;
        body << QPointF(c.x() - 0.9 * k, c.y() + 0.3 * k) << QPointF(c.x() + 0.1 * k, c.y() - 0.7 * k)
             << QPointF(c.x() + 0.8 * k, c.y()) << QPointF(c.x() - 0.2 * k, c.y() + 1.0 * k);
        p.drawPolygon(body);
        line(-0.45, -0.15, 0.35, 0.65);
    } else if (s == "dice") {
        p.drawRoundedRect(QRectF(c.x() - 0.8 * k, c.y() - 0.8 * k, 1.6 * k, 1.6 * k), 3, 3);
        p.setBrush(colour);
        for (QPointF d : {QPointF(-0.4, -0.4), QPointF(0, 0), QPointF(0.4, 0.4)})
            p.drawEllipse(QPointF(c.x() + d.x() * k, c.y() + d.y() * k), 0.12 * k, 0.12 * k);
    } else if (s == "spread" || s == "converge") {
        const double dir = s == "spread" ? 1 : -1;
        chevron(-dir, 0, 0.55);
        chevron(dir, 0, 0.55);
    }
    p.restore();
}

void PaintIconButton(QPainter& p, const QRect& r, const QString& symbol, Look look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF outer = QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor fill(0x2A, 0x2F, 0x36), rim(0x4A, 0x51, 0x5A);
    if (look == Look::Over) {
        fill = QColor(0x38, 0x3E, 0x47);
        rim = palette::kAccent;
    } else if (look == Look::Down) {
        fill = QColor(0x8A, 0x3E, 0x00);
        rim = palette::kAccentHot;
    } else if (look == Look::Disabled) {
        fill = QColor(0x22, 0x25, 0x29);
        rim = QColor(0x2E, 0x32, 0x38);
    } else if (look == Look::Checked) {
        fill = QColor(0x4A, 0x30, 0x10);
        rim = palette::kAccentHot;
    }
    // Has to follow the chain above, which has already set the usual hover fill; the rim keeps its
    // accent colour.
    if (symbol == "close" && look == Look::Over) fill = QColor(0xB0, 0x28, 0x20);
    p.setBrush(fill);
    p.setPen(QPen(rim, 1.2));
    p.drawPath(Rounded(outer, 6));
    p.restore();
    PaintSymbol(p, r, symbol,
                look == Look::Disabled ? QColor(0x5A, 0x5F, 0x66)
                : look == Look::Down   ? QColor(Qt::black)
                                       : palette::kText);
}

void PaintLockLed(QPainter& p, const QRect& r, const QString& label, Look look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Three looks count as lit, so the lamp is on in the pressed, Color1 and Checked pictures;
    // Over and Disabled look the same as Normal.
    const bool lit = look == Look::Down || look == Look::Color1 || look == Look::Checked;
    const QPointF led(r.center().x(), r.top() + 9);
    if (lit) {
        QRadialGradient glow(led, 9);
        glow.setColorAt(0, QColor(0xFF, 0x9B, 0x04, 220));
        glow.setColorAt(1, QColor(0xFF, 0x82, 0x00, 0));
        p.setBrush(glow);
        p.setPen(Qt::NoPen);
        p.drawEllipse(led, 9, 9);
    }
    p.setBrush(lit ? QColor(0xFF, 0xC0, 0x60) : QColor(0x30, 0x33, 0x38));
    p.setPen(QPen(QColor(0x55, 0x5B, 0x63), 1));
    p.drawEllipse(led, 4, 4);
    p.restore();
    PaintLabel(p, r.adjusted(0, 16, 0, 0), label, 9, lit ? palette::kAccent : palette::kTextDim,
               Qt::AlignHCenter | Qt::AlignTop);
}

void PaintTab(QPainter& p, const QRect& r, Look look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The lower edge is pushed 2 px past r, so the closing rim falls outside r and the tab looks
    // open towards what lies below.
    const QRectF outer = QRectF(r).adjusted(1.5, 1.5, -1.5, 2);
    QColor fill(0x24, 0x28, 0x2E), rim(0x44, 0x4A, 0x53);
    if (look == Look::Over) {
        fill = QColor(0x30, 0x35, 0x3D);
        rim = palette::kAccent;
    } else if (look == Look::Down) {
        fill = QColor(0x14, 0x16, 0x1A);
        rim = palette::kAccentHot;
    } else if (look == Look::Disabled) {
        fill = QColor(0x1C, 0x1E, 0x22);
        rim = QColor(0x2C, 0x30, 0x35);
    }
    p.setBrush(fill);
    p.setPen(QPen(rim, 1.2));
    p.drawPath(Rounded(outer, 6));
    if (look == Look::Down) {
        p.setPen(QPen(palette::kAccentHot, 3));
        p.drawLine(QPointF(outer.left() + 8, outer.top() + 2), QPointF(outer.right() - 8, outer.top() + 2));
    }
    p.restore();
}

}  // namespace skingen
