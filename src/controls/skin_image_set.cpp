#include "controls/skin_image_set.h"

#include <QImageReader>
#include <QPainter>
#include <QString>

namespace keyvane {

QImage LoadSkinImage(const std::filesystem::path& file) {
    QImage image;
    // QImage checks the data it decodes; a broken or hostile file gives a null image.
    image.load(QString::fromStdString(file.string()));
    return image;
}

QSize SkinImageSize(const std::filesystem::path& file) {
    QImageReader reader(QString::fromStdString(file.string()));
    if (!reader.canRead()) return {};
    const QSize size = reader.size();
    // A format that does not tell its size without decoding is decoded.
    return size.isValid() ? size : reader.read().size();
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
    Prepare(programFolder, files, clientSize);
    Render();
}

void SkinImageSet::Prepare(const std::filesystem::path& programFolder, const StateFiles& files,
                           QSize clientSize) {
    folder_ = programFolder;
    files_ = files;
    clientSize_ = clientSize;
    pictures_ = {};
    prepared_ = true;
    rendered_ = false;
}

void SkinImageSet::Render() {
    if (!prepared_ || rendered_) return;
    for (size_t i = 0; i < files_.size(); ++i) {
        if (!files_[i].empty()) pictures_[i] = RenderStatePicture(LoadSkinImage(folder_ / files_[i]), clientSize_);
    }
    rendered_ = true;
}

const QPixmap* SkinImageSet::slot(int index) const {
    if (index < 0 || index >= kSlotCount || !prepared_ || files_[static_cast<size_t>(index)].empty()) return nullptr;
    return &pictures_[static_cast<size_t>(index)];
}

}  // namespace keyvane
