#pragma once
// CSkinColorBtn: a colour picker button. The left half shows the current colour, the right
// part a grey drop-down mark; a click opens a palette pop-up with an optional "other" button
// that opens the full colour dialog.
#include <QColor>
#include <QPushButton>

namespace keyvane {

class CSkinColorBtn : public QPushButton {
    Q_OBJECT
  public:
    explicit CSkinColorBtn(QWidget* parent = nullptr, int controlId = 0);

    int controlId() const { return controlId_; }
    // An invalid colour means none is set: the automatic colour is shown.
    void SetColour(const QColor& colour);
    QColor colour() const { return colour_; }
    void SetAutomaticColour(const QColor& colour);
    void EnableOtherButton(const QString& text) { otherText_ = text; }
    void SetColumnsNumber(int columns);

    // The colour the swatch shows.
    QColor ShownColour() const { return colour_.isValid() ? colour_ : automatic_; }
    // The pop-up's palette, as it is laid out in rows of the column count.
    static const QList<QColor>& PaletteColours();

  Q_SIGNALS:
    void colourChanged(const QColor& colour);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void ShowPopup();

    int controlId_;
    QColor colour_;
    QColor automatic_ = Qt::black;
    QString otherText_;
    int columns_ = 10;
};

}  // namespace keyvane
