#pragma once
// CPngButton: the image button of every screen. It cuts its picture out of whole-window state
// pictures (the region of its own size at its source offset minus one), and can draw a caption,
// a 2-pixel colour frame instead of a picture, or one of two alternate pictures.
#include <QAbstractButton>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <array>
#include <functional>

#include "controls/color_ref.h"

namespace keyvane {

class CPngButton : public QAbstractButton {
    Q_OBJECT
  public:
    // Which picture a drawing used.
    enum class Picture { Normal, Hover, Pressed, Disabled, Checked, AlternateA, AlternateB };
    // Called after every drawing with whether the normal picture was drawn.
    using DrawCallback = std::function<void(CPngButton*, bool normalDrawn)>;

    explicit CPngButton(QWidget* parent = nullptr, int controlId = 0);

    int controlId() const { return controlId_; }

    // Pictures are owned by the state image sets; the button never frees them. nullptr slots
    // draw nothing.
    void SetPictures(int x, int y, const QPixmap* normal, const QPixmap* hover, const QPixmap* pressed,
                     const QPixmap* disabled, const QPixmap* checked);
    void SetPicturesOnly(const QPixmap* normal, const QPixmap* hover, const QPixmap* pressed,
                         const QPixmap* disabled, const QPixmap* checked);
    void SetOffset(int x, int y);
    void SetAlternate(const QPixmap* a, const QPixmap* b, bool on, int choice);
    void SetChecked(bool checked);
    bool IsChecked() const { return checked_; }

    void SetCaptionStyle(bool textOn, int pointSize, const QString& face, ColorRef normal, ColorRef hover,
                         ColorRef pressed, ColorRef disabled, ColorRef checked, uint32_t format);
    // The captions every skinned dialog gives its buttons: white, light blue under the mouse,
    // blue while pressed, gray when disabled, centred on one line unless format says otherwise.
    void SetDialogCaptionStyle(int pointSize = 9, const QString& face = QStringLiteral("Sans"),
                               uint32_t format = DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    void SetCaptionInsets(int left, int right, int top, int bottom);
    // Escapement in tenths of a degree, counter-clockwise.
    void SetEscapement(int tenths, bool bold);
    // percent is kept (at most 100 when on) but not drawn.
    void SetFrame(ColorRef colour, int percent, bool on);
    void SetToolTipText(const QString& text, bool activate = true);
    void SetDrawCallback(DrawCallback callback) { drawCallback_ = std::move(callback); }

    // What the next drawing shows (first match wins: disabled, alternate, pressed, hovered,
    // checked, normal).
    Picture CurrentPicture() const;
    QColor CurrentTextColour() const;
    // The caption's font and the box it is drawn in (the button less its insets).
    QFont CaptionFont() const;
    QRect CaptionBox() const;
    bool captionOn() const { return textOn_; }
    uint32_t captionFormat() const { return format_; }
    QPoint offset() const { return offset_; }
    bool frameOn() const { return frameOn_; }
    int framePercent() const { return framePercent_; }
    bool hovered() const { return hovered_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    const QPixmap* PictureOf(Picture which) const;
    void DrawCaption(QPainter& p, const QColor& colour);

    int controlId_;
    QPoint offset_{1, 1};
    std::array<const QPixmap*, 5> pictures_{};
    const QPixmap* alternateA_ = nullptr;
    const QPixmap* alternateB_ = nullptr;
    bool alternateOn_ = false;
    int alternateChoice_ = 0;
    bool checked_ = false;
    bool hovered_ = false;

    bool textOn_ = false;
    int pointSize_ = 8;
    QString face_ = QStringLiteral("Tahoma Unicode MS");
    std::array<ColorRef, 5> textColours_{0x000000, 0x000000, 0x000000, 0x7F7F7F, 0x000000};
    uint32_t format_ = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    int insetLeft_ = 0, insetRight_ = 0, insetTop_ = 0, insetBottom_ = 0;
    int escapement_ = 0;
    bool bold_ = false;

    bool frameOn_ = false;
    ColorRef frameColour_ = 0;
    int framePercent_ = 0;
    DrawCallback drawCallback_;
};

}  // namespace keyvane
