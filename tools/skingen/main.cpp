// skingen: writes the Skins folder (layout files, state pictures, backgrounds, shapes, lighting
// bitmaps) and the program icons. Run at build time:
//     skingen <Skins folder> <icon folder> [<hicolor folder> <desktop id>]
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "skins.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: skingen <Skins folder> <icon folder> [<hicolor folder> <desktop id>]\n");
        return 2;
    }
    // Pictures only: no display is needed or wanted.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString skins = QString::fromLocal8Bit(argv[1]);
    const QString icons = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(skins) || !QDir().mkpath(icons)) {
        std::fprintf(stderr, "skingen: cannot create the output folders\n");
        return 1;
    }
    const bool ok = skingen::GenerateMainSkin(skins) && skingen::GenerateLightingBitmaps(skins) &&
                    skingen::GenerateProfileSkin(skins) && skingen::GenerateUpdateSkin(skins) &&
                    skingen::GenerateCompositeSkin(skins) && skingen::GenerateAboutSkin(skins) &&
                    skingen::GenerateAppProfilesSkin(skins) &&
                    skingen::GenerateIcons(icons) &&
                    (argc != 5 || skingen::GenerateAppIcons(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4])));
    if (!ok) {
        std::fprintf(stderr, "skingen: a file could not be written\n");
        return 1;
    }
    return 0;
}
