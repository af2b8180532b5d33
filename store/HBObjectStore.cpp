// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBObjectStore.h"

#include "HBObjectContext.h"
#include "HBPaths.h"
#include "HBSqliteConnection.h"
#include "HBStoreSchema.h"
#include "HBStoreSeal.h"
#include "StoreLogging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <future>
#include <mutex>

namespace {

/// How long a worker's connection waits for another writer.
constexpr int kWorkerBusyTimeoutMs = 5000;
/// How long the main thread's connection waits for another writer: less than a frame, so
/// that a store another process holds locked fails a save rather than freezing the shelf.
constexpr int kMainThreadBusyTimeoutMs = 12;

// Connection settings that SQLite does not keep in the file.
bool configure(HBSqliteConnection &connection, QString *error)
{
    // WAL lets readers on other connections go on while one writes; writers wait their turn.
    sqlite3_busy_timeout(connection.handle(), kWorkerBusyTimeoutMs);
    // synchronous=NORMAL in WAL mode: a commit survives a crash of the program, and a power
    // failure can lose only the last commits, never the file's consistency.
    // A page cache of 512 KiB rather than SQLite's 2 MiB: the shelf reads its list once at
    // start and then only small rows, and every page read stays in memory for as long as
    // the connection lives, which is the program's life.
    return connection.exec(
        "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -512", error);
}

// Whether a folder holds a file (or link) outside hidden entries, at any depth.
bool holdsFiles(const QString &folder)
{
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QStringList parts = it.next().mid(folder.size() + 1).split(u'/', Qt::SkipEmptyParts);
        if (std::none_of(
                parts.cbegin(), parts.cend(), [](const QString &part) { return part.startsWith(u'.'); }))
            return true;
    }
    return false;
}

// The verdict of a quick check run before setup(): sound, and the state of the file it read.
struct EarlyVerdict
{
    bool sound = false;
    HBStoreFileStamp stamp;
    /// When every page was last checked, in seconds since the epoch.
    qint64 checkedAt = 0;
};

qint64 secondsNow()
{
    return QDateTime::currentSecsSinceEpoch();
}

EarlyVerdict runEarlyCheck(const QString &path)
{
    EarlyVerdict verdict;
    const qint64 startedAt = secondsNow();
    const HBStoreFileStamp before = HBStoreFileStamp::of(path);
    if (!before.valid || before.pendingJournal)
        return verdict;
    // immutable: no locks, no shared-memory or journal files made beside it; sound only
    // because the stamps show that nothing wrote to the file meanwhile and no journal holds
    // changes the file lacks.
    const QString uri
        = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro&immutable=1");
    QString error;
    {
        std::unique_ptr<HBSqliteConnection> connection
            = HBSqliteConnection::open(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, &error);
        if (!connection)
            return verdict;
        QString damage;
        verdict.sound = HBStoreSchema::readVersion(*connection, &error) > 0
            && HBStoreSchema::checkIntegrity(*connection, &damage);
    }
    const HBStoreFileStamp after = HBStoreFileStamp::of(path);
    if (!(before == after))
        verdict.sound = false;
    verdict.stamp = after;
    verdict.checkedAt = startedAt;
    return verdict;
}

struct PendingCheck
{
    std::mutex mutex;
    QString path;
    std::future<EarlyVerdict> verdict;
};

PendingCheck &pendingCheck()
{
    static PendingCheck pending;
    return pending;
}

// Waits for an early check of `path` and, when it found the file as it is now sound, gives
// the time of that check. The check is used once; a check of another file is dropped. When
// none was begun for `path`, the seal of the last clean exit stands in for it.
std::optional<qint64> takeSoundEarlyVerdict(const QString &path)
{
    PendingCheck &pending = pendingCheck();
    std::future<EarlyVerdict> future;
    QString checkedPath;
    {
        std::lock_guard lock(pending.mutex);
        future = std::move(pending.verdict);
        checkedPath = std::exchange(pending.path, QString());
    }
    if (!future.valid() || checkedPath != path)
        return HBStoreSeal::intactCheck(path, secondsNow());
    const EarlyVerdict verdict = future.get();
    if (!verdict.sound || !(verdict.stamp == HBStoreFileStamp::of(path)))
        return std::nullopt;
    return verdict.checkedAt;
}

} // namespace

void HBObjectStore::beginIntegrityCheck(const QString &path)
{
    const QString file = path.isEmpty() ? HBPaths::storeFile() : QDir::cleanPath(path);
    // A check begun before and not taken ends before this returns (its future waits when it
    // goes), after the lock is released.
    std::future<EarlyVerdict> earlier;
    PendingCheck &pending = pendingCheck();
    std::lock_guard lock(pending.mutex);
    earlier = std::move(pending.verdict);
    pending.path = file;
    // A file exactly as Kelvora sealed it at its last clean exit needs no reading at all.
    if (const std::optional<qint64> checkedAt = HBStoreSeal::intactCheck(file, secondsNow())) {
        std::promise<EarlyVerdict> sealed;
        sealed.set_value({true, HBStoreFileStamp::of(file), *checkedAt});
        pending.verdict = sealed.get_future();
        return;
    }
    pending.verdict = std::async(std::launch::async, runEarlyCheck, file);
}

HBObjectStore::HBObjectStore(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<HBChangeSet>();
}

HBObjectStore::~HBObjectStore()
{
    close();
}

HBObjectStore *HBObjectStore::shared()
{
    static HBObjectStore *const store = [] {
        auto *instance = new HBObjectStore;
        if (QCoreApplication *app = QCoreApplication::instance())
            instance->moveToThread(app->thread());
        return instance;
    }();
    return store;
}

bool HBObjectStore::setup(const QString &path)
{
    close();
    QMutexLocker lock(&m_mutex);
    m_path = path.isEmpty() ? HBPaths::storeFile() : QDir::cleanPath(path);
    m_open = true;
    QString error;
    bool filesWithoutStore = false;
    if (openFile(&error, &filesWithoutStore))
        return true;
    if (filesWithoutStore) {
        m_openErrorMessage
            = tr("The item store “%1” is missing or empty, but “%2” holds the files of earlier items. "
                 "Kelvora has left both untouched and starts with an empty shelf; items added now are "
                 "not kept. Restore the store from a backup, or move the folder away to start afresh.")
                  .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(storageFolder()));
    } else {
        m_openErrorMessage = tr("The item store “%1” could not be opened: %2. Kelvora has left the file "
                                "untouched and starts with an empty shelf; items added now are not kept.")
                                 .arg(QDir::toNativeSeparators(m_path), error);
    }
    qCWarning(lcStore, "[DEBUG] Could not open the item store %s (%s); running on an empty store in memory",
        qPrintable(m_path), qPrintable(error));
    openInMemory();
    return false;
}

QString HBObjectStore::storageFolder() const
{
    return QFileInfo(m_path).absolutePath() + u'/' + QFileInfo(HBPaths::storageDirectory()).fileName();
}

bool HBObjectStore::openFile(QString *error, bool *filesWithoutStore)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // A quick check begun early (beginIntegrityCheck()) of this very file, unchanged since,
    // stands for the one below, and so does the seal of the last clean exit. Both are taken
    // before this connection opens, as opening makes the write-ahead log beside the file.
    std::optional<qint64> checkedAt = takeSoundEarlyVerdict(m_path);
    // Nothing below writes to the file before migrate() has accepted it: opening, reading
    // the version and the quick check only read, so a file that is refused stays byte for
    // byte as it was.
    std::shared_ptr<HBSqliteConnection> connection
        = HBSqliteConnection::open(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!connection || !configure(*connection, error))
        return false;
    const int version = HBStoreSchema::readVersion(*connection, error);
    if (version < 0)
        return false;
    if (version == 0 && holdsFiles(storageFolder())) {
        // A store that vanished or was emptied while its items' files are still there is
        // a loss to report, not a first launch: a new store would count every one of those
        // files as unreferenced.
        *filesWithoutStore = true;
        *error = QStringLiteral("the store is missing or empty while its files remain");
        return false;
    }
    if (version > 0 && !checkedAt) {
        const qint64 startedAt = secondsNow();
        QString damage;
        if (!HBStoreSchema::checkIntegrity(*connection, &damage)) {
            *error = QStringLiteral("it is damaged (%1)").arg(damage);
            return false;
        }
        checkedAt = startedAt;
    }
    if (!HBStoreSchema::migrate(*connection, error, [this](double done) { Q_EMIT upgradeProgress(done); }))
        return false;
    // WAL is recorded in the file, so the other connections find it on their own.
    connection->exec("PRAGMA journal_mode = WAL");
    sqlite3_busy_timeout(connection->handle(), kMainThreadBusyTimeoutMs);
    // A new file has nothing to check yet.
    m_checkedAt = checkedAt.value_or(secondsNow());
    makeDefaultContext(std::move(connection));
    return true;
}

void HBObjectStore::openInMemory()
{
    m_inMemory = true;
    QString error;
    m_memoryConnection = HBSqliteConnection::open(
        QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error);
    if (!m_memoryConnection || !configure(*m_memoryConnection, &error)
        || !HBStoreSchema::migrate(*m_memoryConnection, &error))
        qFatal("SQLite cannot create a database in memory: %s", qPrintable(error));
    makeDefaultContext(m_memoryConnection);
}

void HBObjectStore::makeDefaultContext(std::shared_ptr<HBSqliteConnection> connection)
{
    m_defaultContext.reset(new HBObjectContext(this, std::move(connection), true));
    if (QCoreApplication *app = QCoreApplication::instance())
        m_defaultContext->moveToThread(app->thread());
    HBObjectContext *context = m_defaultContext.get();
    // Queued when another thread saved: merges run on the main thread in commit order.
    connect(this, &HBObjectStore::contextDidSave, context,
        [context](const HBChangeSet &changes, quintptr source) {
            if (source != quintptr(context))
                context->mergeChanges(changes);
        });
}

void HBObjectStore::close()
{
    QMutexLocker lock(&m_mutex);
    m_defaultContext.reset();
    m_queryConnection.reset();
    m_memoryConnection.reset();
    m_open = false;
    m_inMemory = false;
    m_openErrorMessage.clear();
    m_checkedAt = 0;
}

bool HBObjectStore::seal()
{
    std::shared_ptr<HBSqliteConnection> connection;
    QString path;
    qint64 checkedAt = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_open || m_inMemory || !m_defaultContext)
            return false;
        connection = m_defaultContext->m_connection;
        path = m_path;
        checkedAt = m_checkedAt;
    }
    {
        // Every change into the file itself and the log emptied, so that the file alone is
        // the store; a connection still reading leaves the log as it is, and no seal.
        QMutexLocker use(&connection->mutex());
        int logFrames = -1;
        int copiedFrames = -1;
        const int rc = sqlite3_wal_checkpoint_v2(
            connection->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copiedFrames);
        if (rc != SQLITE_OK) {
            qCInfo(lcStore, "The item store is not sealed: its log could not be emptied (%s)",
                sqlite3_errmsg(connection->handle()));
            return false;
        }
    }
    return HBStoreSeal::seal(path, checkedAt);
}

bool HBObjectStore::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_open;
}

QString HBObjectStore::path() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

bool HBObjectStore::openError() const
{
    QMutexLocker lock(&m_mutex);
    return m_inMemory;
}

QString HBObjectStore::openErrorMessage() const
{
    QMutexLocker lock(&m_mutex);
    return m_openErrorMessage;
}

void HBObjectStore::releaseCachedMemory()
{
    std::shared_ptr<HBSqliteConnection> connections[2];
    {
        // Not held while a connection's own lock is taken, as everywhere else.
        QMutexLocker lock(&m_mutex);
        connections[0] = m_queryConnection;
        if (m_defaultContext)
            connections[1] = m_defaultContext->m_connection;
    }
    for (const std::shared_ptr<HBSqliteConnection> &connection : connections) {
        if (!connection)
            continue;
        QMutexLocker use(&connection->mutex());
        sqlite3_db_release_memory(connection->handle());
    }
}

HBObjectContext *HBObjectStore::defaultContext()
{
    if (!isOpen())
        setup();
    return m_defaultContext.get();
}

std::shared_ptr<HBSqliteConnection> HBObjectStore::openConnection(QString *error) const
{
    if (m_inMemory)
        return m_memoryConnection;
    std::shared_ptr<HBSqliteConnection> connection
        = HBSqliteConnection::open(m_path, SQLITE_OPEN_READWRITE, error);
    if (connection && !configure(*connection, error))
        connection.reset();
    return connection;
}

std::unique_ptr<HBObjectContext> HBObjectStore::newContext()
{
    if (!isOpen())
        setup();
    QString error;
    std::shared_ptr<HBSqliteConnection> connection;
    {
        QMutexLocker lock(&m_mutex);
        connection = openConnection(&error);
    }
    if (!connection) {
        // The file went away under us; the context still works, on an empty database.
        qCWarning(lcStore, "[DEBUG] Could not open a connection to the item store: %s", qPrintable(error));
        connection = HBSqliteConnection::open(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE, &error);
        if (connection)
            HBStoreSchema::migrate(*connection, &error);
    }
    return std::unique_ptr<HBObjectContext>(new HBObjectContext(this, std::move(connection), false));
}

std::optional<QList<qint64>> HBObjectStore::fileIDsWithPath(const QString &path)
{
    std::shared_ptr<HBSqliteConnection> connection;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_open)
            return std::nullopt;
        if (!m_queryConnection) {
            QString error;
            m_queryConnection = openConnection(&error);
        }
        connection = m_queryConnection;
    }
    if (!connection)
        return std::nullopt;
    QMutexLocker lock(&connection->mutex());
    sqlite3_stmt *statement
        = connection->statement(QStringLiteral("SELECT id FROM PasteboardFile WHERE path = ?"));
    if (!statement)
        return std::nullopt;
    HBStatementReset reset(statement);
    const QByteArray utf8 = path.toUtf8();
    sqlite3_bind_text64(
        statement, 1, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    QList<qint64> ids;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        ids.append(sqlite3_column_int64(statement, 0));
    // A read that stops on an error (a damaged page, a busy store) found nothing for sure.
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return ids;
}
