// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/// A file's identity that survives a rename: its path plus device and inode. Stored as an
/// opaque byte string wherever a reference to a user's file is kept.
namespace FileBookmark {

/// The bookmark of an existing file or folder; empty when it can't be read.
QByteArray create(const QString &path);

struct Resolution
{
    QString path; ///< where the file is now; empty when it can't be found
    bool stale = false; ///< the file was found under another name: make a new bookmark
    QString error; ///< why it can't be found; empty on success
};

/// How far resolve() looks.
enum class Search {
    Everywhere, ///< the two paths, then the two folders
    PathsOnly, ///< the two paths: a few calls to stat(), never a folder's listing
};

/// Finds the bookmarked file: at its recorded path when that is still the same file, else
/// at `lastSeenPath` (where the file was last known to be, when that differs), else by its
/// identity (device, inode) among the entries of the folder it was bookmarked in, then of
/// the folder it was last seen in: a file renamed or moved between those folders, even
/// while nobody watched. Nothing else is searched. Listing a folder of many entries takes
/// a while: callers that must not wait ask for Search::PathsOnly and search the folders on
/// another thread.
Resolution resolve(
    const QByteArray &bookmark, const QString &lastSeenPath = QString(), Search search = Search::Everywhere);
/// The path recorded in a bookmark; empty when it is not readable.
QString recordedPath(const QByteArray &bookmark);

} // namespace FileBookmark
