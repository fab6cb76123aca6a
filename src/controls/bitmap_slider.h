#pragma once
// CBitmapSlider: a level slider drawn from bitmaps. Clicks, drags, keys and the wheel move it;
// every move is reported to its dialog through sliderMessage (the dialog forwards it to its
// message hub as MSG_SLIDER with the control id and the new position).
#include <QPixmap>
#include <QWidget>

namespace keyvane {

class CBitmapSlider : public QWidget {
    Q_OBJECT
  public:
    explicit CBitmapSlider(QWidget* parent = nullptr, int controlId = 0);

    int controlId() const { return controlId_; }

    // The control takes the background bitmap's size, keeping its position.
    void SetBackgroundBitmap(const QPixmap& bitmap);
    void SetPictureBitmap(const QPixmap& bitmap);
    void SetRange(int minimum, int maximum);
    void SetPageSize(int page) { page_ = page; }
    // Clamped to the range.
    void SetPosition(int position);
    void SetVertical(bool vertical) { vertical_ = vertical; }
    void SetSliderEnabled(bool enabled) { sliderEnabled_ = enabled; }

    int position() const { return position_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    bool focused() const { return focused_; }

    // Pixel of a position along the slider, and the position a pixel stands for (truncated
    // toward zero, then clamped).
    int PixelOfPosition(int position) const;
    int PositionOfPixel(int pixel) const;

  Q_SIGNALS:
    void sliderMessage(int controlId, int position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool Accepting() const { return sliderEnabled_ && isEnabled(); }
    int Length() const { return vertical_ ? height() : width(); }
    int Along(const QPointF& point) const;
    void MoveTo(int position);
    void Notify() { Q_EMIT sliderMessage(controlId_, position_); }

    int controlId_;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int page_ = 10;
    bool vertical_ = false;
    bool sliderEnabled_ = true;
    bool dragging_ = false;
    bool focused_ = false;
    QPixmap background_;
    QPixmap picture_;
};

}  // namespace keyvane
