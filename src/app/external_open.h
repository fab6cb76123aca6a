#pragma once
// Opening files and web addresses with the desktop's default handler. Everything the program
// opens outside itself (help page, links) goes through here, so that a test can see what would
// have been opened instead of starting a browser.
#include <QUrl>
#include <functional>

namespace keyvane {

// Opens url with the desktop's handler; true when the handler took it.
bool OpenExternal(const QUrl& url);
// Replaces the handler for the whole process; nullptr restores the desktop's.
void SetExternalOpener(std::function<bool(const QUrl&)> opener);

}  // namespace keyvane
