/*
 * Scans a picture row by row, gathers the stretches of pixels outside the key's colour range as
 * rectangles one pixel high, and unites them into a region. A null picture, or one that matches
 * the key everywhere, gives an empty region.
 */
#include "controls/window_region.h"

#include <QRect>
#include <algorithm>
#include <vector>

namespace keyvane {

QRegion RegionFromPicture(const QImage& picture, QRgb key, int tolerance) {
    QRegion region;
    if (picture.isNull()) return region;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    tolerance = std::clamp(tolerance, 0, 255);
    const int lowR = qRed(key), lowG = qGreen(key), lowB = qBlue(key);
    // The range reaches upwards only: a key byte of 250 with tolerance 10 matches 250 to 255, and
    // 249 does not match.
    const int highR = std::min(lowR + tolerance, 255);
    const int highG = std::min(lowG + tolerance, 255);
    const int highB = std::min(lowB + tolerance, 255);
    auto matches = [&](QRgb p) {
        const int r = qRed(p), g = qGreen(p), b = qBlue(p);
        return r >= lowR && r <= highR && g >= lowG && g <= highG && b >= lowB && b <= highB;
    };
    std::vector<QRect> runs;
    runs.reserve(100);
    auto flush = [&] {
        if (runs.empty()) return;
        QRegion batch;
        // setRects() needs rectangles sorted by row, then from left to right, without overlap; the
        // scan produces them in that order.
        batch.setRects(runs.data(), static_cast<int>(runs.size()));
        region = region.united(batch);
        runs.clear();
    };
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            while (x < image.width() && matches(line[x])) ++x;
            const int start = x;
            while (x < image.width() && !matches(line[x])) ++x;
            if (x > start) {
                runs.emplace_back(start, y, x - start, 1);
                if (static_cast<int>(runs.size()) == kRegionBatch) flush();
            }
        }
    }
    flush();
    return region;
}

}  // namespace keyvane
