// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBObjectStore.h"

#include "HBObjectContext.h"
#include "HBPaths.h"
#include "HBRegularFile.h"
#include "HBSqliteConnection.h"
#include "HBStoreFileStamp.h"
#include "HBStoreSchema.h"
#include "HBStoredPath.h"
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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <mutex>

namespace {

/// How long a worker's connection waits for another writer.
constexpr int kWorkerBusyTimeoutMs = 5000;
/// How long the main thread's connection waits for another writer: less than a frame, so
/// that a store another process holds locked fails a save rather than freezing the shelf.
constexpr int kMainThreadBusyTimeoutMs = 12;
/// How long opening the store waits for the check begun at launch before it opens the file
/// without writing and lets the check end on its own.
constexpr std::chrono::milliseconds kEarlyCheckWait{20};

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

// The store and the files SQLite keeps beside it hold the user's items: they are their
// owner's alone whatever the umask. SQLite gives its log and shared-memory files the mode of
// the store file, so the store is made so before SQLite first opens it; files made with
// another mode (by an older version, under a lax umask) are mended.
void keepOwnerOnly(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QByteArray file = QFile::encodeName(path + QLatin1StringView(suffix));
        struct stat info = {};
        if (::stat(file.constData(), &info) == 0 && S_ISREG(info.st_mode)
            && (info.st_mode & 07777) != (S_IRUSR | S_IWUSR))
            ::chmod(file.constData(), S_IRUSR | S_IWUSR);
    }
}

// Creates the missing store file, empty (a new database to SQLite) and owner-only.
void createOwnerOnly(const QString &path)
{
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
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

// The check begun early for `path`, taken once; invalid when none was begun for it (a check
// of another file is dropped).
std::future<EarlyVerdict> takeEarlyCheck(const QString &path)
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
        return {};
    return future;
}

// The time of an early check that found the file at `path`, as it is now, sound.
std::optional<qint64> soundCheckTime(const EarlyVerdict &verdict, const QString &path)
{
    if (!verdict.sound || !(verdict.stamp == HBStoreFileStamp::of(path)))
        return std::nullopt;
    return verdict.checkedAt;
}

bool isPrimary(int code, int primary)
{
    return (code & 0xff) == primary;
}

// Whether the connection's file already keeps its changes in a write-ahead log, so that
// switching it to one writes nothing.
bool usesWriteAheadLog(HBSqliteConnection &connection)
{
    sqlite3_stmt *statement = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(connection.handle(), "PRAGMA journal_mode", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        wal = qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)), "wal") == 0;
    sqlite3_finalize(statement);
    return wal;
}

} // namespace

void HBObjectStore::beginIntegrityCheck(const QString &path)
{
    const QString file = path.isEmpty() ? HBPaths::storeFile() : QDir::cleanPath(path);
    // A check begun before and not taken ends before this returns (its future waits when it
    // goes), after the lock is released.
    std::future<EarlyVerdict> earlier;
    PendingCheck &pending = pendingCheck();
    // Mended before the check reads the file: a change of mode during the check would
    // make it read a file that changed.
    keepOwnerOnly(file);
    std::lock_guard lock(pending.mutex);
    earlier = std::move(pending.verdict);
    pending.path = file;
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
    m_dataFolder = QFileInfo(m_path).absolutePath();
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
    // A quick check begun early (beginIntegrityCheck()) of this very file stands for the one
    // below when it found the file as it still is sound. It is taken before this connection
    // opens, as opening makes the write-ahead log beside the file.
    std::future<EarlyVerdict> early = takeEarlyCheck(m_path);
    std::optional<qint64> checkedAt;
    // A check about to end is waited for (a small store, or one begun just now); only a
    // long one, of a large store, is left to end while the shelf shows.
    if (early.valid() && early.wait_for(kEarlyCheckWait) == std::future_status::ready)
        checkedAt = soundCheckTime(std::exchange(early, {}).get(), m_path);
    // SQLite would wait for ever to read a FIFO (or a device) in the place of the file or of
    // a journal beside it: nothing but regular files is opened.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = m_path + QLatin1StringView(suffix);
        if (HBRegularFile::kindOf(file) == HBRegularFile::Kind::Other) {
            *error = QStringLiteral("“%1” is not a regular file").arg(QDir::toNativeSeparators(file));
            return false;
        }
    }
    // Nothing below writes to the file before its check has passed: opening, reading the
    // version and the quick check only read, so a file that is refused stays byte for byte
    // as it was.
    // A store that vanished while its items' files are still there is a loss to report,
    // not a first launch: it stays missing until the user acts, rather than coming back
    // empty, and a new store would count every one of those files as unreferenced.
    if (HBRegularFile::kindOf(m_path) == HBRegularFile::Kind::Missing && holdsFiles(storageFolder())) {
        *filesWithoutStore = true;
        *error = QStringLiteral("the store is missing while its files remain");
        return false;
    }
    keepOwnerOnly(m_path);
    createOwnerOnly(m_path);
    std::shared_ptr<HBSqliteConnection> connection
        = HBSqliteConnection::open(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!connection || !configure(*connection, error))
        return false;
    const int version = HBStoreSchema::readVersion(*connection, error);
    if (version < 0)
        return false;
    if (version == 0 && holdsFiles(storageFolder())) {
        // So is one emptied.
        *filesWithoutStore = true;
        *error = QStringLiteral("the store is missing or empty while its files remain");
        return false;
    }
    // The early check still reads a large file: when opening needs no write (no migration,
    // the log already in use), the shelf need not wait for it; every write does instead.
    const bool checkLater = version > 0 && !checkedAt && early.valid()
        && version == HBStoreSchema::currentVersion && usesWriteAheadLog(*connection);
    if (version > 0 && !checkedAt && !checkLater) {
        if (early.valid())
            checkedAt = soundCheckTime(early.get(), m_path);
        if (!checkedAt) {
            const qint64 startedAt = secondsNow();
            QString damage;
            if (!HBStoreSchema::checkIntegrity(*connection, &damage)) {
                *error = QStringLiteral("it is damaged (%1)").arg(damage);
                return false;
            }
            checkedAt = startedAt;
        }
    }
    if (!HBStoreSchema::migrate(*connection, error, [this](double done) { Q_EMIT upgradeProgress(done); }))
        return false;
    // Written files are named by their place in the data folder, wherever it is now. A
    // store that can't be written just now (locked) is used as it is, and relocated at the
    // next start: the clean-up keeps what it can't vouch for meanwhile.
    if (QString relocationError; !HBStoredPath::relocate(*connection, m_dataFolder, &relocationError))
        qCWarning(lcStore, "[DEBUG] The records of written files could not be relocated: %s",
            qPrintable(relocationError));
    // WAL is recorded in the file, so the other connections find it on their own.
    connection->exec("PRAGMA journal_mode = WAL");
    sqlite3_busy_timeout(connection->handle(), kMainThreadBusyTimeoutMs);
    makeDefaultContext(std::move(connection));
    if (checkLater) {
        {
            std::lock_guard verdictLock(m_verdictMutex);
            m_verdict = Verdict::Checking;
        }
        m_verdictWaiter = std::thread([this, early = std::move(early), path = m_path]() mutable {
            const EarlyVerdict verdict = early.get();
            if (soundCheckTime(verdict, path)) {
                settleVerdict(true, QString());
                return;
            }
            // The early check could not tell (it read the file as it changed, or could not
            // run): checked again on a connection of its own. Nothing writes meanwhile.
            QString failure;
            std::unique_ptr<HBSqliteConnection> own
                = HBSqliteConnection::open(path, SQLITE_OPEN_READONLY, &failure);
            const bool sound = own && HBStoreSchema::checkIntegrity(*own, &failure);
            settleVerdict(sound, failure);
        });
    }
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

void HBObjectStore::joinVerdictWaiter()
{
    if (m_verdictWaiter.joinable())
        m_verdictWaiter.join();
}

void HBObjectStore::settleVerdict(bool sound, const QString &damage)
{
    if (sound) {
        {
            std::lock_guard lock(m_verdictMutex);
            if (m_verdict == Verdict::Checking)
                m_verdict = Verdict::Sound;
        }
        m_verdictChanged.notify_all();
        return;
    }
    noteFailure(SQLITE_CORRUPT, damage.isEmpty() ? QStringLiteral("the check could not read it") : damage);
}

void HBObjectStore::noteFailure(int sqliteCode, const QString &what)
{
    if (!isPrimary(sqliteCode, SQLITE_CORRUPT) && !isPrimary(sqliteCode, SQLITE_NOTADB))
        return;
    QString message;
    {
        std::lock_guard lock(m_verdictMutex);
        if (m_verdict == Verdict::Damaged)
            return;
        m_verdict = Verdict::Damaged;
        m_damage = what;
    }
    m_verdictChanged.notify_all();
    // No store lock is taken here: a connection's lock may be held.
    qCWarning(lcStore, "[DEBUG] The item store is damaged (%s); nothing is written to it any more",
        qPrintable(what));
    // Told once, on the store's own thread.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT damaged(notKeptMessage()); }, Qt::QueuedConnection);
}

HBObjectStore::Verdict HBObjectStore::verdict() const
{
    std::lock_guard lock(m_verdictMutex);
    return m_verdict;
}

HBObjectStore::Verdict HBObjectStore::waitForVerdict(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_verdictMutex);
    m_verdictChanged.wait_for(lock, timeout, [this] { return m_verdict != Verdict::Checking; });
    return m_verdict;
}

bool HBObjectStore::keepsItems() const
{
    return !openError() && verdict() != Verdict::Damaged;
}

QString HBObjectStore::notKeptMessage() const
{
    if (openError())
        return tr("Nothing is kept while the item store “%1” cannot be used: Kelvora left it untouched "
                  "and runs on an empty shelf that ends with it.")
            .arg(QDir::toNativeSeparators(path()));
    QString damage;
    {
        std::lock_guard lock(m_verdictMutex);
        if (m_verdict != Verdict::Damaged)
            return QString();
        damage = m_damage;
    }
    return tr("The item store “%1” is damaged (%2). Kelvora no longer writes to it, and nothing added "
              "from now on is kept; the files of your items are left as they are. Restore the store "
              "from a backup.")
        .arg(QDir::toNativeSeparators(path()), damage);
}

void HBObjectStore::close()
{
    // The check still running for the file ends first; it takes no lock that close() holds.
    joinVerdictWaiter();
    {
        std::lock_guard verdictLock(m_verdictMutex);
        m_verdict = Verdict::Sound;
        m_damage.clear();
    }
    QMutexLocker lock(&m_mutex);
    m_defaultContext.reset();
    m_queryConnection.reset();
    m_memoryConnection.reset();
    m_open = false;
    m_inMemory = false;
    m_openErrorMessage.clear();
}

bool HBObjectStore::seal()
{
    // A file not known to be sound is never written, not even by a checkpoint.
    if (verdict() != Verdict::Sound)
        return false;
    std::shared_ptr<HBSqliteConnection> connection;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_open || m_inMemory || !m_defaultContext)
            return false;
        connection = m_defaultContext->m_connection;
    }
    // Every change into the file itself and the log emptied, so that the file alone is the
    // store; a connection still reading leaves the log as it is.
    QMutexLocker use(&connection->mutex());
    int logFrames = -1;
    int copiedFrames = -1;
    const int rc = sqlite3_wal_checkpoint_v2(
        connection->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copiedFrames);
    if (rc != SQLITE_OK) {
        qCInfo(
            lcStore, "The item store's log could not be emptied (%s)", sqlite3_errmsg(connection->handle()));
        noteFailure(sqlite3_extended_errcode(connection->handle()), connection->errorMessage());
        return false;
    }
    return true;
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

QString HBObjectStore::dataFolder() const
{
    QMutexLocker lock(&m_mutex);
    return m_dataFolder;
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

std::shared_ptr<HBSqliteConnection> HBObjectStore::soundQueryConnection(QString *dataFolder)
{
    // A file not yet checked, or damaged, may answer "none" for a path it names. Off the
    // main thread the check is waited for.
    using namespace std::chrono_literals;
    const bool mainThread
        = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (waitForVerdict(mainThread ? 0ms : 120000ms) != Verdict::Sound)
        return nullptr;
    QMutexLocker lock(&m_mutex);
    // An empty store in memory stands for a file that could not be read: it vouches for
    // nothing on disk.
    if (!m_open || m_inMemory)
        return nullptr;
    *dataFolder = m_dataFolder;
    if (!m_queryConnection) {
        QString error;
        m_queryConnection = openConnection(&error);
    }
    return m_queryConnection;
}

std::optional<QList<qint64>> HBObjectStore::fileIDsWithPath(const QString &path)
{
    QString dataFolder;
    const std::shared_ptr<HBSqliteConnection> connection = soundQueryConnection(&dataFolder);
    if (!connection)
        return std::nullopt;
    const QString stored = HBStoredPath::toStored(path, dataFolder);
    QMutexLocker lock(&connection->mutex());
    sqlite3_stmt *statement
        = connection->statement(QStringLiteral("SELECT id FROM PasteboardFile WHERE path = ?"));
    if (!statement)
        return std::nullopt;
    HBStatementReset reset(statement);
    const QByteArray utf8 = stored.toUtf8();
    sqlite3_bind_text64(
        statement, 1, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    QList<qint64> ids;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        ids.append(sqlite3_column_int64(statement, 0));
    // A read that stops on an error (a damaged page, a busy store) found nothing for sure.
    if (rc != SQLITE_DONE) {
        noteFailure(sqlite3_extended_errcode(connection->handle()), connection->errorMessage());
        return std::nullopt;
    }
    return ids;
}

std::optional<QSet<QString>> HBObjectStore::referencedFilePaths()
{
    // The clean-up asks from its own thread, where the check is waited for.
    QString dataFolder;
    const std::shared_ptr<HBSqliteConnection> connection = soundQueryConnection(&dataFolder);
    if (!connection)
        return std::nullopt;
    QMutexLocker lock(&connection->mutex());
    // NOT INDEXED: every row of the table itself, whatever the index on paths says.
    sqlite3_stmt *statement
        = connection->statement(QStringLiteral("SELECT path FROM PasteboardFile NOT INDEXED"));
    if (!statement)
        return std::nullopt;
    HBStatementReset reset(statement);
    QSet<QString> paths;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (sqlite3_column_type(statement, 0) == SQLITE_NULL)
            continue;
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        paths.insert(HBStoredPath::toAbsolute(
            QString::fromUtf8(text, sqlite3_column_bytes(statement, 0)), dataFolder));
    }
    if (rc != SQLITE_DONE) {
        qCWarning(lcStore, "[DEBUG] Could not read the paths of the file records: %s",
            sqlite3_errmsg(connection->handle()));
        noteFailure(sqlite3_extended_errcode(connection->handle()), connection->errorMessage());
        return std::nullopt;
    }
    return paths;
}
