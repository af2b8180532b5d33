// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreTestSupport.h"

#include "HBObjectStore.h"

#include <QFile>

#include <sqlite3.h>

#include <random>

// Fails the test at once if the shared store cannot be set up; TearDown closes it after each test.
void StoreTest::SetUp()
{
    ASSERT_TRUE(HBObjectStore::shared()->setup());
}

void StoreTest::TearDown()
{
    HBObjectStore::shared()->close();
}

namespace StoreTestSupport {

// Opens the file read-only and steps the statement once. Column 0 of the first row comes back as
// qint64 for an integer or QString for text. No row, NULL, a real or a blob, and any open or
// prepare failure, all give an invalid QVariant.
QVariant queryFile(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    QVariant result;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            switch (sqlite3_column_type(statement, 0)) {
            case SQLITE_INTEGER:
                result = QVariant::fromValue<qint64>(sqlite3_column_int64(statement, 0));
                break;
            case SQLITE_TEXT:
                result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
                break;
            default:
                break;
            }
        }
        // Runs even when prepare failed; statement is then null, which sqlite3_finalize accepts.
        sqlite3_finalize(statement);
    }
    // Closes the handle even when open failed, because sqlite3_open_v2 can still allocate one.
    sqlite3_close(db);
    return result;
}

bool execFile(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    // Short-circuits so that exec runs only after a successful open; true only if both steps
    // succeed.
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

void checkpoint(const QString &path)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // TRUNCATE moves every committed page from the write-ahead log into the main file, which raw
    // writes to that file depend on.
    const int checkpoint = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The check comes after close, so the handle is released even when the checkpoint fails.
    ASSERT_EQ(checkpoint, SQLITE_OK);
}

void overwriteRootPage(const QString &path, const QString &name)
{
    checkpoint(path);
    // The named table or index gives its root page number; a missing name gives an invalid
    // QVariant and so 0.
    const qint64 page
        = queryFile(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(name))
              .toLongLong();
    const qint64 pageSize = queryFile(path, QStringLiteral("PRAGMA page_size")).toLongLong();
    // Page 1 holds the database header and schema, so a value of 1 or less is refused and a
    // missing name fails here.
    ASSERT_GT(page, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Page numbers start at 1: page 3 with 4096-byte pages starts at byte 8192.
    ASSERT_TRUE(file.seek((page - 1) * pageSize));
    // The fixed seed makes the same junk bytes on every run.
    std::mt19937 random(14);
    QByteArray junk(int(pageSize), '\0');
    for (char &byte : junk)
        byte = char(random() & 0xff);
    ASSERT_EQ(file.write(junk), pageSize);
}

} // namespace StoreTestSupport
