// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBFolderWatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

HBFolderWatcher::HBFolderWatcher(QString folder, QObject *parent)
    : QObject(parent)
    , m_folder(QDir::cleanPath(std::move(folder)))
{ }

HBFolderWatcher::~HBFolderWatcher()
{
    stop();
}

bool HBFolderWatcher::start()
{
    if (m_fd >= 0)
        return true;
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return false;
    // IN_CLOSE_WRITE and IN_MOVED_TO are the two ways a finished file appears: its writer
    // closed it, or it was written elsewhere (a temporary name) and renamed into place.
    // A created file may still be empty, so IN_CREATE reports only folders and symbolic
    // links, which are complete the moment they exist (entryCreated).
    constexpr uint32_t mask
        = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;
    if (inotify_add_watch(fd, QFile::encodeName(m_folder).constData(), mask) < 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HBFolderWatcher::readEvents);
    return true;
}

void HBFolderWatcher::stop()
{
    if (m_fd < 0)
        return;
    // Disabled at once, deleted later: stop() may run inside the notifier's own signal.
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    ::close(m_fd);
    m_fd = -1;
}

void HBFolderWatcher::readEvents()
{
    // Aligned as the kernel writes whole inotify_event records into it.
    alignas(inotify_event) char buffer[16 * 1024];
    while (m_fd >= 0) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char *name = buffer + offset + sizeof(inotify_event);
            offset += ssize_t(sizeof(inotify_event) + event.len);
            if (event.mask & (IN_IGNORED | IN_Q_OVERFLOW)) {
                // The folder went away (or the queue overflowed): nothing more can be trusted
                // to come; watching stops as if asked to.
                if (event.mask & IN_IGNORED) {
                    stop();
                    return;
                }
                continue;
            }
            if (event.len == 0)
                continue;
            const QString path = m_folder + QLatin1Char('/') + QFile::decodeName(name);
            // A handler may stop the watcher; the rest of the buffer is then dropped.
            if (event.mask & IN_ISDIR) {
                if (event.mask & (IN_CREATE | IN_MOVED_TO))
                    Q_EMIT entryCreated(path);
            } else if (event.mask & IN_CREATE) {
                if (QFileInfo(path).isSymLink())
                    Q_EMIT entryCreated(path);
            } else if (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
                Q_EMIT fileCompleted(path);
            else if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                Q_EMIT fileRemoved(path);
            if (m_fd < 0)
                return;
        }
    }
}
