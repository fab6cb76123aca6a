/*
 * Turns a label into a link whose colour and underline follow its hover and visited state. A left
 * press calls Open, which hands the address to the opener; the returned code either marks the link
 * visited or leads to a beep and the text of ErrorText. Entering starts a timer that polls until
 * the pointer has gone. Hover, visited and colour changes all go through ApplyLook. The opener and
 * the warning sink are shared by every link in the process.
 */
#include "controls/hyper_link.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QMouseEvent>
#include <QUrl>

namespace keyvane {
namespace {

// Codes the opener reports, as the shell's "open" did.
constexpr int kNoAssociation = 31;
constexpr int kAccessDenied = 5;
// Open tests only for a value above 32, so the exact number carries no further meaning.
constexpr int kOpened = 42;

// Only web and mail addresses are opened: an address naming a local file or program would let
// whoever wrote it run something on a click.
bool IsOpenableAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}

int DefaultOpener(const QString& address) {
    // Strict parsing leaves a malformed address invalid rather than repairing it, so it ends as
    // code 5 without reaching the desktop.
    const QUrl url(address, QUrl::StrictMode);
    if (!IsOpenableAddress(url)) return kAccessDenied;
    return QDesktopServices::openUrl(url) ? kOpened : kNoAssociation;
}

// Built at the first call, so it does not depend on the order of static initialisation. While it
// is empty, Open uses DefaultOpener.
CHyperLink::Opener& CurrentOpener() {
    static CHyperLink::Opener opener;
    return opener;
}

std::function<void(const QString&)>& WarningSink() {
    static std::function<void(const QString&)> sink;
    return sink;
}

}  // namespace

CHyperLink::CHyperLink(QWidget* parent, int controlId) : QLabel(parent), controlId_(controlId) {
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
    hoverTimer_.setInterval(100);
    // No leave handler exists here: the hover look ends at the first tick that finds the pointer
    // gone, up to about 100 ms late. The timer then stops, so an idle link causes no wakeups.
    connect(&hoverTimer_, &QTimer::timeout, this, [this] {
        if (underMouse()) return;
        hoverTimer_.stop();
        over_ = false;
        ApplyLook();
    });
    ApplyLook();
}

void CHyperLink::SetURL(const QString& url) {
    url_ = url;
    setToolTip(url);
}

void CHyperLink::Attach() {
    // The order matters: the address is settled first, then may serve as text. An address set
    // earlier wins over the text, and if both are empty they stay so. The size is adjusted last
    // because it depends on the final text.
    if (url_.isEmpty()) url_ = text();
    if (text().isEmpty()) setText(url_);
    setToolTip(url_);
    adjustSize();
}

void CHyperLink::SetColours(ColorRef link, ColorRef visited, ColorRef hover) {
    linkColour_ = link;
    visitedColour_ = visited;
    hoverColour_ = hover;
    ApplyLook();
}

QColor CHyperLink::CurrentColour() const {
    // Hover comes before visited, so a visited link still shows the hover colour under the
    // pointer.
    if (over_) return FromColorRef(hoverColour_);
    return FromColorRef(visited_ ? visitedColour_ : linkColour_);
}

void CHyperLink::ApplyLook() {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, CurrentColour());
    // With auto-fill on, this role paints the background. It is read from the application's
    // palette, because the label's own copy is overwritten here.
    pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(pal);
    QFont f = font();
    f.setUnderline(over_);
    setFont(f);
    update();
}

// Expects a failure code, 32 or below; one without a case, such as 9, gives "Unknown Error (9)
// occurred."
QString CHyperLink::ErrorText(int code) {
    QString message;
    switch (code) {
        case 0:
            message = QStringLiteral("The operating system is out\nof memory or resources.");
            break;
        case 2:
            message = QStringLiteral("The specified file was not found.");
            break;
        case 3:
            message = QStringLiteral("The specified path was not found.");
            break;
        case 5:
            message = QStringLiteral("The operating system denied\naccess to the specified file.");
            break;
        case 8:
            message = QStringLiteral("There was not enough memory to complete the operation.");
            break;
        case 11:
            message = QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
            break;
        case 26:
            message = QStringLiteral("A sharing violation occurred. ");
            break;
        case 27:
            message = QStringLiteral("The filename association is\nincomplete or invalid.");
            break;
        case 28:
            message =
                QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
            break;
        case 29:
            message = QStringLiteral("The DDE transaction failed.");
            break;
        case 30:
            message = QStringLiteral(
                "The DDE transaction could not\nbe completed because other DDE transactions\nwere being "
                "processed.");
            break;
        case 31:
            message =
                QStringLiteral("There is no application associated\nwith the given filename extension.");
            break;
        case 32:
            message = QStringLiteral("The specified dynamic-link library was not found.");
            break;
        default:
            message = QStringLiteral("Unknown Error (%1) occurred.").arg(code);
            break;
    }
    return QStringLiteral("Unable to open hyperlink:\n\n") + message;
}

void CHyperLink::SetOpener(Opener opener) {
    CurrentOpener() = std::move(opener);
}

void CHyperLink::SetWarningSink(std::function<void(const QString&)> sink) {
    WarningSink() = std::move(sink);
}

bool CHyperLink::Open() {
    const Opener& opener = CurrentOpener();
    // url() falls back to the label's text, so a link without a set address opens what it shows.
    const int result = opener ? opener(url()) : DefaultOpener(url());
    // 42 counts as opened; 31, 5 and 32 itself are failures. Once set, visited is not cleared by a
    // later failure.
    if (result > 32) {
        visited_ = true;
        ApplyLook();
        return true;
    }
    QApplication::beep();
    // A sink replaces the modal box, which would otherwise hold up this call until the user closes
    // it.
    if (WarningSink()) {
        WarningSink()(ErrorText(result));
    } else {
        QMessageBox::warning(this, QString(), ErrorText(result));
    }
    return false;
}

void CHyperLink::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The link opens on the press, not the release. Other buttons go to QLabel.
        Open();
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void CHyperLink::enterEvent(QEnterEvent* event) {
    over_ = true;
    ApplyLook();
    // Starting a running timer begins its interval anew, so entering again just delays the next
    // check.
    hoverTimer_.start();
    QLabel::enterEvent(event);
}

}  // namespace keyvane
