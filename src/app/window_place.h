#pragma once
// The main window comes back where the user left it, also after a restart: its position is
// stored in the settings store when it moves (once the move has settled) and when it hides, and
// put back when it shows, moved onto a screen if that place is off every screen now. On Wayland,
// where a program can neither set nor learn its window's place, nothing is stored or put back:
// the compositor places the window.
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <optional>

class QWidget;

namespace keyvane {

// Where a window of rect's size goes when it wants rect: left as it is when it lies whole on one
// screen; otherwise moved as little as needed to lie whole on the screen it overlaps most (the
// first screen when none); in a direction it is larger than that screen, its top-left 64 × 32
// pixels (where the user grabs it) are kept on the screen.
// screens are the screens' available areas.
QPoint KeepOnScreen(const QRect& rect, const QList<QRect>& screens);

// Whether a program can place its windows on the Qt platform of that name (not on Wayland).
bool PlacesWindows(const QString& platformName);

// The stored position, if any.
std::optional<QPoint> StoredWindowPosition();
bool StoreWindowPosition(QPoint position);

class WindowPlaceKeeper : public QObject {
public:
    explicit WindowPlaceKeeper(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore();
    void store();

    QWidget* window_;
    QTimer settle_;
};

}  // namespace keyvane
