// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBStoreSchema.h"

#include "HBEntity.h"
#include "HBSqliteConnection.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

namespace {

// Version 1. Foreign keys are deferred so that one save can insert an item and the
// representation it names as mainType in either order. Deleting an item deletes its
// representations and files (ON DELETE CASCADE) and its mainType, which need not be one
// of its types (the trigger), so that no record outlives its item. Every column a foreign
// key points from is indexed: deleting a row looks up its referrers.
const char *const kVersion1 = R"sql(
CREATE TABLE IF NOT EXISTS PasteboardItem (
    id INTEGER PRIMARY KEY,
    date INTEGER,
    imagePath TEXT,
    path TEXT,
    title TEXT,
    "order" INTEGER NOT NULL DEFAULT 0,
    mainType INTEGER REFERENCES PasteboardType(id) ON DELETE SET NULL DEFERRABLE INITIALLY DEFERRED
);
CREATE TABLE IF NOT EXISTS PasteboardType (
    id INTEGER PRIMARY KEY,
    data BLOB,
    type TEXT,
    item INTEGER REFERENCES PasteboardItem(id) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED
);
CREATE TABLE IF NOT EXISTS PasteboardFile (
    id INTEGER PRIMARY KEY,
    bookmarkData BLOB,
    isRemovable INTEGER NOT NULL DEFAULT 1,
    path TEXT,
    isAlias INTEGER NOT NULL DEFAULT 0,
    item INTEGER REFERENCES PasteboardItem(id) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED
);
)sql";

const char *const kIndexesAndTrigger = R"sql(
CREATE INDEX IF NOT EXISTS PasteboardItem_order ON PasteboardItem("order", date DESC);
CREATE INDEX IF NOT EXISTS PasteboardItem_mainType ON PasteboardItem(mainType);
CREATE INDEX IF NOT EXISTS PasteboardType_itemType ON PasteboardType(item, type);
CREATE INDEX IF NOT EXISTS PasteboardFile_item ON PasteboardFile(item);
CREATE INDEX IF NOT EXISTS PasteboardFile_path ON PasteboardFile(path);
CREATE TRIGGER IF NOT EXISTS PasteboardItem_deleteMainType AFTER DELETE ON PasteboardItem
BEGIN
    DELETE FROM PasteboardType WHERE id = OLD.mainType;
END;
)sql";

// Version 2: row ids are never reused (AUTOINCREMENT), so that work queued for a deleted
// row (a file job, a download) can never land on a newer row that got its id. SQLite adds
// AUTOINCREMENT only by rebuilding a table: each is copied with its ids, dropped and
// replaced; the indexes and the trigger go with the old tables and are made again. Runs
// with foreign keys off (see migrate()), or dropping a table would cascade its deletes.
const char *const kVersion2 = R"sql(
CREATE TABLE PasteboardItem_v2 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    date INTEGER,
    imagePath TEXT,
    path TEXT,
    title TEXT,
    "order" INTEGER NOT NULL DEFAULT 0,
    mainType INTEGER REFERENCES PasteboardType(id) ON DELETE SET NULL DEFERRABLE INITIALLY DEFERRED
);
INSERT INTO PasteboardItem_v2 (id, date, imagePath, path, title, "order", mainType)
    SELECT id, date, imagePath, path, title, "order", mainType FROM PasteboardItem;
DROP TABLE PasteboardItem;
ALTER TABLE PasteboardItem_v2 RENAME TO PasteboardItem;
CREATE TABLE PasteboardType_v2 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    data BLOB,
    type TEXT,
    item INTEGER REFERENCES PasteboardItem(id) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED
);
INSERT INTO PasteboardType_v2 (id, data, type, item) SELECT id, data, type, item FROM PasteboardType;
DROP TABLE PasteboardType;
ALTER TABLE PasteboardType_v2 RENAME TO PasteboardType;
CREATE TABLE PasteboardFile_v2 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bookmarkData BLOB,
    isRemovable INTEGER NOT NULL DEFAULT 1,
    path TEXT,
    isAlias INTEGER NOT NULL DEFAULT 0,
    item INTEGER REFERENCES PasteboardItem(id) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED
);
INSERT INTO PasteboardFile_v2 (id, bookmarkData, isRemovable, path, isAlias, item)
    SELECT id, bookmarkData, isRemovable, path, isAlias, item FROM PasteboardFile;
DROP TABLE PasteboardFile;
ALTER TABLE PasteboardFile_v2 RENAME TO PasteboardFile;
)sql";

// Version 3: an item's representations are listed with their types from one index, so
// that reading the types of many items (the first drag out after a launch) never reads the
// rows themselves, where `type` lies after the bytes of `data` and a large picture's
// overflow pages are walked to reach it. The index replaces the one on `item` alone, which
// it covers (a foreign key lookup uses its first column) and which the planner would
// otherwise prefer for its order. Building it reads every row once: on a large store this
// is the one step that takes long, hence the progress reports of migrate().
const char *const kVersion3 = R"sql(
DROP INDEX IF EXISTS PasteboardType_item;
CREATE INDEX IF NOT EXISTS PasteboardType_itemType ON PasteboardType(item, type);
)sql";

// steps[n] takes a file from version n to n + 1. Each step stands alone and is run in
// order, followed by kIndexesAndTrigger, all in one transaction.
const char *const kSteps[] = {kVersion1, kVersion2, kVersion3};
static_assert(std::size(kSteps) == HBStoreSchema::currentVersion);

// A file without a version may still hold same-named tables of another shape; every
// column the store reads must exist, or the file is not ours.
bool tablesMatch(HBSqliteConnection &connection, QString *error)
{
    for (HBEntity entity : {HBEntity::Item, HBEntity::Type, HBEntity::File}) {
        const HBEntityDescription &description = HBEntityDescription::of(entity);
        QString sql = QStringLiteral("SELECT id");
        for (QLatin1StringView column : description.columns)
            sql += QStringLiteral(", \"") + column + u'"';
        sql += QStringLiteral(" FROM ") + description.name + QStringLiteral(" LIMIT 0");
        sqlite3_stmt *statement = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(connection.handle(), utf8.constData(), -1, &statement, nullptr);
        sqlite3_finalize(statement);
        if (rc != SQLITE_OK) {
            *error = connection.errorMessage();
            return false;
        }
    }
    return true;
}

/// Reports an upgrade's progress from SQLite's progress handler: the pages this connection
/// has read since the upgrade began, out of the file's pages (building an index reads every
/// row once, and with it the file).
class ProgressReporter
{
public:
    ProgressReporter(HBSqliteConnection &connection, const HBStoreSchema::UpgradeProgress &report)
        : m_db(connection.handle())
        , m_report(report)
    {
        if (!m_report)
            return;
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA page_count", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            m_pages = std::max<sqlite3_int64>(1, sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
        m_startMisses = misses();
        m_clock.start();
        // Every so many virtual machine steps: often enough for a steady bar (building an
        // index takes about ten steps a row, and a row may be a picture of megabytes),
        // rarely enough to cost nothing (a look at the clock).
        sqlite3_progress_handler(m_db, 200, &ProgressReporter::onProgress, this);
    }
    ~ProgressReporter()
    {
        if (!m_report)
            return;
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        if (m_reported)
            m_report(1.0);
    }
    ProgressReporter(const ProgressReporter &) = delete;
    ProgressReporter &operator=(const ProgressReporter &) = delete;

private:
    static int onProgress(void *context)
    {
        static_cast<ProgressReporter *>(context)->tick();
        return 0; // never interrupts
    }

    void tick()
    {
        constexpr qint64 reportEveryMs = 40;
        const qint64 elapsed = m_clock.elapsed();
        if (elapsed < HBStoreSchema::upgradeReportDelayMs
            || (m_reported && elapsed - m_lastReportMs < reportEveryMs))
            return;
        m_reported = true;
        m_lastReportMs = elapsed;
        const double read = double(misses() - m_startMisses) / double(m_pages);
        m_report(std::clamp(read, 0.0, 0.99));
    }

    int misses() const
    {
        int current = 0;
        int highest = 0;
        sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0);
        return current;
    }

    sqlite3 *m_db;
    const HBStoreSchema::UpgradeProgress &m_report;
    sqlite3_int64 m_pages = 1;
    int m_startMisses = 0;
    QElapsedTimer m_clock;
    qint64 m_lastReportMs = 0;
    bool m_reported = false;
};

} // namespace

namespace HBStoreSchema {

int readVersion(HBSqliteConnection &connection, QString *error)
{
    // Reading the schema table makes SQLite check the file header, so a file that is no
    // database fails here rather than at the first fetch.
    sqlite3_stmt *statement = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(connection.handle(), "SELECT count(*) FROM sqlite_master", -1, &statement, nullptr)
            == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW) {
        sqlite3_finalize(statement);
        statement = nullptr;
        if (sqlite3_prepare_v2(connection.handle(), "PRAGMA user_version", -1, &statement, nullptr)
                == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            version = sqlite3_column_int(statement, 0);
    }
    if (version < 0)
        *error = connection.errorMessage();
    sqlite3_finalize(statement);
    return version;
}

bool checkIntegrity(HBSqliteConnection &connection, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(connection.handle(), "PRAGMA quick_check", -1, &statement, nullptr) != SQLITE_OK) {
        *error = connection.errorMessage();
        sqlite3_finalize(statement);
        return false;
    }
    // One row "ok" when the file is sound; otherwise one row per problem found.
    const int rc = sqlite3_step(statement);
    QString first;
    if (rc == SQLITE_ROW)
        first = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    else
        first = connection.errorMessage();
    sqlite3_finalize(statement);
    if (rc == SQLITE_ROW && first == QLatin1StringView("ok"))
        return true;
    *error = first;
    return false;
}

bool migrate(HBSqliteConnection &connection, QString *error, const UpgradeProgress &progress)
{
    const int version = readVersion(connection, error);
    if (version < 0)
        return false;
    if (version > currentVersion) {
        *error = QStringLiteral("it was written by a newer version of Kelvora (schema %1, this one knows %2)")
                     .arg(version)
                     .arg(currentVersion);
        return false;
    }
    if (version == currentVersion)
        return tablesMatch(connection, error);

    // Foreign keys can only be switched outside a transaction; the rebuild of version 2
    // needs them off (dropping a table would otherwise delete its referrers' rows).
    if (!connection.exec("PRAGMA foreign_keys = OFF", error))
        return false;
    if (!connection.exec("BEGIN IMMEDIATE", error)) {
        connection.exec("PRAGMA foreign_keys = ON");
        return false;
    }
    bool ok = true;
    {
        // A new file has nothing to read; an existing one may take a while.
        const UpgradeProgress none;
        ProgressReporter reporter(connection, version > 0 ? progress : none);
        for (int step = version; ok && step < currentVersion; ++step)
            ok = connection.exec(kSteps[step], error) && connection.exec(kIndexesAndTrigger, error);
        ok = ok && tablesMatch(connection, error);
        ok = ok
            && connection.exec(
                QByteArray("PRAGMA user_version = " + QByteArray::number(currentVersion)).constData(), error);
        ok = ok && connection.exec("COMMIT", error);
        if (!ok)
            connection.exec("ROLLBACK");
    }
    if (!connection.exec("PRAGMA foreign_keys = ON", ok ? error : nullptr))
        ok = false;
    return ok;
}

} // namespace HBStoreSchema
