// The lighting panel's plain bitmaps: lamp, direction and tool pictures, colour swatches, the
// busy indicator's ten frames and the slider channel pictures 0 to 25.
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "paint.h"
#include "skin_scene.h"
#include "skins.h"

namespace skingen {
namespace {

// About halfway between the two ends of PaintPanel's gradient (red 0x0C to 0x15 gives 0x11). The
// pictures are RGB32 without alpha, so this colour has to blend with the panel around the rounded
// shapes.
const QColor kPanelFill(0x11, 0x13, 0x17);

// A new QImage holds undefined pixels, so the fill has to come before PaintIconButton, which
// leaves the corners outside its rounded body untouched.
QImage Tile(QSize size, const QString& symbol, bool down) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kPanelFill);
    QPainter p(&image);
    PaintIconButton(p, QRect(QPoint(0, 0), size), symbol, down ? Look::Down : Look::Normal);
    return image;
}

// The bulb spans y 8 to 26 and its base y 27 to 34. When lit, a halo that fades to alpha 0 at its
// rim is painted first, so that the bulb covers its bright centre.
QImage Lamp(bool on) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(kPanelFill);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(20, 17);
    if (on) {
        QRadialGradient glow(c, 19);
        glow.setColorAt(0, QColor(0xFF, 0xB0, 0x40, 230));
        glow.setColorAt(1, QColor(0xFF, 0x82, 0x00, 0));
        p.setBrush(glow);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, 19, 19);
    }
    p.setBrush(on ? QColor(0xFF, 0xD2, 0x80) : QColor(0x38, 0x3C, 0x42));
    p.setPen(QPen(on ? palette::kAccentHot : QColor(0x60, 0x66, 0x6E), 1.5));
    p.drawEllipse(c, 9, 9);
    p.setBrush(QColor(0x5A, 0x60, 0x68));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(15, 27, 10, 7), 2, 2);
    return image;
}

// The half-pixel origin puts the 1 px rim of an unchosen swatch on whole pixels. A chosen one gets
// a 2 px rim, which still ends 1.5 px inside the picture, and a tick.
QImage Swatch(const QColor& colour, bool chosen) {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(kPanelFill);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(colour);
    p.setPen(QPen(chosen ? palette::kText : QColor(0x40, 0x44, 0x4A), chosen ? 2 : 1));
    p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 4, 4);
    if (chosen) {
        p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(7, 12), QPointF(11, 16), QPointF(17, 8)}));
    }
    return image;
}

QImage BusyFrame(int frame) {
    QImage image(232, 8, QImage::Format_RGB32);
    image.fill(kPanelFill);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x22, 0x26, 0x2C));
    p.drawRoundedRect(QRectF(0.5, 0.5, 231, 7), 3.5, 3.5);
    // A bright band that runs along the bar, one tenth further each frame.
    const double x = -60 + (frame - 1) * 29.0;
    QLinearGradient band(x, 0, x + 60, 0);
    // Outside its 60 px the gradient carries on with its end colours, both transparent, so the
    // trough shows through there. Frame 1 starts at x = -60 and shows an empty bar; frame 5 starts
    // at 56 and is brightest at 86; frame 10 is brightest at 231, the right end.
    band.setColorAt(0, QColor(0xFF, 0x82, 0x00, 0));
    band.setColorAt(0.5, QColor(0xFF, 0x9B, 0x04));
    band.setColorAt(1, QColor(0xFF, 0x82, 0x00, 0));
    p.setBrush(band);
    p.drawRoundedRect(QRectF(0.5, 0.5, 231, 7), 3.5, 3.5);
    return image;
}

// Takes levels 0 to 25. The thumb centre runs from 7 to 143, so that its 6 px radius and rim stay
// inside the 150 px picture; level 10 puts it at 7 + 136 * 10 / 25 = 61.4.
QImage SliderChannel(int level) {
    QImage image(150, 18, QImage::Format_RGB32);
    image.fill(kPanelFill);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double thumb = 7 + (150 - 14) * level / 25.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x2A, 0x30));
    p.drawRoundedRect(QRectF(4, 7, 142, 4), 2, 2);
    // The gradient spans the whole channel, not just the filled part, so a spot on the bar keeps
    // its colour at each level and the end grows brighter as the level rises.
    QLinearGradient fill(4, 0, 146, 0);
    fill.setColorAt(0, QColor(0x8A, 0x3E, 0x00));
    fill.setColorAt(1, palette::kAccentHot);
    p.setBrush(fill);
    // At level 0 this strip is 3 px wide and disappears under the thumb.
    p.drawRoundedRect(QRectF(4, 7, thumb - 4, 4), 2, 2);
    p.setBrush(QColor(0xE8, 0xE8, 0xE8));
    p.setPen(QPen(palette::kAccent, 1.5));
    p.drawEllipse(QPointF(thumb, 9), 6, 6);
    return image;
}

}  // namespace

bool GenerateLightingBitmaps(const QString& skins) {
    const QDir dir(skins);
    bool ok = true;
    auto save = [&](const QImage& image, const QString& name) {
        // SavePicture stands left of the && so that it still runs after a failure: one bad file
        // makes the result false, but the others are still attempted.
        ok = SavePicture(image, dir.filePath(name)) && ok;
    };
    save(Lamp(false), QStringLiteral("dengup.bmp"));
    save(Lamp(true), QStringLiteral("dengdown.bmp"));
    const std::pair<const char*, const char*> tiles[] = {
        {"left", "left"}, {"right", "right"}, {"up", "up"}, {"down", "down"}, {"sjs", "dice"}};
    for (const auto& [name, symbol] : tiles) {
        const QSize size = QString::fromLatin1(name) == "sjs" ? QSize(24, 24) : QSize(28, 24);
        save(Tile(size, QString::fromLatin1(symbol), false), QString::fromLatin1(name) + "up.bmp");
        save(Tile(size, QString::fromLatin1(symbol), true), QString::fromLatin1(name) + "down.bmp");
    }
    // "All off" has a picture of its own: the "all on" picture pressed would always look pressed.
    save(Tile(QSize(24, 24), QStringLiteral("clear"), false), QStringLiteral("jsup.bmp"));
    save(Tile(QSize(24, 24), QStringLiteral("clear"), true), QStringLiteral("jsdown.bmp"));
    // Converge and spread have their pressed picture as "<name>down".
    save(Tile(QSize(28, 24), QStringLiteral("converge"), false), QStringLiteral("julong.bmp"));
    save(Tile(QSize(28, 24), QStringLiteral("converge"), true), QStringLiteral("julongdown.bmp"));
    save(Tile(QSize(28, 24), QStringLiteral("spread"), false), QStringLiteral("kuosan.bmp"));
    save(Tile(QSize(28, 24), QStringLiteral("spread"), true), QStringLiteral("kuosandown.bmp"));
    save(Tile(QSize(28, 28), QStringLiteral("brush"), false), QStringLiteral("user1up.bmp"));
    save(Tile(QSize(28, 28), QStringLiteral("brush"), true), QStringLiteral("user1down.bmp"));
    save(Tile(QSize(28, 28), QStringLiteral("eraser"), false), QStringLiteral("user2up.bmp"));
    save(Tile(QSize(28, 28), QStringLiteral("eraser"), true), QStringLiteral("user2down.bmp"));
    const std::pair<const char*, QColor> swatches[] = {{"hong", QColor(0xE0, 0x20, 0x20)},
                                                       {"huang", QColor(0xF0, 0xD0, 0x10)},
                                                       {"lv", QColor(0x20, 0xD0, 0x40)},
                                                       {"lan", QColor(0x20, 0x60, 0xF0)}};
    for (const auto& [name, colour] : swatches) {
        save(Swatch(colour, false), QString::fromLatin1(name) + ".bmp");
        save(Swatch(colour, true), QString::fromLatin1(name) + "ok.bmp");
    }
    for (int frame = 1; frame <= 10; ++frame) save(BusyFrame(frame), QString::asprintf("jdt%d.bmp", frame));
    // The level is the whole file name. By the layout note a slider at 3 of 5 shows round(25 * 3 /
    // 5) = 15, so 15.bmp.
    for (int level = 0; level <= 25; ++level) save(SliderChannel(level), QString::asprintf("%d.bmp", level));
    return ok;
}

}  // namespace skingen
