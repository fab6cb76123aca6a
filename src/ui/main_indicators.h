#pragma once
// The main window's indicators and the Flip strip: the lock indicators (Caps, Num, Scroll and
// A/B, which shows the G bank in force), the Flip switches that swap the top row between F1-F4
// and D1-D6 (the choice kept in the settings), the Flip state picture, and the arrows that
// animate while the pointer is over a Flip switch.
#include <QObject>
#include <QTimer>

#include "controls/skin_image_set.h"

namespace keyvane {

class CBaseDialog;
class CPngButton;

class MainIndicators : public QObject {
public:
    static constexpr int kArrowFrameMs = 250;

    // Places the controls on window from its layout and the main picture set, creating D1-D6 when
    // the window has none yet, and shows the stored Flip state.
    MainIndicators(CBaseDialog* window, const SkinImageSet& mainPictures);

    // The G bank in force: 0 A (indicator dark), 1 B (lit).
    void showGBank(int bank);
    int gBank() const { return bank_; }
    // Flips the stored Flip state and shows it; what Flip1 and Flip2 do.
    void flip();
    // Shows the stored Flip state: F1-F4 or D1-D6 enabled, the state picture.
    void applyFlipState();

    // The arrow picture key shown now ("UP_ARROW_LEFT2"), empty while no arrow shows.
    QString arrowKey() const { return arrowKey_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CPngButton* place(int id, const char* skinKey);
    CPngButton* button(int id) const;
    void showArrow(int flipId);
    void stepArrow();
    void hideArrows();

    CBaseDialog* window_;
    const SkinImageSet& main_;
    SkinImageSet arrows_;
    QTimer arrowTimer_;
    const QObject* flip1_ = nullptr;
    const QObject* flip2_ = nullptr;
    int hoveredFlip_ = 0;
    int frame_ = 1;
    int bank_ = 0;
    QString arrowKey_;
};

}  // namespace keyvane
