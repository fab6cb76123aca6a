#include "app/window_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/settings_store.h"

namespace keyvane {
namespace {

constexpr std::string_view kWindowKey = "Software\\Pellmark\\Window";
constexpr std::string_view kLeft = "Left";
constexpr std::string_view kTop = "Top";
// A move is stored once the window has stayed put this long: a drag is not a stream of writes.
constexpr int kSettleMs = 400;

// Rectangles that do not overlap intersect in an empty one, which counts as 0 when KeepOnScreen()
// compares screens.
int Area(const QRect& r) { return r.isEmpty() ? 0 : r.width() * r.height(); }

// On Wayland the compositor places every window and a program cannot learn or set where: the
// position Qt reports there is not where the window is.
bool PlatformPlacesWindows() { return PlacesWindows(QGuiApplication::platformName()); }

QList<QRect> AvailableScreens() {
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens()) screens.push_back(s->availableGeometry());
    return screens;
}

}  // namespace

bool PlacesWindows(const QString& platformName) { return !platformName.startsWith(QLatin1String("wayland")); }

QPoint KeepOnScreen(const QRect& rect, const QList<QRect>& screens) {
    if (screens.isEmpty()) return rect.topLeft();
    for (const QRect& s : screens)
        if (s.contains(rect)) return rect.topLeft();
    const QRect* best = &screens.front();
    for (const QRect& s : screens)
        if (Area(s.intersected(rect)) > Area(best->intersected(rect))) best = &s;
    // Whole on that screen in each direction it fits; in a direction it is larger, the place the
    // user grabs it by (its top-left 64 × 32 pixels) stays on the screen.
    auto clamp = [](int at, int size, int first, int length, int grip) {
        const int last = size <= length ? first + length - size : first + length - std::min(grip, size);
        return std::max(first, std::min(at, last));
    };
    return {clamp(rect.left(), rect.width(), best->left(), best->width(), 64),
            clamp(rect.top(), rect.height(), best->top(), best->height(), 32)};
}

std::optional<QPoint> StoredWindowPosition() {
    const auto left = ReadDword(kWindowKey, kLeft);
    const auto top = ReadDword(kWindowKey, kTop);
    if (!left || !top) return std::nullopt;
    // The signed cast brings back negative coordinates, which occur on screens left of or above
    // the primary one: -8 is stored as 0xFFFFFFF8 and read as -8.
    return QPoint(static_cast<int32_t>(*left), static_cast<int32_t>(*top));
}

bool StoreWindowPosition(QPoint position) {
    return WriteDword(kWindowKey, kLeft, static_cast<uint32_t>(position.x())) &&
           WriteDword(kWindowKey, kTop, static_cast<uint32_t>(position.y()));
}

// The window is also the parent, so the keeper is destroyed with it and needs no other owner.
WindowPlaceKeeper::WindowPlaceKeeper(QWidget* window) : QObject(window), window_(window) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] { store(); });
    window_->installEventFilter(this);
}

bool WindowPlaceKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
            case QEvent::Show:
                restore();
                break;
            case QEvent::Move:
                // Each move restarts the wait, so one drag ends in one write. Moves made while the
                // window is hidden are not recorded.
                if (window_->isVisible()) settle_.start();
                break;
            case QEvent::Hide:
                // The pending write is dropped because the position is stored right here.
                settle_.stop();
                store();
                break;
            default:
                break;
        }
    }
    // The base filter returns false, so the window still receives every event watched here.
    return QObject::eventFilter(watched, event);
}

void WindowPlaceKeeper::restore() {
    // Where the window cannot be put, the compositor places it (in the middle, as a rule).
    if (!PlatformPlacesWindows()) return;
    const QList<QRect> screens = AvailableScreens();
    QRect wanted(window_->pos(), window_->size());
    if (const auto stored = StoredWindowPosition()) {
        wanted.moveTopLeft(*stored);
    } else if (!screens.isEmpty()) {
        // The first showing ever: the middle of the first screen.
        wanted.moveCenter(screens.front().center());
    }
    const QPoint place = KeepOnScreen(wanted, screens);
    if (place != window_->pos()) window_->move(place);
}

void WindowPlaceKeeper::store() {
    // A minimised window's place is not where the user left it; a position that could not be
    // applied is not stored either, so that it is not put back on a desktop that could.
    if (window_->isMinimized() || !PlatformPlacesWindows()) return;
    StoreWindowPosition(window_->pos());
}

}  // namespace keyvane
