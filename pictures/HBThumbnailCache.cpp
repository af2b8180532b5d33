// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBThumbnailCache.h"

#include "HBPaths.h"
#include "PicturesLogging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QUrl>
#include <QUuid>

#include <cstdio>

namespace HBThumbnailCache {

namespace {

constexpr char uriKey[] = "Thumb::URI";
constexpr char mtimeKey[] = "Thumb::MTime";

QString thumbnailsRoot()
{
    return HBPaths::cacheHome() + QStringLiteral("/thumbnails");
}

} // namespace

QString largeDirectory()
{
    return thumbnailsRoot() + QStringLiteral("/large");
}

QString uriForPath(const QString &absolutePath)
{
    return QString::fromLatin1(QUrl::fromLocalFile(absolutePath).toEncoded(QUrl::FullyEncoded));
}

QString entryPath(const QString &uri)
{
    const QByteArray digest = QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex();
    return largeDirectory() + u'/' + QString::fromLatin1(digest) + QStringLiteral(".png");
}

QImage read(const QString &uri, qint64 modified)
{
    // The keys are taken from the decoded image: the reader's own text() parses its keys
    // as "key: value" and cuts "Thumb::URI" at its first colon. Entries are small.
    QImageReader reader(entryPath(uri), "png");
    QImage entry = reader.read();
    if (entry.isNull() || entry.text(QString::fromLatin1(uriKey)) != uri)
        return {};
    bool ok = false;
    const qint64 stored = entry.text(QString::fromLatin1(mtimeKey)).toLongLong(&ok);
    if (!ok || stored != modified)
        return {};
    return entry;
}

bool write(const QString &uri, qint64 modified, qint64 fileSize, const QImage &thumbnail)
{
    if (thumbnail.isNull() || !HBPaths::makePrivateDirectory(largeDirectory()))
        return false;
    const QString target = entryPath(uri);
    const QString temporary = largeDirectory() + QStringLiteral("/.kelvora-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
    QFile file(temporary);
    if (!file.open(
            QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // The keys go on the image, not the writer: the writer's text is parsed as "key: value"
    // and would cut "Thumb::URI" at its first colon.
    QImage tagged = thumbnail;
    tagged.setText(QString::fromLatin1(uriKey), uri);
    tagged.setText(QString::fromLatin1(mtimeKey), QString::number(modified));
    tagged.setText(QStringLiteral("Thumb::Size"), QString::number(fileSize));
    tagged.setText(QStringLiteral("Software"), QStringLiteral("Kelvora"));
    QImageWriter writer(&file, "png");
    const bool written = writer.write(tagged) && file.flush();
    file.close();
    // rename(2) replaces the entry in one step, as the standard asks of writers.
    if (!written
        || std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData())
            != 0) {
        qCDebug(lcPictures, "Could not keep a thumbnail in the desktop's cache");
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool isInsideCache(const QString &absolutePath)
{
    return QDir::cleanPath(absolutePath).startsWith(QDir::cleanPath(thumbnailsRoot()) + u'/');
}

} // namespace HBThumbnailCache
