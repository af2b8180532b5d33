// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBFileCoordinator.h"

#include "FileBookmark.h"
#include "HBFileMoveWatcher.h"
#include "HBObjectContext.h"
#include "HBObjectStore.h"
#include "PasteboardFile.h"
#include "PasteboardItem.h"
#include "StoreLogging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

HBFileCoordinator &HBFileCoordinator::shared()
{
    // Never destroyed: file records let go of it up to the store's last object, which may
    // be after static destruction has begun.
    static HBFileCoordinator *instance = [] {
        auto *made = new HBFileCoordinator;
        // Its watch and its signals belong to the main thread, whoever asked first.
        if (QCoreApplication *app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return *instance;
}

HBFileCoordinator::HBFileCoordinator() = default;

HBFileCoordinator::~HBFileCoordinator() = default;

void HBFileCoordinator::addFilePresenter(PasteboardFile *file)
{
    if (!file)
        return;
    const QString path = file->path();
    if (const auto known = m_registered.constFind(file); known != m_registered.constEnd()) {
        if (*known == path && !path.isEmpty()) {
            file->setListenerAdded(true);
            return;
        }
        removeFilePresenter(file);
    }
    if (path.isEmpty())
        return;
    m_registered.insert(file, path);
    m_byPath[path].append(file);
    watchFolderOf(path);
    file->setListenerAdded(true);
}

void HBFileCoordinator::removeFilePresenter(PasteboardFile *file)
{
    const auto known = m_registered.find(file);
    if (known == m_registered.end())
        return;
    const QString path = known.value();
    m_registered.erase(known);
    const auto list = m_byPath.find(path);
    if (list != m_byPath.end()) {
        list->removeOne(file);
        if (list->isEmpty())
            m_byPath.erase(list);
    }
    m_missing.remove(file);
    // A search under way answers nobody's record now (see searchAnswer()).
    m_searching.remove(file);
    unwatchFolderOf(path);
    file->setListenerAdded(false);
}

namespace {

// How often folders that could not be watched are tried again.
constexpr int kWatchRetryMs = 2 * 60 * 1000;

} // namespace

void HBFileCoordinator::watchFolderOf(const QString &path)
{
    if (!m_watcher)
        return;
    const QString folder = folderOf(path);
    // Tried again with the others, for all of its records at once.
    if (m_unwatched.contains(folder))
        return;
    if (m_watcher->addFolder(folder))
        return;
    const bool limit = m_watcher->lastRefusal() == HBFileMoveWatcher::Refusal::Limit;
    qCDebug(lcStore, "[DEBUG] Can't watch the folder of %s%s", qUtf8Printable(path),
        limit ? " (the limit on watches is reached)" : "");
    m_unwatched.insert(folder, limit);
    if (!m_retryTimer) {
        m_retryTimer = new QTimer(this);
        m_retryTimer->setSingleShot(true);
        m_retryTimer->setInterval(kWatchRetryMs);
        connect(m_retryTimer, &QTimer::timeout, this, &HBFileCoordinator::retryUnwatchedFolders);
    }
    if (!m_retryTimer->isActive())
        m_retryTimer->start();
    // A folder that is gone says only that its files are: their rows show that. A limit or
    // a folder without permission is something the user can act on, told once, a turn
    // later, so that a burst of refusals (every folder at the start) is told as one.
    const bool tellable = limit || QFileInfo(folder).isDir();
    if (tellable && !m_refusalAnnounced && !m_announcementScheduled) {
        m_announcementScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_announcementScheduled = false;
            if (m_refusalAnnounced || m_unwatched.isEmpty())
                return;
            m_refusalAnnounced = true;
            const bool limited
                = std::any_of(m_unwatched.cbegin(), m_unwatched.cend(), [](bool l) { return l; });
            qCWarning(lcStore,
                "Can't watch %d folders of the items' files%s; their moves are looked for when "
                "the files are next used",
                int(m_unwatched.size()),
                limited ? " (the system's limit on inotify watches is reached)" : "");
            Q_EMIT foldersNotWatched(int(m_unwatched.size()), limited);
        });
    }
}

void HBFileCoordinator::retryUnwatchedFolders()
{
    if (!m_watcher || m_unwatched.isEmpty())
        return;
    // Each folder is watched once for every record it holds, as watchFolderOf() would have.
    QHash<QString, int> users;
    for (auto entry = m_registered.cbegin(); entry != m_registered.cend(); ++entry) {
        const QString folder = folderOf(entry.value());
        if (m_unwatched.contains(folder))
            ++users[folder];
    }
    QSet<QString> watchedAgain;
    for (auto folder = m_unwatched.begin(); folder != m_unwatched.end();) {
        const int count = users.value(folder.key());
        if (count == 0) {
            folder = m_unwatched.erase(folder);
            continue;
        }
        if (!m_watcher->addFolder(folder.key())) {
            folder.value() = m_watcher->lastRefusal() == HBFileMoveWatcher::Refusal::Limit;
            // Still at the limit: the others wait for the next try.
            if (folder.value())
                break;
            ++folder;
            continue;
        }
        for (int more = 1; more < count; ++more)
            m_watcher->addFolder(folder.key());
        watchedAgain.insert(folder.key());
        folder = m_unwatched.erase(folder);
    }
    if (!watchedAgain.isEmpty()) {
        qCInfo(lcStore, "Watching %d more folders of the items' files", int(watchedAgain.size()));
        // Whatever moved while nobody watched is looked at now.
        for (auto entry = m_registered.cbegin(); entry != m_registered.cend(); ++entry) {
            if (watchedAgain.contains(folderOf(entry.value())))
                m_toRecheck.append(entry.key());
        }
        if (!m_recheckScheduled && !m_toRecheck.isEmpty()) {
            m_recheckScheduled = true;
            QTimer::singleShot(0, this, &HBFileCoordinator::recheckSome);
        }
    }
    if (!m_unwatched.isEmpty() && m_retryTimer)
        m_retryTimer->start();
}

void HBFileCoordinator::unwatchFolderOf(const QString &path)
{
    if (m_watcher)
        m_watcher->removeFolder(folderOf(path));
}

void HBFileCoordinator::start()
{
    if (m_watcher)
        return;
    m_watcher = new HBFileMoveWatcher(this);
    connect(m_watcher, &HBFileMoveWatcher::fileMoved, this, &HBFileCoordinator::fileMoved);
    connect(m_watcher, &HBFileMoveWatcher::fileRemoved, this, &HBFileCoordinator::fileRemoved);
    connect(m_watcher, &HBFileMoveWatcher::fileAppeared, this, &HBFileCoordinator::fileAppeared);
    connect(m_watcher, &HBFileMoveWatcher::folderGone, this, &HBFileCoordinator::folderGone);
    connect(m_watcher, &HBFileMoveWatcher::eventsLost, this, &HBFileCoordinator::recheckAll);

    // Records already in memory registered before there was a watch; the others watch
    // their folders as they are read and register.
    for (auto entry = m_registered.cbegin(); entry != m_registered.cend(); ++entry)
        watchFolderOf(entry.value());
    if (HBObjectStore::shared()->isOpen()) {
        QString error;
        HBObjectStore::shared()->defaultContext()->executeFetchRequest(
            PasteboardFile::fetchRequest(), &error);
        if (!error.isEmpty())
            qCWarning(lcStore, "[DEBUG] Can't read the file records to follow their files: %s",
                qUtf8Printable(error));
    }
    recheckAll();
}

void HBFileCoordinator::stop()
{
    delete m_watcher;
    m_watcher = nullptr;
    m_unwatched.clear();
    if (m_retryTimer)
        m_retryTimer->stop();
}

int HBFileCoordinator::watchedFolderCount() const
{
    return m_watcher ? m_watcher->watchCount() : 0;
}

bool HBFileCoordinator::itemHasMissingFile(const PasteboardItem *item) const
{
    if (m_missing.isEmpty() || !item)
        return false;
    for (const PasteboardFile *file : m_missing) {
        if (file->item() == item)
            return true;
    }
    return false;
}

void HBFileCoordinator::setFileMissing(PasteboardFile *file, bool missing)
{
    if (!m_registered.contains(file))
        return;
    const qsizetype before = m_missing.size();
    if (missing)
        m_missing.insert(file);
    else
        m_missing.remove(file);
    if (m_missing.size() != before) {
        if (PasteboardItem *item = file->item())
            Q_EMIT itemFilesChanged(item);
    }
}

bool HBFileCoordinator::isFileMissing(const PasteboardFile *file) const
{
    return m_missing.contains(const_cast<PasteboardFile *>(file));
}

void HBFileCoordinator::announceMove(PasteboardFile *file)
{
    if (PasteboardItem *item = file ? file->item() : nullptr)
        Q_EMIT itemFilesChanged(item);
}

void HBFileCoordinator::fileMoved(const QString &from, const QString &to)
{
    const QList<PasteboardFile *> moved = m_byPath.value(from);
    for (PasteboardFile *file : moved)
        file->presentedItemDidMoveToURL(QUrl::fromLocalFile(to));
    // A file moved onto a followed path (an editor's save renames its new copy over the
    // old one) is there again for the records that name it.
    fileAppeared(to);
}

void HBFileCoordinator::fileRemoved(const QString &path)
{
    const QList<PasteboardFile *> gone = m_byPath.value(path);
    for (PasteboardFile *file : gone)
        setFileMissing(file, true);
}

void HBFileCoordinator::fileAppeared(const QString &path)
{
    const QList<PasteboardFile *> back = m_byPath.value(path);
    for (PasteboardFile *file : back)
        setFileMissing(file, false);
}

void HBFileCoordinator::folderGone(const QString &folder)
{
    QList<PasteboardFile *> inside;
    for (auto entry = m_registered.cbegin(); entry != m_registered.cend(); ++entry) {
        if (folderOf(entry.value()) == folder)
            inside.append(entry.key());
    }
    for (PasteboardFile *file : std::as_const(inside))
        recheck(file);
}

void HBFileCoordinator::recheckAll()
{
    const QList<PasteboardFile *> files = m_registered.keys();
    m_toRecheck.reserve(m_toRecheck.size() + files.size());
    for (PasteboardFile *file : files)
        m_toRecheck.append(file);
    if (!m_recheckScheduled && !m_toRecheck.isEmpty()) {
        m_recheckScheduled = true;
        QTimer::singleShot(0, this, &HBFileCoordinator::recheckSome);
    }
}

void HBFileCoordinator::recheckSome()
{
    m_recheckScheduled = false;
    // A few milliseconds per turn: thousands of files are looked at without a frame of the
    // shelf waiting for them.
    constexpr qint64 sliceMs = 8;
    QElapsedTimer slice;
    slice.start();
    while (!m_toRecheck.isEmpty() && slice.elapsed() < sliceMs) {
        const QPointer<PasteboardFile> file = m_toRecheck.takeLast();
        // A recheck may save, and a save may let records go: only those still here.
        if (file && m_registered.contains(file.data()))
            recheck(file.data());
    }
    if (!m_toRecheck.isEmpty()) {
        m_recheckScheduled = true;
        QTimer::singleShot(0, this, &HBFileCoordinator::recheckSome);
    }
}

void HBFileCoordinator::recheck(PasteboardFile *file)
{
    if (QFileInfo::exists(file->path())) {
        setFileMissing(file, false);
        return;
    }
    // Moved while nobody watched: the bookmark may find it, at a path it knows or else in
    // the folders, which are listed on another thread. Not found, it is marked missing.
    if (file->bookmarkData().isEmpty()) {
        file->resolveFile();
        return;
    }
    const FileBookmark::Resolution quick
        = FileBookmark::resolve(file->bookmarkData(), file->path(), FileBookmark::Search::PathsOnly);
    if (!quick.path.isEmpty())
        file->applyResolution(quick.path, quick.stale, quick.error);
    else
        searchForFile(file);
}

void HBFileCoordinator::searchForFile(PasteboardFile *file)
{
    if (!file || !m_registered.contains(file) || m_searching.contains(file))
        return;
    const quint64 serial = ++m_lastSearch;
    m_searching.insert(file, serial);
    const QByteArray bookmark = file->bookmarkData();
    const QString path = file->path();
    QPointer<PasteboardFile> guard(file);
    QThreadPool::globalInstance()->start([this, serial, guard, bookmark, path]() mutable {
        const FileBookmark::Resolution found = FileBookmark::resolve(bookmark, path);
        QMetaObject::invokeMethod(
            this,
            [this, serial, guard = std::move(guard), path, found] {
                searchAnswer(serial, guard, path, found.path, found.stale, found.error);
            },
            Qt::QueuedConnection);
    });
    if (PasteboardItem *item = file->item())
        Q_EMIT itemFilesChanged(item);
}

void HBFileCoordinator::searchAnswer(quint64 serial, const QPointer<PasteboardFile> &file,
    const QString &searchedPath, const QString &foundPath, bool stale, const QString &error)
{
    PasteboardFile *record = file.data();
    HBFileResolution answer{{}, QStringLiteral("The item's file is no longer followed.")};
    if (record && m_registered.contains(record)) {
        if (m_searching.value(record) == serial && record->path() == searchedPath) {
            m_searching.remove(record);
            answer = record->applyResolution(foundPath, stale, error);
        } else {
            // A move seen meanwhile renewed the registration: where the watcher saw the file
            // go says more than the search.
            answer = QFileInfo::exists(record->path())
                ? HBFileResolution{record->path(), {}}
                : HBFileResolution{
                    {}, QStringLiteral("The file \"%1\" no longer exists.").arg(record->path())};
        }
        if (PasteboardItem *item = record->item())
            Q_EMIT itemFilesChanged(item);
    }
    if (m_awaited.contains(serial))
        m_answers.insert(serial, answer);
    Q_EMIT searchAnswered(serial);
}

HBFileResolution HBFileCoordinator::waitForSearch(PasteboardFile *file)
{
    searchForFile(file);
    const quint64 serial = m_searching.value(file);
    if (!serial)
        return {{}, QStringLiteral("The item's file is no longer followed.")};
    m_awaited.insert(serial);
    QEventLoop loop;
    const QMetaObject::Connection answered
        = connect(this, &HBFileCoordinator::searchAnswered, &loop, [&loop, serial](quint64 done) {
              if (done == serial)
                  loop.quit();
          });
    // Input waits: a click meanwhile could act on the very rows being read.
    if (!m_answers.contains(serial))
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(answered);
    m_awaited.remove(serial);
    return m_answers.take(serial);
}

bool HBFileCoordinator::isBeingSearched(const PasteboardFile *file) const
{
    return m_searching.contains(const_cast<PasteboardFile *>(file));
}

bool HBFileCoordinator::itemIsBeingSearched(const PasteboardItem *item) const
{
    if (m_searching.isEmpty() || !item)
        return false;
    for (auto entry = m_searching.cbegin(); entry != m_searching.cend(); ++entry) {
        if (entry.key()->item() == item)
            return true;
    }
    return false;
}
