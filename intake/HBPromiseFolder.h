// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/// The folder a drag's source is told to write its promised files into, opened once, before
/// the source learns where it is. Whatever Kelvora writes there itself goes through this
/// handle, relative to the folder and never through a symbolic link: the source (or any
/// program of the user's) may put links into the folder or move the folder away, and a
/// write by path would then land wherever they point.
class HBPromiseFolder
{
public:
    /// Opens `path`, which must be a folder and not a symbolic link.
    explicit HBPromiseFolder(const QString &path);
    ~HBPromiseFolder();
    HBPromiseFolder(const HBPromiseFolder &) = delete;
    HBPromiseFolder &operator=(const HBPromiseFolder &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    /// Writes `bytes` as the file `name` (one path component) in the folder, owner-only:
    /// into a new file of a temporary name, created exclusively and without following
    /// links, then renamed into place within the folder, so the name appears only once
    /// complete. Refused when `name` exists as a symbolic link; a file of that name is
    /// replaced. False, with `error` set, when refused or failed; no temporary file is left.
    bool writeFile(const QString &name, const QByteArray &bytes, QString *error = nullptr) const;
    /// Whether `name` in the folder is a symbolic link (not followed).
    bool isSymbolicLink(const QString &name) const;

private:
    QString m_path;
    int m_fd = -1;
};
