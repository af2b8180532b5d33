// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBLocalPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace HBLocalPaths {

QString localPath(const QString &entry)
{
    if (entry.startsWith(u'/'))
        return entry;
    if (!entry.startsWith(QLatin1StringView("file:"), Qt::CaseInsensitive))
        return {};
    // Only a URI without a host names a file here; "file://host/…" lives elsewhere.
    const QUrl url(entry);
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
        return {};
    const QString path = url.toLocalFile();
    return QDir::isAbsolutePath(path) ? path : QString();
}

Sorted sort(const QStringList &entries)
{
    Sorted sorted;
    for (const QString &entry : entries) {
        const QString path = localPath(entry);
        // exists() follows symbolic links: a dangling link names nothing to add.
        if (!path.isEmpty() && QFileInfo::exists(path))
            sorted.accepted.append(path);
        else
            sorted.refused.append(entry);
    }
    return sorted;
}

} // namespace HBLocalPaths
