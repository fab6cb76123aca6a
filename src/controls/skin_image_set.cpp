#include "controls/skin_image_set.h"

#include <QPainter>
#include <QString>

namespace keyvane {

QImage LoadSkinImage(const std::filesystem::path& file) {
    QImage image;
    // QImage checks the data it decodes; a broken or hostile file gives a null image.
    image.load(QString::fromStdString(file.string()));
    return image;
}

QPixmap RenderStatePicture(const QImage& image, QSize clientSize) {
    const QSize size(std::max(0, clientSize.width()) + 100, std::max(0, clientSize.height()) + 100);
    QPixmap picture(size);
    picture.fill(Qt::black);
    if (!image.isNull()) {
        QPainter p(&picture);
        // Unscaled; whatever lies beyond the pixmap is cut off.
        p.drawImage(QPoint(0, 0), image);
    }
    return picture;
}

void SkinImageSet::Load(const std::filesystem::path& programFolder, const StateFiles& files,
                        QSize clientSize) {
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].empty()) {
            pictures_[i] = QPixmap();
            continue;
        }
        pictures_[i] = RenderStatePicture(LoadSkinImage(programFolder / files[i]), clientSize);
    }
    loaded_ = true;
}

const QPixmap* SkinImageSet::slot(int index) const {
    if (index < 0 || index >= kSlotCount || pictures_[index].isNull()) return nullptr;
    return &pictures_[index];
}

}  // namespace keyvane
