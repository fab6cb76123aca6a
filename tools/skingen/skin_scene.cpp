/*
 * Draws a dialog's skin from one list of elements and writes the matching layout text. The
 * background and the state pictures share one drawing pass that differs only in look and a
 * one-pixel shift, while the shape picture depends on the size and corner radius alone. Pictures
 * are returned in memory, and saving them is a separate step.
 */
#include "skin_scene.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace skingen {

QImage SkinScene::render(Look look, int variant, bool shifted) const {
    QImage image(size_, QImage::Format_RGB32);
    image.fill(QColor(0x12, 0x14, 0x18));
    QPainter p(&image);
    // The shift moves decor and controls together: an element at (10, 20) is painted at (9, 19).
    // The fill above is not shifted, so pixels nothing paints over keep its colour.
    if (shifted) p.translate(-1, -1);
    if (decor_) decor_(p, variant);
    for (const Element& e : elements_) {
        if (e.face) e.face(p, e.rect, look);
    }
    p.end();
    return image;
}

QImage SkinScene::background(int variant) const {
    return render(Look::Normal, variant, false);
}

QImage SkinScene::statePicture(Look look, int variant) const {
    return render(look, variant, true);
}

QImage SkinScene::shape(int radius) const {
    QImage image(size_, QImage::Format_RGB32);
    image.fill(kShapeKey);
    QPainter p(&image);
    // No antialiasing: every pixel is either the key or part of the window.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size_.width(), size_.height()), radius, radius);
    p.drawPath(path);
    p.end();
    return image;
}

// Rectangles are written unshifted, as x,y,width,height. An element whose section is neither of
// the two names below is left out, and an empty header still gives one "; " line.
bool SkinScene::writeLayout(const QString& file, const QString& header,
                            const std::vector<std::pair<QString, QString>>& screen) const {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
    QTextStream s(&out);
    for (const QString& line : header.split(QLatin1Char('\n'))) s << "; " << line << "\n";
    s << "\n[SCREEN]\n";
    for (const auto& [key, value] : screen) s << key << "=" << value << "\n";
    for (const char* section : {"BUTTONINFO", "BUTTONINFO2"}) {
        // The heading waits for the first matching element, so a section without elements leaves
        // no trace.
        bool opened = false;
        for (const Element& e : elements_) {
            if (e.section != QLatin1String(section)) continue;
            if (!opened) {
                s << "\n[" << section << "]\n";
                opened = true;
            }
            if (!e.note.isEmpty()) s << "; " << e.note << "\n";
            s << e.key << "=" << e.rect.x() << "," << e.rect.y() << "," << e.rect.width() << ","
              << e.rect.height() << "\n";
        }
    }
    // The stream buffers its text; without this flush a failed write could go unnoticed by the
    // error check.
    s.flush();
    return out.error() == QFileDevice::NoError;
}

// Suffixes are compared case-sensitively, so "a.JPG" reaches the last line, where Qt picks the
// format from the name and uses its default quality.
bool SavePicture(const QImage& image, const QString& file) {
    if (file.endsWith(QLatin1String(".jpg"))) return image.save(file, "JPG", 95);
    if (file.endsWith(QLatin1String(".bmp")))
        return image.convertToFormat(QImage::Format_RGB888).save(file, "BMP");
    return image.save(file);
}

}  // namespace skingen
