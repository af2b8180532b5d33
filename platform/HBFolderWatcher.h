// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

/// Watches one folder (not its subfolders) with inotify and reports each file that becomes
/// complete in it: closed after being written, or renamed or moved into it. A file being
/// written is never reported before its writer closes it. Main thread only.
class HBFolderWatcher : public QObject
{
    Q_OBJECT
public:
    explicit HBFolderWatcher(QString folder, QObject *parent = nullptr);
    ~HBFolderWatcher() override;

    QString folder() const { return m_folder; }

    /// Starts watching; false when the folder cannot be watched (missing, unreadable, or
    /// no inotify instance left). Watching twice changes nothing.
    bool start();
    /// Stops watching; events not read yet are dropped.
    void stop();
    bool isWatching() const { return m_fd >= 0; }

Q_SIGNALS:
    /// A file lying directly in the folder is complete; `path` is its full path. Reported
    /// in the order the kernel saw the events, one signal per event.
    void fileCompleted(const QString &path);
    /// A folder or a symbolic link appeared directly in the folder (created, or moved or
    /// renamed into it); `path` is its full path. Reported once it exists.
    void entryCreated(const QString &path);
    /// A file left the folder (deleted, or moved or renamed away).
    void fileRemoved(const QString &path);

private:
    void readEvents();

    QString m_folder;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
