// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HBFileResolution.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class HBFileMoveWatcher;
class PasteboardFile;
class QTimer;
class PasteboardItem;

/// Keeps the file records of the main thread's context on the files they name: each record
/// registers itself (its path) here as long as it lives; once start() ran, the folders that
/// hold those files are watched (one watch per folder), and a record whose file is renamed
/// or moved between watched folders is told its new place
/// (PasteboardFile::presentedItemDidMoveToURL()). A file that is deleted or moved out of
/// sight marks its record missing, so that the shelf shows the item dimmed; the record
/// finds its file again when asked to (PasteboardFile::resolveFile()), or when a file
/// appears at its path. Main thread only.
class HBFileCoordinator : public QObject
{
    Q_OBJECT
public:
    static HBFileCoordinator &shared();
    ~HBFileCoordinator() override;

    /// Registers `file` under its current path (renewing an earlier registration); a record
    /// without a path is only forgotten.
    void addFilePresenter(PasteboardFile *file);
    void removeFilePresenter(PasteboardFile *file);

    /// Starts watching: reads every file record of the default context (so that each one
    /// registers) and watches the folders of all registered records. Then, a slice at a
    /// time on later turns of the event loop, so that the shelf stays responsive, looks at
    /// each file and marks those that are not there missing, after looking for them by their
    /// bookmark. Not on the first frame's path: the application starts it with its
    /// background services.
    void start();
    /// Whether files are still to be looked at (after start() or lost events), or searched
    /// for in their folders.
    bool isRechecking() const { return !m_toRecheck.isEmpty() || !m_searching.isEmpty(); }
    /// Stops watching; registrations stay (for tests and the store's closing).
    void stop();
    bool isStarted() const { return m_watcher != nullptr; }

    /// The number of folders watched (one inotify watch each).
    int watchedFolderCount() const;
    /// Folders of registered records that could not be watched (the system's limit on
    /// watches, a folder that can't be read). Moves there are not seen as they happen: such
    /// a record's file is looked for when it is next used (PasteboardFile::resolveFile()).
    /// They are tried again every few minutes, and their files looked at once they are
    /// watched.
    int unwatchedFolderCount() const { return int(m_unwatched.size()); }
    /// Tries to watch the folders that could not be watched (the periodic retry).
    void retryUnwatchedFolders();
    /// The watcher, while started (tests play the kernel's part through it).
    HBFileMoveWatcher *watcher() const { return m_watcher; }
    /// The records registered for `path`.
    QList<PasteboardFile *> presentersForPath(const QString &path) const { return m_byPath.value(path); }

    /// Whether a file of `item` is known to be missing (cheap: asks only the missing ones).
    bool itemHasMissingFile(const PasteboardItem *item) const;
    /// Records whether a registered record's file is missing; announces the item's change.
    void setFileMissing(PasteboardFile *file, bool missing);
    bool isFileMissing(const PasteboardFile *file) const;
    /// Announces that a record of `file`'s item now names another path.
    void announceMove(PasteboardFile *file);

    /// Looks for a registered record's file in its folders (FileBookmark::resolve) on
    /// another thread, unless a search for it runs already, and hands the answer to the
    /// record on the main thread (PasteboardFile::applyResolution()). Meanwhile its item
    /// counts as searched (itemIsBeingSearched()) and is announced when that starts and ends.
    void searchForFile(PasteboardFile *file);
    /// searchForFile(), then the answer, waited for with the event loop running (user input
    /// held back until it comes). A record that is let go meanwhile answers not found.
    HBFileResolution waitForSearch(PasteboardFile *file);
    bool isBeingSearched(const PasteboardFile *file) const;
    /// Whether a file of `item` is being searched for (cheap: asks only those searched).
    bool itemIsBeingSearched(const PasteboardItem *item) const;

    /// Handles a move reported by the watcher (public for tests and benchmarks that play
    /// the kernel's part).
    void fileMoved(const QString &from, const QString &to);

Q_SIGNALS:
    /// Something the shelf shows of `item` changed: a file of it moved, went missing, came
    /// back, or is being searched for.
    void itemFilesChanged(PasteboardItem *item);
    /// Emitted once a run, a turn after the first folder that could not be watched for a
    /// reason the user can act on (the system's limit on watches, a folder without
    /// permission): `folders` not watched then, `limit` when the limit was the reason.
    void foldersNotWatched(int folders, bool limit);
    /// The search numbered `serial` has answered (for waitForSearch()).
    void searchAnswered(quint64 serial);

private:
    HBFileCoordinator();

    void fileRemoved(const QString &path);
    void fileAppeared(const QString &path);
    void folderGone(const QString &folder);
    void recheckAll();
    void recheckSome();
    /// Looks whether the record's file is at its path; when not, follows its bookmark and
    /// otherwise marks it missing.
    void recheck(PasteboardFile *file);
    void searchAnswer(quint64 serial, const QPointer<PasteboardFile> &file, const QString &searchedPath,
        const QString &foundPath, bool stale, const QString &error);
    void watchFolderOf(const QString &path);
    void unwatchFolderOf(const QString &path);

    QHash<QString, QList<PasteboardFile *>> m_byPath;
    QHash<PasteboardFile *, QString> m_registered;
    QSet<PasteboardFile *> m_missing;
    HBFileMoveWatcher *m_watcher = nullptr;
    QList<QPointer<PasteboardFile>> m_toRecheck;
    bool m_recheckScheduled = false;
    /// Records whose file is being searched for, with the number of their search.
    QHash<PasteboardFile *, quint64> m_searching;
    quint64 m_lastSearch = 0;
    /// Answers kept for the searches someone waits for.
    QHash<quint64, HBFileResolution> m_answers;
    QSet<quint64> m_awaited;
    /// Folders that could not be watched, with whether the limit was the reason.
    QHash<QString, bool> m_unwatched;
    QTimer *m_retryTimer = nullptr;
    bool m_refusalAnnounced = false;
    bool m_announcementScheduled = false;
};
