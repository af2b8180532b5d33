// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class HBFolderWatcher;

/// Reports the screenshots saved on the user's desktop while it runs. Files already in the
/// folder when it starts are known and never reported; each new file lying directly in the
/// folder that a screenshot tool marks as its capture (HBScreenCaptureRules) is reported
/// once, when it is complete. Files in subfolders, or anywhere else, are not. Main thread.
class HBScreenshotMonitor : public QObject
{
    Q_OBJECT
public:
    /// A stopped monitor of the desktop folder (QStandardPaths::DesktopLocation, which
    /// follows the user's user-dirs.dirs).
    explicit HBScreenshotMonitor(QObject *parent = nullptr);
    /// A stopped monitor of `folder`.
    explicit HBScreenshotMonitor(const QString &folder, QObject *parent = nullptr);
    ~HBScreenshotMonitor() override;

    /// Takes what the folder holds now as known and starts watching it. Does nothing when
    /// already started. A folder that cannot be watched simply never reports.
    void start();
    /// Stops watching. Does nothing when not started.
    void stop();
    bool isStarted() const { return m_started; }

    QString monitoredPath() const { return m_monitoredPath; }

    /// The paths that lie directly in monitoredPath(), in their order.
    QStringList arrayWithFilteredItems(const QStringList &paths) const;

Q_SIGNALS:
    /// A new screenshot; `paths` always holds exactly one full path.
    void didFindScreenshots(const QStringList &paths);

private:
    void fileCompleted(const QString &path);

    QString m_monitoredPath;
    std::unique_ptr<HBFolderWatcher> m_watcher;
    // Present at start: never reported, whatever later happens to them.
    QSet<QString> m_resultPaths;
    // Reported since; forgotten when the file goes, so a new file of the same name counts.
    QSet<QString> m_results;
    bool m_started = false;
};
