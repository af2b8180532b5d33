// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBFolderWatcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

/// The process's one inotify instance, shared by every HBFolderWatcher. The kernel gives
/// one watch descriptor per folder and instance, so two watchers of one folder share it:
/// each descriptor counts the watchers that hold it, and is removed with the last.
class HBInotifyInstance
{
public:
    static HBInotifyInstance &shared()
    {
        // Never destroyed: watchers held by other static objects stop after it would be.
        static auto *instance = new HBInotifyInstance;
        return *instance;
    }

    /// A watch of `folder` for `watcher`; -1 when it cannot be had.
    int addWatch(HBFolderWatcher *watcher, const QString &folder)
    {
        if (m_fd < 0 && !open())
            return -1;
        // IN_CLOSE_WRITE and IN_MOVED_TO are the two ways a finished file appears: its
        // writer closed it, or it was written elsewhere (a temporary name) and renamed into
        // place. A created file may still be empty, so IN_CREATE reports only folders and
        // symbolic links, which are complete the moment they exist.
        constexpr uint32_t mask
            = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;
        const int wd = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), mask);
        if (wd < 0) {
            closeIfUnused();
            return -1;
        }
        m_watches[wd].append({watcher, folder});
        return wd;
    }

    void removeWatch(HBFolderWatcher *watcher, int wd)
    {
        auto it = m_watches.find(wd);
        if (it == m_watches.end())
            return;
        it->removeIf([watcher](const Holder &holder) { return holder.watcher == watcher; });
        if (it->isEmpty()) {
            m_watches.erase(it);
            inotify_rm_watch(m_fd, wd);
        }
        closeIfUnused();
    }

    int instanceCount() const { return m_fd >= 0 ? 1 : 0; }

private:
    struct Holder
    {
        HBFolderWatcher *watcher;
        QString folder;
        friend bool operator==(const Holder &a, const Holder &b) { return a.watcher == b.watcher; }
    };

    bool open()
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0)
            return false;
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { readEvents(); });
        return true;
    }

    void closeIfUnused()
    {
        if (m_fd < 0 || !m_watches.isEmpty())
            return;
        // Disabled at once, deleted later: this may run inside the notifier's own signal.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
        ::close(m_fd);
        m_fd = -1;
    }

    void readEvents()
    {
        // Aligned as the kernel writes whole inotify_event records into it.
        alignas(inotify_event) char buffer[16 * 1024];
        while (m_fd >= 0) {
            const int fd = m_fd;
            const ssize_t length = ::read(fd, buffer, sizeof buffer);
            if (length < 0 && errno == EINTR)
                continue;
            if (length <= 0)
                return;
            for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
                inotify_event event;
                std::memcpy(&event, buffer + offset, sizeof event);
                const char *name = buffer + offset + sizeof(inotify_event);
                offset += ssize_t(sizeof(inotify_event) + event.len);
                // The handlers may stop watchers, or start new ones: the holders are taken
                // anew for every event, and each is asked whether it still holds the watch.
                const QList<Holder> holders = m_watches.value(event.wd);
                if (event.mask & IN_IGNORED) {
                    // The folder went away: its watch is gone, for every holder.
                    m_watches.remove(event.wd);
                    for (const Holder &holder : holders)
                        holder.watcher->watchEnded(event.wd);
                    closeIfUnused();
                    continue;
                }
                if (event.len == 0 || (event.mask & IN_Q_OVERFLOW))
                    continue;
                const QString entry = QFile::decodeName(name);
                for (const Holder &holder : holders) {
                    if (m_watches.value(event.wd).contains(holder))
                        holder.watcher->handleEvent(event.mask, holder.folder, entry);
                }
                if (m_fd != fd)
                    return; // closed by a handler: the rest of the buffer is dropped
            }
        }
    }

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QHash<int, QList<Holder>> m_watches;
};

HBFolderWatcher::HBFolderWatcher(QString folder, Depth depth, QObject *parent)
    : QObject(parent)
    , m_folder(QDir::cleanPath(std::move(folder)))
    , m_depth(depth)
{ }

HBFolderWatcher::~HBFolderWatcher()
{
    stop();
}

int HBFolderWatcher::instanceCount()
{
    return HBInotifyInstance::shared().instanceCount();
}

bool HBFolderWatcher::start()
{
    if (!m_watches.isEmpty())
        return true;
    const int wd = HBInotifyInstance::shared().addWatch(this, m_folder);
    if (wd < 0)
        return false;
    m_watches.append(wd);
    if (m_depth == Depth::WithSubfolders) {
        // Subfolders already there are watched as well; their files are the caller's to
        // find, as the folder's own are.
        QDirIterator folders(m_folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
        while (folders.hasNext()) {
            const QString path = folders.next();
            if (!QFileInfo(path).isSymLink()) {
                const int sub = HBInotifyInstance::shared().addWatch(this, path);
                if (sub >= 0 && !m_watches.contains(sub))
                    m_watches.append(sub);
            }
        }
    }
    return true;
}

void HBFolderWatcher::stop()
{
    const QList<int> watches = std::exchange(m_watches, {});
    for (int wd : watches)
        HBInotifyInstance::shared().removeWatch(this, wd);
}

void HBFolderWatcher::watchEnded(int wd)
{
    if (!m_watches.isEmpty() && m_watches.first() == wd) {
        // The folder itself is gone: nothing more can come.
        stop();
        return;
    }
    m_watches.removeOne(wd);
}

void HBFolderWatcher::watchSubfolder(const QString &path)
{
    const int wd = HBInotifyInstance::shared().addWatch(this, path);
    if (wd < 0)
        return;
    if (!m_watches.contains(wd))
        m_watches.append(wd);
    // What was written into it before the watch began has no event of its own.
    QDirIterator entries(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (entries.hasNext() && isWatching()) {
        const QString entry = entries.next();
        const QFileInfo info(entry);
        if (info.isDir() && !info.isSymLink()) {
            Q_EMIT entryCreated(entry);
            if (isWatching())
                watchSubfolder(entry);
        } else if (info.isSymLink()) {
            Q_EMIT entryCreated(entry);
        } else {
            Q_EMIT fileCompleted(entry);
        }
    }
}

void HBFolderWatcher::handleEvent(quint32 mask, const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (mask & IN_ISDIR) {
        if (mask & (IN_CREATE | IN_MOVED_TO)) {
            Q_EMIT entryCreated(path);
            if (m_depth == Depth::WithSubfolders && isWatching())
                watchSubfolder(path);
        }
    } else if (mask & IN_CREATE) {
        if (QFileInfo(path).isSymLink())
            Q_EMIT entryCreated(path);
    } else if (mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
        Q_EMIT fileCompleted(path);
    } else if (mask & (IN_DELETE | IN_MOVED_FROM)) {
        Q_EMIT fileRemoved(path);
    }
}
