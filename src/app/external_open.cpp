#include "app/external_open.h"

#include <QDesktopServices>

#include "ui/automation_log.h"

namespace keyvane {
namespace {
std::function<bool(const QUrl&)>& Opener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}
}  // namespace

bool OpenExternal(const QUrl& url) {
    AutomationLog("open " + url.toString().toStdString());
    if (Opener()) return Opener()(url);
    // A scripted run records what it would open and starts no browser.
    if (AutomationLogEnabled()) return true;
    return QDesktopServices::openUrl(url);
}

void SetExternalOpener(std::function<bool(const QUrl&)> opener) { Opener() = std::move(opener); }

}  // namespace keyvane
