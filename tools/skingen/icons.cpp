// Program icons: 128 no keyboard, 141 keyboard connected, 142 the keyboard's signalled state.
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "paint.h"
#include "skins.h"

namespace skingen {
namespace {

enum class IconState { NoKeyboard, Connected, Signalled };

// Everything is laid out on a 64 by 64 grid and scaled, so one set of coordinates serves each
// size: at size 22 the 56-unit body comes out 19.25 pixels wide.
QImage DrawIcon(IconState state, int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 64.0, size / 64.0);
    const bool live = state != IconState::NoKeyboard;
    if (state == IconState::Signalled) {
        QRadialGradient glow(QPointF(32, 34), 32);
        // With no stop before 0.5, the inner half keeps this colour and the fade to clear runs
        // over the outer half. The glow is painted first so that the body covers its middle.
        glow.setColorAt(0.5, QColor(0xFF, 0x9B, 0x04, 160));
        glow.setColorAt(1, QColor(0xFF, 0x82, 0x00, 0));
        p.setBrush(glow);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(32, 34), 32, 30);
    }
    // Keyboard body.
    QPainterPath body;
    body.addRoundedRect(QRectF(4, 18, 56, 32), 6, 6);
    p.setBrush(live ? QColor(0x24, 0x28, 0x2E) : QColor(0x5A, 0x5E, 0x64));
    p.setPen(QPen(live ? palette::kAccent : QColor(0x30, 0x33, 0x38), 3));
    p.drawPath(body);
    // Keys.
    p.setPen(Qt::NoPen);
    p.setBrush(live ? (state == IconState::Signalled ? QColor(0xFF, 0xC0, 0x60) : palette::kText)
                    : QColor(0x9A, 0x9E, 0xA4));
    // The last column ends at 10 + 5 * 7.6 + 5.5 = 53.5, inside the body's right edge at 60.
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 6; ++col)
            p.drawRoundedRect(QRectF(10 + col * 7.6, 24 + row * 8, 5.5, 5.5), 1, 1);
    }
    p.drawRoundedRect(QRectF(17, 40, 30, 5), 1, 1);
    // Drawn last so that the red stroke crosses the finished keyboard.
    if (state == IconState::NoKeyboard) {
        p.setPen(QPen(QColor(0xD0, 0x30, 0x28), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(54, 56));
    }
    p.end();
    return image;
}

}  // namespace

bool GenerateIcons(const QString& folder) {
    const QDir dir(folder);
    const std::pair<int, IconState> icons[] = {
        {128, IconState::NoKeyboard}, {141, IconState::Connected}, {142, IconState::Signalled}};
    bool ok = true;
    for (const auto& [number, state] : icons) {
        // The save stands before "&& ok", so a failed picture makes the result false but the rest
        // are still written.
        ok = DrawIcon(state, 64).save(dir.filePath(QString::asprintf("icon%d.png", number)), "PNG") && ok;
        ok = DrawIcon(state, 22).save(dir.filePath(QString::asprintf("icon%d_22.png", number)), "PNG") && ok;
    }
    return ok;
}

bool GenerateAppIcons(const QString& hicolor, const QString& name) {
    bool ok = true;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QString::asprintf("%dx%d/apps", size, size);
        // The size's folder has to exist before the save; if mkpath fails, that size is skipped
        // and the loop goes on.
        ok = QDir(hicolor).mkpath(folder) &&
             DrawIcon(IconState::Connected, size).save(QDir(hicolor).filePath(folder + "/" + name + ".png"), "PNG") && ok;
    }
    return ok;
}

}  // namespace skingen
