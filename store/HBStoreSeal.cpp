// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBStoreSeal.h"

#include "HBRegularFile.h"
#include "StoreLogging.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

namespace {

QString sealPath(const QString &path)
{
    return path + QStringLiteral("-sealed");
}

// The seal's single line: a format tag, then the stamp's fields and the check time.
QByteArray lineFor(const HBStoreFileStamp &stamp, qint64 checkedAt)
{
    QList<QByteArray> fields{"kelvora-seal-1"};
    for (const qint64 value : {qint64(stamp.device), qint64(stamp.inode), qint64(stamp.size),
             qint64(stamp.modified.tv_sec), qint64(stamp.modified.tv_nsec), qint64(stamp.changed.tv_sec),
             qint64(stamp.changed.tv_nsec), checkedAt})
        fields.append(QByteArray::number(value));
    return fields.join(' ') + '\n';
}

} // namespace

HBStoreFileStamp HBStoreFileStamp::of(const QString &path)
{
    HBStoreFileStamp stamp;
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    stamp.valid = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    // A write-ahead log or rollback journal with content means the file alone is not the
    // database (a crash left committed or half-made changes there).
    for (const char *suffix : {"-wal", "-journal"}) {
        struct stat journal = {};
        if (::stat(QFile::encodeName(path + QLatin1StringView(suffix)).constData(), &journal) == 0
            && journal.st_size > 0)
            stamp.pendingJournal = true;
    }
    return stamp;
}

bool HBStoreFileStamp::operator==(const HBStoreFileStamp &other) const
{
    const auto same
        = [](const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return valid && other.valid && device == other.device && inode == other.inode && size == other.size
        && same(modified, other.modified) && same(changed, other.changed)
        && pendingJournal == other.pendingJournal;
}

namespace HBStoreSeal {

bool seal(const QString &path, qint64 checkedAt)
{
    const HBStoreFileStamp stamp = HBStoreFileStamp::of(path);
    if (!stamp.valid || stamp.pendingJournal) {
        QFile::remove(sealPath(path));
        return false;
    }
    QSaveFile file(sealPath(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(lineFor(stamp, checkedAt)) < 0 || !file.commit()) {
        qCWarning(lcStore, "Could not seal the item store: %s", qPrintable(file.errorString()));
        QFile::remove(sealPath(path));
        return false;
    }
    return true;
}

std::optional<qint64> intactCheck(const QString &path, qint64 now)
{
    // Read only when it is a regular file: a FIFO put in its place must not hold up the start.
    const std::optional<QByteArray> line = HBRegularFile::read(sealPath(path), 256);
    if (!line)
        return std::nullopt;
    const QList<QByteArray> fields = line->trimmed().split(' ');
    if (fields.size() != 9 || fields.first() != "kelvora-seal-1")
        return std::nullopt;
    const qint64 checkedAt = fields.last().toLongLong();
    if (checkedAt <= 0 || checkedAt > now || now - checkedAt > kCheckHoldsSeconds)
        return std::nullopt;
    const HBStoreFileStamp stamp = HBStoreFileStamp::of(path);
    // Compared as text: the line this file would be sealed with now.
    if (!stamp.valid || stamp.pendingJournal || lineFor(stamp, checkedAt).trimmed() != fields.join(' '))
        return std::nullopt;
    return checkedAt;
}

} // namespace HBStoreSeal
