// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

/// Follows files as they are renamed, moved, deleted or put back, by watching the folders
/// that hold them: one inotify instance, one watch per folder however many files of it are
/// followed (a folder is watched while anyone asked for it and did not let go). A rename
/// within a watched folder, or a move between two watched folders, arrives as a pair of
/// events sharing one cookie (inotify(7)): it is reported as one move. A file that leaves
/// the watched folders (deleted, or moved where nothing is watched) is reported as removed.
/// Nothing is read from the disk: only the kernel's events. Main thread only.
class HBFileMoveWatcher : public QObject
{
    Q_OBJECT
public:
    explicit HBFileMoveWatcher(QObject *parent = nullptr);
    ~HBFileMoveWatcher() override;

    /// Why the last addFolder() that failed could not watch its folder.
    enum class Refusal {
        None,
        Limit, ///< the system's limit on watches (or on inotify instances) is reached
        Unreadable, ///< missing, not a folder, or not readable
    };

    /// Watches `folder` (its entries, not its subfolders) once more; false when it can't be
    /// watched (missing, unreadable, no inotify instance or watch left: see lastRefusal()).
    bool addFolder(const QString &folder);
    Refusal lastRefusal() const { return m_lastRefusal; }
    /// Refuses watches beyond `watches` as the kernel does at its limit; negative: no limit
    /// but the kernel's. For tests, which must not change the system's limit.
    void setWatchLimit(int watches) { m_watchLimit = watches; }
    /// Lets go of one addFolder(); the watch ends with the last one.
    void removeFolder(const QString &folder);
    bool isWatching(const QString &folder) const { return m_byFolder.contains(folder); }
    /// The number of inotify watches held: one per folder.
    int watchCount() const { return int(m_byFolder.size()); }

    /// Reads and reports the events the kernel has queued now (the socket notifier does
    /// this by itself on the next turn of the event loop).
    void readEvents();

Q_SIGNALS:
    /// `from` was renamed or moved to `to`, both in watched folders.
    void fileMoved(const QString &from, const QString &to);
    /// `path` was deleted, or moved or renamed out of the watched folders.
    void fileRemoved(const QString &path);
    /// `path` was created, or moved in from a folder that is not watched.
    void fileAppeared(const QString &path);
    /// A watched folder itself was deleted or moved away: what it held is no longer there.
    void folderGone(const QString &folder);
    /// The kernel's queue overflowed: events were lost, whatever is followed must be looked
    /// at again.
    void eventsLost();

private:
    struct Watch
    {
        QString folder;
        int users = 0;
    };
    void flushUnpairedMoves();
    bool ensureInstance();

    int m_fd = -1;
    int m_watchLimit = -1;
    Refusal m_lastRefusal = Refusal::None;
    QSocketNotifier *m_notifier = nullptr;
    QHash<int, Watch> m_byDescriptor;
    QHash<QString, int> m_byFolder;
    /// A move's first half waiting for its second (by cookie); reported as a removal when
    /// none follows.
    QHash<quint32, QString> m_pendingFrom;
    QTimer *m_pendingTimer = nullptr;
};
