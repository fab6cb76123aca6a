#pragma once
// The window shape from a shape picture: every pixel that does not match the colour key (each
// colour byte between the key's byte and that byte plus the tolerance, capped at 255) belongs
// to the window. Runs of such pixels on a row become rectangles; they are joined into the
// region in batches of 2000, which gives the same region as one pass.
#include <QImage>
#include <QRegion>
#include <QRgb>

namespace keyvane {

inline constexpr int kRegionBatch = 2000;

QRegion RegionFromPicture(const QImage& picture, QRgb key = qRgb(255, 255, 255), int tolerance = 0);

}  // namespace keyvane
