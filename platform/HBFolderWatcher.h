// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

/// Watches one folder with inotify (and, when asked, the folders that appear inside it) and
/// reports each file that becomes complete in it: closed after being written, or renamed or
/// moved into it. A file being written is never reported before its writer closes it.
///
/// Every watcher of the process shares one inotify instance (the per-user limit of
/// instances is small, 128 by default), which stays open while any watcher watches. Main
/// thread only.
class HBFolderWatcher : public QObject
{
    Q_OBJECT
public:
    enum class Depth {
        /// The folder's own entries only.
        FolderOnly,
        /// Also the entries of every folder below it, each watched once it appears.
        WithSubfolders,
    };

    explicit HBFolderWatcher(QString folder, Depth depth = Depth::FolderOnly, QObject *parent = nullptr);
    ~HBFolderWatcher() override;

    QString folder() const { return m_folder; }
    Depth depth() const { return m_depth; }

    /// Starts watching; false when the folder cannot be watched (missing, unreadable, no
    /// inotify instance left, or the limit of watches reached). Watching twice changes nothing.
    /// A subfolder that cannot be watched is left out; its files are not reported.
    bool start();
    /// Stops watching; events not read yet are dropped.
    void stop();
    bool isWatching() const { return !m_watches.isEmpty(); }

    /// How many inotify instances the watchers of this process hold (0 or 1).
    static int instanceCount();

Q_SIGNALS:
    /// A file is complete; `path` is its full path (in a subfolder too, with WithSubfolders).
    /// Reported in the order the kernel saw the events, one signal per event.
    void fileCompleted(const QString &path);
    /// A folder or a symbolic link appeared (created, or moved or renamed into a watched
    /// folder); `path` is its full path. Reported once it exists. With WithSubfolders, a
    /// new folder is watched from then on, and the files already in it are reported as
    /// fileCompleted (they may have been written before it was watched).
    void entryCreated(const QString &path);
    /// A file left a watched folder (deleted, or moved or renamed away).
    void fileRemoved(const QString &path);

private:
    friend class HBInotifyInstance;
    /// One event of a watch of this watcher; `folder` is the watched folder it names.
    void handleEvent(quint32 mask, const QString &folder, const QString &name);
    void watchSubfolder(const QString &path);
    /// The watch of `wd` ended (its folder went away).
    void watchEnded(int wd);

    QString m_folder;
    Depth m_depth;
    /// The watch descriptors this watcher holds; the first is the folder's own.
    QList<int> m_watches;
};
