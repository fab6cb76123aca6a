#include "controls/base_dialog.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

#include "controls/skin_image_set.h"
#include "controls/stay_above_owner.h"
#include "controls/x11_selection.h"
#include "controls/window_region.h"
#include "model/skin_layout.h"

namespace keyvane {
namespace {

// A function-local static is constructed on first use, whatever the start-up order of other files.
// The reference lets SetSkinFailureHandler() replace it.
std::function<void()>& FailureHandler() {
    static std::function<void()> handler;
    return handler;
}

// A skin's background and window shape as a dialog shows them. Dialogs opened again and again
// (the key dialog, once for each key a user changes) reuse the last ones read, for as long as
// the two files are unchanged on disk.
struct SkinPictures {
    QPixmap background;
    QRegion region;
};

std::optional<SkinPictures> ReadSkinPictures(const std::filesystem::path& backgroundFile,
                                             const std::filesystem::path& shapeFile) {
    struct Kept {
        std::filesystem::path background, shape;
        std::filesystem::file_time_type backgroundTime, shapeTime;
        std::uintmax_t backgroundSize = 0, shapeSize = 0;
        SkinPictures pictures;
    };
    static std::vector<Kept> kept;
    std::error_code e1, e2, e3, e4;
    const auto backgroundTime = std::filesystem::last_write_time(backgroundFile, e1);
    const auto shapeTime = std::filesystem::last_write_time(shapeFile, e2);
    const auto backgroundSize = std::filesystem::file_size(backgroundFile, e3);
    const auto shapeSize = std::filesystem::file_size(shapeFile, e4);
    const bool stamped = !e1 && !e2 && !e3 && !e4;
    for (const Kept& k : kept) {
        if (stamped && k.background == backgroundFile && k.shape == shapeFile && k.backgroundTime == backgroundTime &&
            k.shapeTime == shapeTime && k.backgroundSize == backgroundSize && k.shapeSize == shapeSize)
            return k.pictures;
    }
    const QImage background = LoadSkinImage(backgroundFile);
    const QImage shape = shapeFile == backgroundFile ? background : LoadSkinImage(shapeFile);
    if (background.isNull() || shape.isNull()) return std::nullopt;
    SkinPictures pictures{QPixmap::fromImage(background), RegionFromPicture(shape)};
    if (stamped) {
        std::erase_if(kept, [&](const Kept& k) { return k.background == backgroundFile && k.shape == shapeFile; });
        kept.push_back({backgroundFile, shapeFile, backgroundTime, shapeTime, backgroundSize, shapeSize, pictures});
    }
    return pictures;
}

// Where the desktop composes windows with their alpha (Wayland; X11 with a compositing manager)
// the parts a skin cuts away are drawn transparent: a mask alone is not drawn there, and the
// window would show dark or white corners. Without a compositor the mask cuts them away.
bool WindowsHaveAlpha() {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) return true;
    return platform == QLatin1String("xcb") && X11ScreenSelectionOwned("_NET_WM_CM_S");
}

// With a handler set this returns, and the set-up that failed carries on and reports true. Without
// one, _Exit ends the process with no destructors or atexit handlers run.
void SkinFailure() {
    if (FailureHandler()) {
        FailureHandler()();
        return;
    }
    std::_Exit(0);
}

}  // namespace

CBaseDialog::CBaseDialog(int templateId, QWidget* parent, std::filesystem::path layoutFile,
                         std::filesystem::path layoutFolder)
    : QDialog(parent),
      templateId_(templateId),
      layoutFile_(std::move(layoutFile)),
      layoutFolder_(std::move(layoutFolder)) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    if (WindowsHaveAlpha()) setAttribute(Qt::WA_TranslucentBackground);
}

void CBaseDialog::SetSkinFailureHandler(std::function<void()> handler) {
    FailureHandler() = std::move(handler);
}

QWidget* CBaseDialog::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

bool CBaseDialog::SetupSkin() {
    layout_.Bind(layoutFile_);
    const std::optional<ScreenPictures> pictures = ReadScreenPictures(layout_, layoutFolder_);
    if (!pictures) return false;
    const std::optional<SkinPictures> skin = ReadSkinPictures(pictures->background, pictures->shape);
    if (!skin) return false;
    background_ = skin->background;
    setFixedSize(background_.size());
    region_ = skin->region;
    // A shape with no window pixel at all would leave an invisible window that cannot be reached
    // again; the window keeps its full rectangle instead.
    if (region_.isEmpty()) {
        clearMask();
    } else {
        setMask(region_);
    }
    update();
    return true;
}

// Leaves background_ and initialised_ untouched, so the first showing still goes through the full
// SetupSkin().
bool CBaseDialog::SetupSkinSize() {
    layout_.Bind(layoutFile_);
    const std::optional<ScreenPictures> pictures = ReadScreenPictures(layout_, layoutFolder_);
    if (!pictures) return false;
    const QSize size = SkinImageSize(pictures->background);
    if (!size.isValid()) return false;
    if (pictures->shape != pictures->background && !SkinImageSize(pictures->shape).isValid()) return false;
    setFixedSize(size);
    return true;
}

bool CBaseDialog::OnInitDialog() {
    if (!SetupSkin()) SkinFailure();
    return true;
}

bool CBaseDialog::OnInitHidden() {
    if (!SetupSkinSize()) SkinFailure();
    return true;
}

// Size and mask stay as they are; only the background goes, and paintEvent() draws nothing while
// it is null.
void CBaseDialog::ReleaseSkin() {
    background_ = QPixmap();
    initialised_ = false;
}

void CBaseDialog::OnOK() {
    ReleaseSkin();
    // The qualified call is needed: accept() is overridden to call OnOK(), so a plain accept()
    // would recurse without end. OnCancel() does the same with reject().
    QDialog::accept();
}

void CBaseDialog::OnCancel() {
    ReleaseSkin();
    QDialog::reject();
}

void CBaseDialog::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    KeepAboveOwner(this);
    QDialog::showEvent(event);
}

void CBaseDialog::paintEvent(QPaintEvent*) {
    if (background_.isNull()) return;
    QPainter p(this);
    // A window with alpha stays transparent where the shape cuts the background away.
    if (testAttribute(Qt::WA_TranslucentBackground) && !region_.isEmpty()) p.setClipRegion(region_);
    p.drawPixmap(QPoint(0, 0), background_);
}

void CBaseDialog::mousePressEvent(QMouseEvent* event) {
    // Only presses on the dialog itself arrive here; controls take their own.
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    // startSystemMove() returns false where the platform cannot do it; the manual drag below is
    // for that case.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    // Without a window manager move, the dialog follows the pointer itself.
    dragging_ = true;
    // The offset from pointer to corner stays fixed during the drag. Pressed at (500, 300) with
    // the corner at (400, 250) it is (100, 50), so a pointer at (520, 310) puts the corner at
    // (420, 260).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CBaseDialog::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CBaseDialog::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}

}  // namespace keyvane
