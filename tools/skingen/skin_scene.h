#pragma once
// A dialog's skin as one scene: the painted body (decor) and the controls placed on it. The
// same scene gives the background picture, every whole-window state picture and the layout
// file, so a control's place and its picture always agree.
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

#include "paint.h"

namespace skingen {

struct Element {
    QString section;  // "BUTTONINFO" or "BUTTONINFO2"
    QString key;
    QRect rect;
    // Draws the control in a look; empty for controls that draw themselves (texts, lists,
    // sliders): those are only placed.
    std::function<void(QPainter&, const QRect&, Look)> face;
    QString note;  // a comment written above the key
};

class SkinScene {
  public:
    explicit SkinScene(QSize size) : size_(size) {}

    QSize size() const { return size_; }
    // The body, drawn before the controls; variant selects page-specific art (0 by default).
    void setDecor(std::function<void(QPainter&, int variant)> decor) { decor_ = std::move(decor); }
    void add(Element element) { elements_.push_back(std::move(element)); }
    const std::vector<Element>& elements() const { return elements_; }

    // The background: every control in its normal look, at its own place.
    QImage background(int variant = 0) const;
    // A state picture: every control in one look. A button copies its picture from (x - 1, y - 1)
    // of the state picture for a placement (x, y), so the scene is drawn one pixel up and left
    // and the button lines up with the background around it.
    QImage statePicture(Look look, int variant = 0) const;
    // The shape: white (the colour key) outside the rounded window, black inside.
    QImage shape(int radius = 16) const;

    // Writes the layout file: "SCREEN" with the given keys, then the placed controls.
    bool writeLayout(const QString& file, const QString& header,
                     const std::vector<std::pair<QString, QString>>& screen) const;

  private:
    QImage render(Look look, int variant, bool shifted) const;

    QSize size_;
    std::function<void(QPainter&, int)> decor_;
    std::vector<Element> elements_;
};

using Face = std::function<void(QPainter&, const QRect&, Look)>;

// Adds an image button drawn by face, or a control that is only placed.
inline void AddButton(SkinScene& s, const QString& key, QRect r, Face face, const QString& note = {}) {
    s.add(Element{QStringLiteral("BUTTONINFO"), key, r, std::move(face), note});
}
inline void AddPlaced(SkinScene& s, const QString& key, QRect r, const QString& note = {}) {
    s.add(Element{QStringLiteral("BUTTONINFO"), key, r, {}, note});
}
inline Face PillFace(QString text = {}) {
    return [text](QPainter& p, const QRect& r, Look look) { PaintPill(p, r, look, text); };
}
inline Face IconFace(QString symbol) {
    return [symbol](QPainter& p, const QRect& r, Look look) { PaintIconButton(p, r, symbol, look); };
}

// Saves a picture; JPEG at high quality for photographs of the skin, BMP where exact pixels
// matter (shapes, small bitmaps). Returns false when the file cannot be written.
bool SavePicture(const QImage& image, const QString& file);

}  // namespace skingen
