/*
 * Paints a two-part colour button and runs the pop-up from which the user picks. A click leads
 * through ShowPopup to a grid cell or the colour dialog; either choice goes to SetColour, which
 * stores and repaints, and is then emitted as colourChanged, so a listener already reads the new
 * colour from the button. Colours set by the program repaint the button but emit nothing.
 */
#include "controls/skin_color_btn.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>

namespace keyvane {

CSkinColorBtn::CSkinColorBtn(QWidget* parent, int controlId) : QPushButton(parent), controlId_(controlId) {
    setAttribute(Qt::WA_Hover, true);
    connect(this, &QPushButton::clicked, this, &CSkinColorBtn::ShowPopup);
}

void CSkinColorBtn::SetColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void CSkinColorBtn::SetAutomaticColour(const QColor& colour) {
    automatic_ = colour;
    update();
}

void CSkinColorBtn::SetColumnsNumber(int columns) {
    // ShowPopup divides by this number to place its cells, so it must stay at least 1. A change
    // shows the next time the pop-up opens.
    columns_ = std::clamp(columns, 1, 40);
}

const QList<QColor>& CSkinColorBtn::PaletteColours() {
    // Built on the first call and kept, so the returned reference stays valid. The list holds 50
    // colours: 4 x 10 hues, then 10 greys.
    static const QList<QColor> colours = [] {
        QList<QColor> list;
        // Ten hues in four shades, then greys.
        for (int shade = 0; shade < 4; ++shade) {
            // Hues lie 36 degrees apart, and the brightness falls by 55 per shade: 255, 200, 145,
            // 90.
            for (int hue = 0; hue < 10; ++hue) list.append(QColor::fromHsv(hue * 36, 255, 255 - shade * 55));
        }
        for (int grey = 0; grey < 10; ++grey) list.append(QColor::fromRgb(grey * 28, grey * 28, grey * 28));
        return list;
    }();
    return colours;
}

void CSkinColorBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const int middle = r.height() / 2;
    // The swatch: the button grown by one pixel, its right edge cut to half the width plus 5.
    QRect swatch = r.adjusted(-1, -1, 1, 1);
    // For a width of 60 the swatch ends at x = 35 while the drop-down part starts at 33; that part
    // is painted later and covers the overlap.
    swatch.setRight(r.width() / 2 + 5);
    if (isEnabled()) {
        p.fillRect(swatch, ShownColour());
        p.setPen(palette().color(QPalette::Button));
        p.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
    // The drop-down part with its black triangle.
    const QRect drop(r.width() / 2 + 3, r.top(), r.width() - (r.width() / 2 + 3), r.height());
    p.fillRect(drop, QColor(0x94, 0x92, 0x8B));
    // QRect::right() is the last pixel inside, so one is added to measure the triangle from the
    // full width.
    const int right = r.right() + 1;
    const QPoint mark[3] = {QPoint(right - 11, middle - 2), QPoint(right - 5, middle - 2),
                            QPoint(right - 8, middle + 1)};
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawPolygon(mark, 3);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = r.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void CSkinColorBtn::focusOutEvent(QFocusEvent* event) {
    setDown(false);
    update();
    QPushButton::focusOutEvent(event);
}

void CSkinColorBtn::ShowPopup() {
    // The menu lives on the stack, and exec() below blocks until it closes, so the cells' handlers
    // can hold a reference to it.
    QMenu popup(this);
    auto* grid = new QWidget(&popup);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);
    const QList<QColor>& colours = PaletteColours();
    for (int i = 0; i < colours.size(); ++i) {
        auto* cell = new QToolButton(grid);
        cell->setFixedSize(16, 16);
        cell->setStyleSheet(
            QStringLiteral("background-color: %1; border: 1px solid #404040;").arg(colours[i].name()));
        const QColor colour = colours[i];
        // A click on a widget inside a menu does not end the menu by itself, so the handler closes
        // it.
        connect(cell, &QToolButton::clicked, &popup, [this, colour, &popup] {
            SetColour(colour);
            Q_EMIT colourChanged(colour);
            popup.close();
        });
        // Fills row by row: with 10 columns, colour 13 lands in row 1, column 3.
        layout->addWidget(cell, i / columns_, i % columns_);
    }
    auto* action = new QWidgetAction(&popup);
    action->setDefaultWidget(grid);
    popup.addAction(action);
    if (!otherText_.isEmpty()) {
        popup.addAction(otherText_, this, [this] {
            const QColor chosen = QColorDialog::getColor(ShownColour(), this);
            // A cancelled dialog returns an invalid colour; the button then keeps its colour and
            // nothing is emitted.
            if (chosen.isValid()) {
                SetColour(chosen);
                Q_EMIT colourChanged(chosen);
            }
        });
    }
    popup.exec(mapToGlobal(QPoint(0, height())));
    update();
}

}  // namespace keyvane
