// SPDX-License-Identifier: GPL-3.0-or-later
#include "HBSqliteConnection.h"

#include <sqlite3.h>

// Either returns a usable connection or nullptr with `error` filled; no half-open connection
// escapes.
std::unique_ptr<HBSqliteConnection> HBSqliteConnection::open(const QString &name, int flags, QString *error)
{
    sqlite3 *db = nullptr;
    // Every use of a connection holds its mutex(), so SQLite's own per-call locking of the
    // connection (the serialized mode) only adds a lock and an unlock to each column read.
    const int rc = sqlite3_open_v2(name.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still return a handle, whose message is more precise than the generic
        // text for the code alone.
        if (error)
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        // The handle from a failed open must still be closed; sqlite3_close_v2 accepts null.
        sqlite3_close_v2(db);
        return nullptr;
    }
    // From here on, calls on this connection report SQLite's extended result codes, not only the
    // primary ones.
    sqlite3_extended_result_codes(db, 1);
    return std::unique_ptr<HBSqliteConnection>(new HBSqliteConnection(db));
}

HBSqliteConnection::HBSqliteConnection(sqlite3 *db)
    : m_db(db)
{ }

HBSqliteConnection::~HBSqliteConnection()
{
    // Cached statements are finalized first; otherwise sqlite3_close_v2 would leave the connection
    // open until they were.
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_db);
}

sqlite3_stmt *HBSqliteConnection::statement(const QString &sql)
{
    // The SQL text is the cache key, so repeated calls share one statement object, which must be
    // reset between uses.
    if (sqlite3_stmt *cached = m_statements.value(sql))
        return cached;
    sqlite3_stmt *statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(
            m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
        != SQLITE_OK) {
        // A failed prepare is not cached, so a later call with the same text tries again.
        sqlite3_finalize(statement);
        return nullptr;
    }
    m_statements.insert(sql, statement);
    return statement;
}

bool HBSqliteConnection::exec(const char *sql, QString *error)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error)
        *error = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

QString HBSqliteConnection::errorMessage() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

HBStatementReset::~HBStatementReset()
{
    if (m_statement) {
        sqlite3_reset(m_statement);
        // Clearing bindings stops values bound for one use from carrying into the next use of the
        // cached statement.
        sqlite3_clear_bindings(m_statement);
    }
}
