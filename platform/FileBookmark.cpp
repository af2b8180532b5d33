// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileBookmark.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <sys/stat.h>

namespace {

constexpr quint32 kMagic = 0x4b56424d; // "KVBM"
constexpr quint16 kVersion = 1;

struct Identity
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const Identity &) const = default;
};

bool identityOf(const QString &path, Identity &identity)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    identity = {quint64(info.st_dev), quint64(info.st_ino)};
    return true;
}

} // namespace

namespace FileBookmark {

QByteArray create(const QString &path)
{
    Identity identity;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!identityOf(absolute, identity))
        return {};
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kVersion << absolute << identity.device << identity.inode;
    return data;
}

namespace {

struct Decoded
{
    QString path;
    Identity identity;
    bool ok = false;
};

Decoded decode(const QByteArray &bookmark)
{
    QDataStream in(bookmark);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint16 version = 0;
    Decoded decoded;
    in >> magic >> version >> decoded.path >> decoded.identity.device >> decoded.identity.inode;
    decoded.ok
        = in.status() == QDataStream::Ok && magic == kMagic && version == kVersion && !decoded.path.isEmpty();
    return decoded;
}

/// The entry of `folder` that is the file with `identity`; empty when none is.
QString findInFolder(const QDir &folder, const Identity &identity)
{
    const QStringList entries
        = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    Identity current;
    for (const QString &entry : entries) {
        const QString candidate = folder.absoluteFilePath(entry);
        if (identityOf(candidate, current) && current == identity)
            return candidate;
    }
    return {};
}

} // namespace

QString recordedPath(const QByteArray &bookmark)
{
    const Decoded decoded = decode(bookmark);
    return decoded.ok ? decoded.path : QString();
}

Resolution resolve(const QByteArray &bookmark, const QString &lastSeenPath)
{
    const Decoded decoded = decode(bookmark);
    if (!decoded.ok)
        return {{}, false, QStringLiteral("The bookmark data is not readable.")};
    const QString &path = decoded.path;
    const Identity &recorded = decoded.identity;

    Identity current;
    if (identityOf(path, current) && current == recorded)
        return {path, false, {}};
    const QString lastSeen = lastSeenPath.isEmpty() ? QString() : QFileInfo(lastSeenPath).absoluteFilePath();
    if (!lastSeen.isEmpty() && lastSeen != path && identityOf(lastSeen, current) && current == recorded)
        return {lastSeen, true, {}};

    const QDir folder = QFileInfo(path).absoluteDir();
    QString found = findInFolder(folder, recorded);
    if (found.isEmpty() && !lastSeen.isEmpty()) {
        const QDir lastFolder = QFileInfo(lastSeen).absoluteDir();
        if (lastFolder != folder)
            found = findInFolder(lastFolder, recorded);
    }
    if (!found.isEmpty())
        return {found, true, {}};
    return {{}, false,
        QStringLiteral("The file \"%1\" no longer exists.").arg(lastSeen.isEmpty() ? path : lastSeen)};
}

} // namespace FileBookmark
