// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileBookmark.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <dirent.h>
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

/// The entry of `folder` that is the file with `identity`; empty when none is. The listing
/// gives each entry's inode: only an entry with the one sought is looked at (its device
/// too), so that a folder of thousands costs one listing, not a stat() per entry. Only a
/// file system mounted on an entry has another inode there than its listing says; a file of
/// another device than the folder's may be one, and then every entry is looked at.
QString findInFolder(const QDir &folder, const Identity &identity)
{
    Identity own;
    if (!identityOf(folder.absolutePath(), own))
        return {};
    const bool anyEntry = own.device != identity.device;
    const QByteArray encoded = QFile::encodeName(folder.absolutePath());
    DIR *listing = ::opendir(encoded.constData());
    if (!listing)
        return {};
    QString found;
    Identity current;
    while (const dirent *entry = ::readdir(listing)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (!anyEntry && quint64(entry->d_ino) != identity.inode)
            continue;
        const QString candidate = folder.absoluteFilePath(QFile::decodeName(name));
        if (identityOf(candidate, current) && current == identity) {
            found = candidate;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

} // namespace

QString recordedPath(const QByteArray &bookmark)
{
    const Decoded decoded = decode(bookmark);
    return decoded.ok ? decoded.path : QString();
}

Resolution resolve(const QByteArray &bookmark, const QString &lastSeenPath, Search search)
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

    const auto notFound = [&] {
        return Resolution{{}, false,
            QStringLiteral("The file \"%1\" no longer exists.").arg(lastSeen.isEmpty() ? path : lastSeen)};
    };
    if (search == Search::PathsOnly)
        return notFound();
    const QDir folder = QFileInfo(path).absoluteDir();
    QString found = findInFolder(folder, recorded);
    if (found.isEmpty() && !lastSeen.isEmpty()) {
        const QDir lastFolder = QFileInfo(lastSeen).absoluteDir();
        if (lastFolder != folder)
            found = findInFolder(lastFolder, recorded);
    }
    if (!found.isEmpty())
        return {found, true, {}};
    return notFound();
}

} // namespace FileBookmark
