// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBRowPictures.h"

#include "PasteboardItem.h"

#include <QImageReader>
#include <QPointer>

namespace {

// Enough for the rows of several screens at twice the pixel density.
constexpr qint64 keptBytesLimit = 16 * 1024 * 1024;

QImage reduced(const QImage &image, int extent)
{
    if (image.width() <= extent && image.height() <= extent)
        return image;
    return image.scaled(extent, extent, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

HBRowPictures::HBRowPictures(int extent, QObject *parent)
    : QObject(parent)
    , m_extent(extent)
    , m_cache(keptBytesLimit)
{
    m_readers.setMaxThreadCount(2);
    m_readers.setObjectName(QStringLiteral("kelvora.rowpictures"));
}

HBRowPictures::~HBRowPictures()
{
    m_readers.clear();
    m_readers.waitForDone();
}

void HBRowPictures::keep(const PasteboardItem *item, quint64 version, const QImage &image)
{
    const qint64 cost = qMax<qint64>(1, image.sizeInBytes());
    m_cache.insert(item, new Entry{version, image}, cost);
}

QImage HBRowPictures::pictureFor(PasteboardItem *item, bool mayLoad, bool *waiting)
{
    if (waiting)
        *waiting = false;
    if (!item)
        return {};
    const quint64 version = item->iconVersion();
    const Entry *entry = m_cache.object(item);
    if (entry && entry->version == version)
        return entry->image;

    const QImage inMemory = item->iconImageInMemory();
    if (!inMemory.isNull()) {
        const QImage image = reduced(inMemory, m_extent);
        keep(item, version, image);
        // The row-size copy is all the rows need; a row that needs the picture again once
        // it has left the cache has it made again.
        item->releaseIconImage();
        return image;
    }
    const QString file = item->iconImageFile();
    if (!mayLoad) {
        if (waiting)
            *waiting = true;
        return entry ? entry->image : QImage();
    }
    if (file.isEmpty()) {
        item->loadIconIfNeeded();
        return {};
    }
    if (m_reading.value(item) != version) {
        m_reading.insert(item, version);
        readThumbnail(item, version, file);
    }
    // The picture it had meanwhile, rather than a flash of the type icon.
    return entry ? entry->image : QImage();
}

void HBRowPictures::readThumbnail(PasteboardItem *item, quint64 version, const QString &file)
{
    // The readers are waited for before this object goes, so the task may name it.
    HBRowPictures *self = this;
    const QPointer<PasteboardItem> guard(item);
    const int extent = m_extent;
    m_readers.start([self, guard, version, file, extent] {
        QImageReader reader(file);
        const QSize stored = reader.size();
        if (stored.isValid() && (stored.width() > extent || stored.height() > extent))
            reader.setScaledSize(stored.scaled(extent, extent, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        const QImage image = reader.read();
        QMetaObject::invokeMethod(
            self, [self, guard, version, image] { self->thumbnailRead(guard.data(), version, image); },
            Qt::QueuedConnection);
    });
}

void HBRowPictures::thumbnailRead(PasteboardItem *item, quint64 version, const QImage &image)
{
    if (!item)
        return;
    if (m_reading.value(item) == version)
        m_reading.remove(item);
    if (item->iconVersion() != version)
        return;
    if (image.isNull()) {
        // The thumbnail is gone or broken: the item makes its picture anew.
        item->loadIconIfNeeded();
        return;
    }
    keep(item, version, image);
    Q_EMIT pictureReady(item);
}
