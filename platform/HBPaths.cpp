// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBPaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The XDG base-directory rules: a relative or empty value is invalid and
// must be ignored in favour of the default.
QString xdgHome(const char *variable, const QString &fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + u'/' + fallbackUnderHome;
}

QString ensured(const QString &path)
{
    HBPaths::makePrivateDirectory(path);
    return path;
}

} // namespace

namespace HBPaths {

QString applicationSupportDirectory()
{
    return ensured(xdgHome("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/Kelvora"));
}

QString storeFile()
{
    return applicationSupportDirectory() + QStringLiteral("/Harbrook.sqlite");
}

QString storageDirectory()
{
    return ensured(applicationSupportDirectory() + QStringLiteral("/Kelvora Files"));
}

QString thumbnailsDirectory()
{
    return ensured(applicationSupportDirectory() + QStringLiteral("/Thumbnails"));
}

QString appIconsDirectory()
{
    return ensured(applicationSupportDirectory() + QStringLiteral("/AppIcons"));
}

QString settingsFile()
{
    return xdgHome("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Kelvora/Kelvora.conf");
}

QString autostartDirectory()
{
    return xdgHome("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/autostart");
}

QString cacheHome()
{
    return xdgHome("XDG_CACHE_HOME", QStringLiteral(".cache"));
}

bool makePrivateDirectory(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (!QDir::isAbsolutePath(clean))
        return false;
    // Each missing level is made with its mode, never by mkpath, whose folders get
    // 0777 less the umask. The umask can only take bits away from 0700.
    const QFileDevice::Permissions ownerOnly
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    qsizetype from = 1;
    while (from <= clean.size()) {
        qsizetype end = clean.indexOf(u'/', from);
        if (end < 0)
            end = clean.size();
        const QString level = clean.left(end);
        if (!QFileInfo(level).isDir() && !QDir().mkdir(level, ownerOnly) && !QFileInfo(level).isDir())
            return false;
        from = end + 1;
    }
    return true;
}

} // namespace HBPaths
