#pragma once
// The KWin script that tells the program which window is in front on KDE Plasma on Wayland,
// where no other program may see another's windows. The script's text is embedded here; it is
// written to the runtime folder, loaded and run through KWin's scripting interface on the
// session bus (org.kde.KWin /Scripting) and unloaded when the program ends. It calls the
// program's ReportActiveWindow with the active window's resource class and caption each time
// the active window or its caption changes; the program's own windows it leaves out. A KWin that
// starts again (a new owner of org.kde.KWin) gets the script again.
#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusServiceWatcher;

namespace keyvane {

class KWinFocusScript : public QObject {
public:
    KWinFocusScript(QDBusConnection bus, QObject* parent);
    ~KWinFocusScript() override;

    // The script's text for a program whose process id is ownPid.
    static QString text(qint64 ownPid);
    // The name KWin knows the script by.
    static const char* const kPluginName;

private:
    void load();
    void run(int id);

    QDBusConnection bus_;
    QDBusServiceWatcher* kwinWatch_ = nullptr;
    QString file_;
};

}  // namespace keyvane
