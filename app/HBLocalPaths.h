// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

/// Which files may be handed to Kelvora from outside (the command line, the session bus):
/// absolute paths of existing local files and folders. A "file:///…" URI stands for its
/// local path; any other URI (a host name included), a relative path or a missing file is
/// refused, since nobody can tell what it would name in the receiving process.
namespace HBLocalPaths {

struct Sorted
{
    /// Local absolute paths, in the order given.
    QStringList accepted;
    /// The entries refused, exactly as given.
    QStringList refused;
};

/// The local absolute path an entry names, or an empty string when it names none (a
/// relative path, a URI other than "file:///…"). Existence is not checked.
QString localPath(const QString &entry);

/// Applies the rule to every entry.
Sorted sort(const QStringList &entries);

} // namespace HBLocalPaths
