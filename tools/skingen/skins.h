#pragma once
// The generated skins, one function per dialog; each writes its layout file and pictures into
// the Skins folder and returns false when a file cannot be written.
#include <QString>

namespace skingen {

bool GenerateMainSkin(const QString& skins);
bool GenerateLightingBitmaps(const QString& skins);
bool GenerateProfileSkin(const QString& skins);
bool GenerateUpdateSkin(const QString& skins);
bool GenerateCompositeSkin(const QString& skins);
bool GenerateAboutSkin(const QString& skins);
bool GenerateAppProfilesSkin(const QString& skins);
// Program icons 128 (no keyboard), 141 (connected) and 142 (signalled), as PNG files.
bool GenerateIcons(const QString& folder);
// The program's icon for the desktop: hicolor/<size>x<size>/apps/<name>.png in several sizes.
bool GenerateAppIcons(const QString& hicolor, const QString& name);

}  // namespace skingen
