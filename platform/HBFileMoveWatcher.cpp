// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBFileMoveWatcher.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The kernel queues a rename's two halves one after the other, but a read may fall between
// them: an unpaired first half waits this long for its second before it counts as a removal.
constexpr int kPairingGraceMs = 30;

} // namespace

HBFileMoveWatcher::HBFileMoveWatcher(QObject *parent)
    : QObject(parent)
{ }

HBFileMoveWatcher::~HBFileMoveWatcher()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool HBFileMoveWatcher::ensureInstance()
{
    if (m_fd >= 0)
        return true;
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HBFileMoveWatcher::readEvents);
    m_pendingTimer = new QTimer(this);
    m_pendingTimer->setSingleShot(true);
    m_pendingTimer->setInterval(kPairingGraceMs);
    connect(m_pendingTimer, &QTimer::timeout, this, &HBFileMoveWatcher::flushUnpairedMoves);
    return true;
}

bool HBFileMoveWatcher::addFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (const auto known = m_byFolder.constFind(clean); known != m_byFolder.constEnd()) {
        ++m_byDescriptor[*known].users;
        return true;
    }
    if (clean.isEmpty()) {
        m_lastRefusal = Refusal::Unreadable;
        return false;
    }
    if (!ensureInstance() || (m_watchLimit >= 0 && m_byDescriptor.size() >= m_watchLimit)) {
        m_lastRefusal = Refusal::Limit;
        return false;
    }
    // Renames and moves in both directions, deletions, and new entries (a file put back);
    // the folder's own end. Writes and reads are not asked for: they say nothing about
    // where a file is.
    constexpr uint32_t mask = IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_CREATE | IN_DELETE_SELF
        | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
    const int wd = inotify_add_watch(m_fd, QFile::encodeName(clean).constData(), mask);
    if (wd < 0) {
        m_lastRefusal = errno == ENOSPC || errno == ENOMEM ? Refusal::Limit : Refusal::Unreadable;
        return false;
    }
    // The kernel gives one descriptor per folder (inode): two spellings of one folder share it.
    Watch &watch = m_byDescriptor[wd];
    if (watch.users == 0)
        watch.folder = clean;
    ++watch.users;
    m_byFolder.insert(clean, wd);
    return true;
}

void HBFileMoveWatcher::removeFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    const auto known = m_byFolder.find(clean);
    if (known == m_byFolder.end())
        return;
    const int wd = *known;
    Watch &watch = m_byDescriptor[wd];
    if (--watch.users > 0)
        return;
    m_byDescriptor.remove(wd);
    m_byFolder.removeIf([wd](QHash<QString, int>::iterator entry) { return entry.value() == wd; });
    inotify_rm_watch(m_fd, wd);
}

void HBFileMoveWatcher::readEvents()
{
    // Aligned as the kernel writes whole inotify_event records into it.
    alignas(inotify_event) char buffer[32 * 1024];
    while (m_fd >= 0) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char *name = buffer + offset + sizeof(inotify_event);
            offset += ssize_t(sizeof(inotify_event) + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                m_pendingFrom.clear();
                Q_EMIT eventsLost();
                continue;
            }
            const auto watch = m_byDescriptor.constFind(event.wd);
            if (watch == m_byDescriptor.constEnd())
                continue; // a watch let go of while its events were queued
            const QString folder = watch->folder;
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                // The folder is gone or lives elsewhere now: its watch ends here. The
                // kernel ends it itself on deletion; a moved folder's watch would go on
                // under a name that no longer holds it.
                const int wd = event.wd;
                m_byDescriptor.remove(wd);
                m_byFolder.removeIf(
                    [wd](QHash<QString, int>::iterator entry) { return entry.value() == wd; });
                if (!(event.mask & IN_IGNORED))
                    inotify_rm_watch(m_fd, wd);
                Q_EMIT folderGone(folder);
                continue;
            }
            if (event.len == 0)
                continue;
            const QString path = folder + QLatin1Char('/') + QFile::decodeName(name);
            if (event.mask & IN_MOVED_FROM) {
                m_pendingFrom.insert(event.cookie, path);
            } else if (event.mask & IN_MOVED_TO) {
                const auto from = m_pendingFrom.find(event.cookie);
                if (from != m_pendingFrom.end()) {
                    const QString source = from.value();
                    m_pendingFrom.erase(from);
                    Q_EMIT fileMoved(source, path);
                } else {
                    Q_EMIT fileAppeared(path);
                }
            } else if (event.mask & IN_DELETE) {
                Q_EMIT fileRemoved(path);
            } else if (event.mask & IN_CREATE) {
                Q_EMIT fileAppeared(path);
            }
            if (m_fd < 0)
                return;
        }
    }
    if (!m_pendingFrom.isEmpty() && m_pendingTimer)
        m_pendingTimer->start();
}

void HBFileMoveWatcher::flushUnpairedMoves()
{
    // A last look: the second half may be queued by now.
    readEvents();
    if (m_pendingTimer)
        m_pendingTimer->stop();
    const QHash<quint32, QString> unpaired = std::exchange(m_pendingFrom, {});
    for (const QString &path : unpaired)
        Q_EMIT fileRemoved(path);
}
