// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QThreadPool>

class PasteboardItem;

/// The pictures rows draw, at row size, for the rows as they are drawn: a bounded cache, so
/// that a list of thousands holds small pictures of the rows last seen and not a full-size
/// picture per item. A saved thumbnail is read, already reduced, off the main thread; an
/// item without one is asked to make its picture, and lets go of it once its row has the
/// reduced copy. Main thread.
class HBRowPictures : public QObject
{
    Q_OBJECT

public:
    /// `extent`: the longest side, in pixels, pictures are kept at.
    explicit HBRowPictures(int extent, QObject *parent = nullptr);
    ~HBRowPictures() override;

    /// The row-size picture of `item`; null while there is none yet (pictureReady() follows
    /// when one arrives from a thumbnail file; a generated one arrives with
    /// "HB.icon.changed"). Unless `mayLoad`, only a picture at hand is given: nothing is
    /// read or made, and `*waiting` says whether something would have been.
    QImage pictureFor(PasteboardItem *item, bool mayLoad = true, bool *waiting = nullptr);
    /// Pictures kept, in bytes.
    qint64 keptBytes() const { return m_cache.totalCost(); }

Q_SIGNALS:
    void pictureReady(PasteboardItem *item);

private:
    struct Entry
    {
        quint64 version = 0;
        QImage image;
    };
    void keep(const PasteboardItem *item, quint64 version, const QImage &image);
    void readThumbnail(PasteboardItem *item, quint64 version, const QString &file);
    void thumbnailRead(PasteboardItem *item, quint64 version, const QImage &image);

    int m_extent;
    QCache<const PasteboardItem *, Entry> m_cache;
    /// Items whose thumbnail is being read, with the version it is read for.
    QHash<const PasteboardItem *, quint64> m_reading;
    QThreadPool m_readers;
};
