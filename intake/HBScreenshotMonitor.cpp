// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBScreenshotMonitor.h"

#include "HBFolderWatcher.h"
#include "HBScreenCaptureRules.h"
#include "IntakeLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

HBScreenshotMonitor::HBScreenshotMonitor(QObject *parent)
    : HBScreenshotMonitor(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), parent)
{ }

// The folder is cleaned so it compares equal to QFileInfo::absolutePath() in
// arrayWithFilteredItems(): "/home/u/Desktop/" becomes "/home/u/Desktop", which is what
// absolutePath() gives for "/home/u/Desktop/a.png".
HBScreenshotMonitor::HBScreenshotMonitor(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_monitoredPath(QDir::cleanPath(folder))
{ }

HBScreenshotMonitor::~HBScreenshotMonitor() = default;

void HBScreenshotMonitor::start()
{
    if (m_started)
        return;
    m_started = true;
    // Both sets are emptied so a restart after stop() takes the folder's contents at that moment
    // as known.
    m_results.clear();
    m_resultPaths.clear();
    m_watcher = std::make_unique<HBFolderWatcher>(m_monitoredPath);
    connect(m_watcher.get(), &HBFolderWatcher::fileCompleted, this, &HBScreenshotMonitor::fileCompleted);
    connect(m_watcher.get(), &HBFolderWatcher::fileRemoved, this,
        [this](const QString &path) { m_results.remove(path); });
    // Watching begins before the listing: a file that arrives in between is in the listing
    // (known) rather than in neither.
    if (!m_watcher->start()) {
        qCDebug(lcIntake).noquote() << "DEBUG: Cannot watch" << m_monitoredPath << "for screenshots";
        return;
    }
    // Hidden and system files are listed too, so a temporary name already present at start counts
    // as known.
    const QStringList present = QDir(m_monitoredPath).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : present)
        m_resultPaths.insert(m_monitoredPath + QLatin1Char('/') + name);
}

void HBScreenshotMonitor::stop()
{
    if (!m_started)
        return;
    m_started = false;
    // Destroying the watcher ends its connections; the sets are kept until the next start().
    m_watcher.reset();
}

QStringList HBScreenshotMonitor::arrayWithFilteredItems(const QStringList &paths) const
{
    QStringList filtered;
    for (const QString &path : paths) {
        // For "/home/u/Desktop/sub/a.png" absolutePath() is "/home/u/Desktop/sub", so files in
        // subfolders are dropped.
        if (QFileInfo(path).absolutePath() == m_monitoredPath)
            filtered.append(path);
    }
    return filtered;
}

void HBScreenshotMonitor::fileCompleted(const QString &path)
{
    // The set lookups come first, so known or reported files skip the file reads that
    // captureTool() does.
    if (m_resultPaths.contains(path) || m_results.contains(path))
        return;
    if (arrayWithFilteredItems({path}).isEmpty() || !QFileInfo(path).isFile())
        return;
    if (!HBScreenCaptureRules::captureTool(path))
        return;
    // Recorded before the signal, so a repeated completion for this path returns early.
    m_results.insert(path);
    Q_EMIT didFindScreenshots({path});
}
