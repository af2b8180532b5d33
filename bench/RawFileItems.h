// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PasteboardTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <sqlite3.h>

#include <utility>

/// Runs SQL without results; whether SQLite took it.
inline bool execRaw(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

/// The floor of a drop of files: for each file, the rows the intake stores (an item with
/// its title, date, order and main representation, the representation holding the path
/// list and pointing back at its item), all in one transaction, through SQLite alone.
/// `rows` holds each file's title and path list, prepared beforehand; answers false when
/// SQLite refused.
inline bool insertRawFileItems(sqlite3 *db, const QList<std::pair<QString, QByteArray>> &rows, int firstOrder)
{
    sqlite3_stmt *type = nullptr;
    sqlite3_stmt *item = nullptr;
    sqlite3_stmt *link = nullptr;
    bool ok = sqlite3_prepare_v2(
                  db, R"(INSERT INTO PasteboardType (data, "type") VALUES (?, ?))", -1, &type, nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(db,
               R"(INSERT INTO PasteboardItem ("date", title, "order", mainType) VALUES (?, ?, ?, ?))", -1,
               &item, nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(db, R"(UPDATE PasteboardType SET item = ? WHERE id = ?)", -1, &link, nullptr)
            == SQLITE_OK;
    ok = ok && execRaw(db, "BEGIN IMMEDIATE");
    const QByteArray typeName = QString(PasteboardTypes::NSFilenamesPboardType).toUtf8();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    int order = firstOrder;
    for (const auto &[title, data] : rows) {
        if (!ok)
            break;
        sqlite3_bind_blob(type, 1, data.constData(), int(data.size()), SQLITE_STATIC);
        sqlite3_bind_text(type, 2, typeName.constData(), int(typeName.size()), SQLITE_STATIC);
        ok = sqlite3_step(type) == SQLITE_DONE;
        sqlite3_reset(type);
        const qint64 typeId = sqlite3_last_insert_rowid(db);
        const QByteArray utf8 = title.toUtf8();
        sqlite3_bind_int64(item, 1, now);
        sqlite3_bind_text(item, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(item, 3, order++);
        sqlite3_bind_int64(item, 4, typeId);
        ok = ok && sqlite3_step(item) == SQLITE_DONE;
        sqlite3_reset(item);
        sqlite3_bind_int64(link, 1, sqlite3_last_insert_rowid(db));
        sqlite3_bind_int64(link, 2, typeId);
        ok = ok && sqlite3_step(link) == SQLITE_DONE;
        sqlite3_reset(link);
    }
    ok = ok && execRaw(db, "COMMIT");
    if (!ok)
        execRaw(db, "ROLLBACK");
    sqlite3_finalize(type);
    sqlite3_finalize(item);
    sqlite3_finalize(link);
    return ok;
}
