// What the desktop offers the application profiles dialog: which watcher follows the window in
// front (or why none does), and picking a window, by a click on X11, elsewhere from the windows
// the watcher has seen.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSocketNotifier>

#include "ui/automation_log.h"
#include "controls/png_button.h"
#include "model/lang_text.h"
#include "model/text_format.h"
#include "platform/x11/x11_window_picker.h"
#include "ui/app_profiles_dlg.h"

namespace keyvane {

namespace {

constexpr std::string_view kNoWatcher = "none: ";
// A title longer than this is cut in the menu of the windows seen.
constexpr int kMenuTitleLength = 60;

QString Format(std::string_view key, int lang, const std::string& text) {
    return QString::fromStdString(FormatTextWithString(LangText(key, lang), text));
}

}  // namespace

void CAppProfilesDlg::showWatchNote() {
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const bool gnome = qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
    const std::string& watcher = desktop_.watcher;
    QStringList lines;
    // GNOME on Wayland tells no program which window is in front; only a shell extension could.
    if (wayland && gnome) lines << QString::fromStdString(LangText("APPS_WATCH_GNOME", lang_));
    if (watcher.empty() || watcher.rfind(kNoWatcher, 0) == 0) {
        // The reason as "keyvane-ctl doctor" prints it.
        const std::string why = watcher.size() > kNoWatcher.size() ? watcher.substr(kNoWatcher.size()) : watcher;
        lines << Format("APPS_WATCH_NONE", lang_, why);
    } else {
        lines << Format("APPS_WATCH_ACTIVE", lang_, watcher);
        if (wayland && !gnome && watcher.rfind("X11", 0) == 0)
            lines << QString::fromStdString(LangText("APPS_WATCH_XWAYLAND_ONLY", lang_));
    }
    watchNote_->setText(lines.join(QLatin1Char(' ')));
}

void CAppProfilesDlg::showPickNote() {
    if (!pickedText_.isEmpty()) {
        // A long title is cut to the line; the whole of it shows in the tooltip.
        const QString picked = Format("APPS_PICKED", lang_, pickedText_.toStdString());
        pickNote_->setToolTip(picked);
        pickNote_->setText(pickNote_->fontMetrics().elidedText(picked, Qt::ElideRight, pickNote_->contentsRect().width()));
        return;
    }
    pickNote_->setToolTip(QString());
    const char* key = pickNoteKey_ ? pickNoteKey_ : desktop_.canPick ? "APPS_PICK_HINT_CLICK" : "APPS_PICK_HINT_LIST";
    pickNote_->setText(QString::fromStdString(LangText(key, lang_)));
}

void CAppProfilesDlg::OnPick() {
    if (picking()) return;
    pickedText_.clear();
    if (desktop_.canPick) {
        if (startX11Pick()) return;
        // The pointer cannot be had (another program holds it): the windows seen instead.
        pickNoteKey_ = "APPS_PICK_UNAVAILABLE";
        showPickNote();
    }
    showSeenMenu();
}

bool CAppProfilesDlg::startX11Pick() {
#ifdef KEYVANE_HAS_X11_PICKER
    std::string why;
    picker_ = StartX11WindowPick(nullptr, &why);
    if (!picker_) {
        AutomationLog("window pick unavailable: " + why);
        return false;
    }
    pickNotifier_ = new QSocketNotifier(picker_->fd(), QSocketNotifier::Read, this);
    auto serve = [this] {
        if (!picker_) return;
        const X11WindowPicker::State state = picker_->dispatch();
        if (state == X11WindowPicker::State::Picking) return;
        const FocusedWindow window = picker_->picked();
        endX11Pick();
        if (state == X11WindowPicker::State::Picked) {
            AutomationLog("window picked \"" + window.appId + "\" \"" + window.title + "\"");
            takeWindow(window);
        } else {
            AutomationLog("window pick cancelled");
            pickNoteKey_ = "APPS_PICK_CANCELLED";
            showPickNote();
        }
    };
    connect(pickNotifier_, &QSocketNotifier::activated, this, serve);
    pickNoteKey_ = "APPS_PICK_CLICK";
    showPickNote();
    AutomationLog("window pick started");
    button(kPick)->setEnabled(false);
    // What came in with the grab's answer is waiting already.
    serve();
    return true;
#else
    return false;
#endif
}

void CAppProfilesDlg::endX11Pick() {
    // The pick ends from the notifier's own signal: it goes once that has returned.
    if (pickNotifier_) {
        pickNotifier_->setEnabled(false);
        pickNotifier_->deleteLater();
        pickNotifier_ = nullptr;
    }
    picker_.reset();
    button(kPick)->setEnabled(true);
}

void CAppProfilesDlg::showSeenMenu() {
    seenMenu_->clear();
    const std::vector<FocusedWindow> windows = desktop_.seenWindows ? desktop_.seenWindows() : std::vector<FocusedWindow>{};
    for (const FocusedWindow& w : windows) {
        QString title = QString::fromStdString(w.title);
        if (title.size() > kMenuTitleLength) title = title.left(kMenuTitleLength - 1) + QChar(0x2026);
        const QString app = QString::fromStdString(w.appId.empty() ? w.instance : w.appId);
        const QString text = title.isEmpty() ? app : app.isEmpty() ? title : app + QStringLiteral(" \u2014 ") + title;
        connect(seenMenu_->addAction(text), &QAction::triggered, this, [this, w] { takeWindow(w); });
    }
    if (windows.empty()) seenMenu_->addAction(QString::fromStdString(LangText("APPS_SEEN_NONE", lang_)))->setEnabled(false);
    CPngButton* pick = button(kPick);
    seenMenu_->popup(pick->mapToGlobal(QPoint(0, pick->height())));
}

void CAppProfilesDlg::takeWindow(const FocusedWindow& window) {
    const std::string app = window.appId.empty() ? window.instance : window.appId;
    // A window that names no application can still be told by its title.
    if (!app.empty()) appEdit_->setText(QString::fromStdString(app));
    else titleEdit_->setText(QString::fromStdString(window.title));
    // Brackets, not quotation marks: the languages quote differently.
    std::string picked = app;
    if (!window.title.empty()) picked = app.empty() ? window.title : app + " (" + window.title + ")";
    pickedText_ = QString::fromStdString(picked);
    if (pickedText_.isEmpty()) {
        pickNoteKey_ = "APPS_PICKED_NOTHING";
    }
    showPickNote();
    appEdit_->setFocus();
}

}  // namespace keyvane
